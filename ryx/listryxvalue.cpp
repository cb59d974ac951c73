/*
 * Implements lists as handles to reference-counted nodes. Reads go through element(), which turns
 * a wrong kind or a bad index into a null pointer, and hand out new handles to the child node
 * instead of deep copies. Additions build or share a node and pass it to append(), which detaches
 * the list first, so other holders of the same node keep their old contents.
 */
#include "listryxvalue.h"

#include "ryxruntime_p.h"

using ryxhost::Kind;

namespace {

const RyxNode *listNode(RyxRawValue raw)
{
    const RyxNode *n = RyxRuntime::instance().node(raw);
    return n && n->kind == Kind::List ? n : nullptr;
}

// The pointer is borrowed from the list; a caller that keeps the element wraps the shared pointer
// in items instead.
const RyxNode *element(RyxRawValue raw, int i)
{
    const RyxNode *list = listNode(raw);
    if (!list || i < 0 || std::size_t(i) >= list->items.size())
        return nullptr;
    return list->items[std::size_t(i)].get();
}

void append(RyxRawValue raw, RyxNodePtr item)
{
    // The item is taken first: when a list is appended to itself, the list is
    // then shared and the append goes to a fresh copy, so no list can ever
    // contain itself.
    RyxNode *list = listNode(raw) ? RyxRuntime::instance().detach(raw) : nullptr;
    // An empty value arrives here as a null item and is dropped, so append() puts no null entries
    // into a list.
    if (list && item)
        list->items.push_back(std::move(item));
}

} // namespace

ListRYXValue::ListRYXValue() : RYXValue(RyxRuntime::instance().newHandle(std::make_shared<RyxNode>())) {}

int ListRYXValue::get_length() const
{
    const RyxNode *list = listNode(m_raw);
    return list ? int(list->items.size()) : 0;
}

RYXValue ListRYXValue::get_nth(int i) const
{
    if (!element(m_raw, i))
        return RYXValue();
    return RyxRuntime::wrap(listNode(m_raw)->items[std::size_t(i)]);
}

bool ListRYXValue::get_nth_int(int i, int *value) const
{
    const RyxNode *n = element(m_raw, i);
    if (!n || !value || n->kind != Kind::Integer)
        return false;
    *value = n->integer;
    return true;
}

bool ListRYXValue::get_nth_list(int i, ListRYXValue *list) const
{
    const RyxNode *n = element(m_raw, i);
    if (!n || !list || n->kind != Kind::List)
        return false;
    *list = RyxRuntime::wrapList(listNode(m_raw)->items[std::size_t(i)]);
    return true;
}

void ListRYXValue::add_int(int value)
{
    auto node = std::make_shared<RyxNode>();
    node->kind = Kind::Integer;
    node->integer = value;
    append(m_raw, std::move(node));
}

void ListRYXValue::add_string(const char *text)
{
    if (text)
        ryxhost::addBytes(*this, text);
}

void ListRYXValue::add_value(const RYXValue &value)
{
    append(m_raw, RyxRuntime::instance().share(value.raw()));
}

// Taking a std::string keeps the length, so NUL bytes inside survive; add_string(text) ends at the
// first NUL because it converts from a plain pointer.
void ryxhost::addBytes(ListRYXValue &list, const std::string &bytes)
{
    auto node = std::make_shared<RyxNode>();
    node->kind = Kind::String;
    node->bytes = bytes;
    append(list.raw(), std::move(node));
}
