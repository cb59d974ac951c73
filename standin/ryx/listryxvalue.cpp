// SPDX-License-Identifier: BSD-3-Clause
#include "listryxvalue.h"

#include "ryxruntime_p.h"

#include <cstring>

using ryxhost::Kind;

namespace {

const RyxNode *listNode(RyxRawValue raw)
{
    const RyxNode *n = RyxRuntime::instance().node(raw);
    return n && n->kind == Kind::List ? n : nullptr;
}

// Element i of the list behind the handle, or null.
const RyxNodePtr *element(RyxRawValue raw, int i)
{
    const RyxNode *list = listNode(raw);
    if (!list || i < 0 || std::size_t(i) >= list->items.size())
        return nullptr;
    return &list->items[std::size_t(i)];
}

void append(RyxRawValue raw, RyxNodePtr item)
{
    // The item is taken first: when a list is appended to itself, the list is
    // then shared and the append goes to a fresh copy, so no list can ever
    // contain itself.
    RyxNode *list = RyxRuntime::instance().detachList(raw);
    if (list && item)
        list->items.push_back(std::move(item));
}

} // namespace

ListRYXValue::ListRYXValue()
    : RYXValue(RyxRuntime::instance().newHandle(std::make_shared<RyxNode>()))
{
}

int ListRYXValue::get_length() const
{
    const RyxNode *list = listNode(m_raw);
    return list ? int(list->items.size()) : 0;
}

RYXValue ListRYXValue::get_nth(int i) const
{
    const RyxNodePtr *item = element(m_raw, i);
    return item ? RyxRuntime::wrap(*item) : RYXValue();
}

bool ListRYXValue::get_nth_int(int i, int *value) const
{
    const RyxNodePtr *item = element(m_raw, i);
    if (!item || !value || (*item)->kind != Kind::Integer)
        return false;
    *value = (*item)->integer;
    return true;
}

bool ListRYXValue::get_nth_list(int i, ListRYXValue *list) const
{
    const RyxNodePtr *item = element(m_raw, i);
    if (!item || !list || (*item)->kind != Kind::List)
        return false;
    *list = RyxRuntime::wrapList(*item);
    return true;
}

void ListRYXValue::add_int(int value)
{
    auto node = std::make_shared<RyxNode>();
    node->kind = Kind::Integer;
    node->integer = value;
    append(m_raw, std::move(node));
}

namespace {

// The text is copied once, straight into its node.
void appendText(RyxRawValue list, const char *bytes, std::size_t length)
{
    auto node = std::make_shared<RyxNode>();
    node->kind = Kind::String;
    node->bytes.assign(bytes, length);
    append(list, std::move(node));
}

} // namespace

void ListRYXValue::add_string(const char *text)
{
    if (text)
        appendText(m_raw, text, std::strlen(text));
}

void ListRYXValue::add_value(const RYXValue &value)
{
    append(m_raw, RyxRuntime::instance().share(value.raw()));
}

void ryxhost::addBytes(ListRYXValue &list, const std::string &bytes)
{
    appendText(list.raw(), bytes.data(), bytes.size());
}
