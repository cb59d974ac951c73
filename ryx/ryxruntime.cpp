/*
 * Keeps the runtime's single shared state and puts the C interface on top of it. A handle is a
 * number that the table maps to a reference-counted node, so copying a value adds a handle to the
 * same node and changing one first goes through detach(). Commands and host functions are looked
 * up by name and share one depth counter, which bounds their mutual recursion. Only commands push
 * a parameter frame, and the ryxrun_ functions read the innermost one.
 */
#include "ryxruntime_p.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

using ryxhost::Kind;

// The tags are the kinds' numbers.
const RyxTypeTag RyxvalInteger = { int(Kind::Integer) };
const RyxTypeTag RyxvalString = { int(Kind::String) };
const RyxTypeTag RyxvalList = { int(Kind::List) };

// Children are moved to a heap-allocated work list instead of being destroyed recursively. A node
// whose last reference is held here gives up its own children first, so its nested destructor
// finds nothing to do; for [[[1]]] the pending list never holds more than one node. A node that is
// still shared only loses this reference and keeps its items.
RyxNode::~RyxNode()
{
    std::vector<RyxNodePtr> pending = std::move(items);
    while (!pending.empty()) {
        RyxNodePtr last = std::move(pending.back());
        pending.pop_back();
        if (last && last.use_count() == 1) {
            for (auto &child : last->items)
                pending.push_back(std::move(child));
            last->items.clear();
        }
    }
}

RyxRuntime &RyxRuntime::instance()
{
    // Never destroyed: values held in static objects of a host or a library
    // may still be released while the process exits.
    static RyxRuntime *runtime = new RyxRuntime;
    return *runtime;
}

// Numbering starts at 1, which leaves 0 free to mean the empty value; a null node yields 0 and
// takes no table entry.
RyxRawValue RyxRuntime::newHandle(RyxNodePtr node)
{
    if (!node)
        return 0;
    const RyxRawValue raw = m_nextHandle++;
    m_handles.emplace(raw, std::move(node));
    return raw;
}

RyxRawValue RyxRuntime::copyHandle(RyxRawValue raw)
{
    return newHandle(share(raw));
}

void RyxRuntime::releaseHandle(RyxRawValue raw)
{
    auto it = m_handles.find(raw);
    if (it == m_handles.end())
        return;
    // Take the node out before it is destroyed: destroying it must not find
    // the table in the middle of a change.
    RyxNodePtr node = std::move(it->second);
    m_handles.erase(it);
}

RyxNode *RyxRuntime::node(RyxRawValue raw) const
{
    auto it = m_handles.find(raw);
    return it == m_handles.end() ? nullptr : it->second.get();
}

RyxNodePtr RyxRuntime::share(RyxRawValue raw) const
{
    auto it = m_handles.find(raw);
    return it == m_handles.end() ? RyxNodePtr() : it->second;
}

RyxNode *RyxRuntime::detach(RyxRawValue raw)
{
    auto it = m_handles.find(raw);
    if (it == m_handles.end())
        return nullptr;
    // The copy is one level deep: the new node has its own items vector, but the children are
    // still shared and are detached only when they are changed themselves. The handle keeps its
    // number and now points to the copy.
    if (it->second.use_count() > 1)
        it->second = std::make_shared<RyxNode>(*it->second);
    return it->second.get();
}

RYXValue RyxRuntime::wrap(RyxNodePtr node)
{
    return adopt(instance().newHandle(std::move(node)));
}

// Mapping an unknown handle to 0 keeps a value from carrying a number that is not in the table.
RYXValue RyxRuntime::adopt(RyxRawValue raw)
{
    return RYXValue(instance().node(raw) ? raw : 0);
}

ListRYXValue RyxRuntime::wrapList(RyxNodePtr node)
{
    return ListRYXValue(instance().newHandle(std::move(node)));
}

const std::vector<RYXValue> *RyxRuntime::currentParameters() const
{
    return m_frames.empty() ? nullptr : m_frames.back();
}

// An empty parameter also gives null, since handle 0 has no node, so ryxrun_peek_parm reports it
// like an index out of range.
const RyxNode *RyxRuntime::parameter(int index) const
{
    const std::vector<RYXValue> *params = currentParameters();
    if (!params || index < 0 || std::size_t(index) >= params->size())
        return nullptr;
    return node((*params)[std::size_t(index)].raw());
}

bool RyxRuntime::registerTable(const RyxCommandTable *table)
{
    if (!table || table->count < 0 || (table->count > 0 && !table->entries))
        return false;
    // The whole table is checked before anything is stored, so a bad last entry cannot leave the
    // earlier ones registered.
    for (std::intptr_t i = 0; i < table->count; ++i) {
        const RyxCommandEntry &entry = table->entries[i];
        if (!entry.name || !*entry.name || !entry.handler)
            return false;
    }
    for (std::intptr_t i = 0; i < table->count; ++i) {
        const std::string name = table->entries[i].name;
        // The second member is true only for a new name, so replacing a handler keeps the
        // command's place in the order.
        if (m_commands.insert_or_assign(name, table->entries[i].handler).second)
            m_commandOrder.push_back(name);
    }
    return true;
}

bool RyxRuntime::hasCommand(const std::string &name) const
{
    return m_commands.count(name) != 0;
}

std::vector<std::string> RyxRuntime::commandNames() const
{
    return m_commandOrder;
}

bool RyxRuntime::callCommand(const std::string &name, const std::vector<RYXValue> &params,
                             RYXValue *result)
{
    auto it = m_commands.find(name);
    if (it == m_commands.end() || !mayCall("command", name))
        return false;
    // Copied out of the map because the handler may register commands or cause a reset while it
    // runs, which could invalidate the iterator.
    const RyxCommandHandler handler = it->second;
    // The frame owns copies, so the caller may drop its values meanwhile.
    const std::vector<RYXValue> frame = params;
    m_frames.push_back(&frame);
    ++m_depth;
    const RyxRawValue returned = handler();
    --m_depth;
    m_frames.pop_back();
    // The handler's reference passes to the result, or is released when the caller wants none;
    // otherwise the handle would stay in the table.
    if (result)
        *result = adopt(returned);
    else
        releaseHandle(returned);
    return true;
}

void RyxRuntime::setFunction(const std::string &name, ryxhost::Function function)
{
    if (function)
        m_functions[name] = std::make_shared<ryxhost::Function>(std::move(function));
    else
        m_functions.erase(name);
}

RYXValue RyxRuntime::callFunction(const std::string &name, const std::vector<RYXValue> &args)
{
    auto it = m_functions.find(name);
    if (it == m_functions.end() || !mayCall("host function", name))
        return RYXValue();
    // Held here, so a function that replaces itself while it runs stays alive.
    const std::shared_ptr<ryxhost::Function> function = it->second;
    ++m_depth;
    RYXValue value = (*function)(args);
    --m_depth;
    return value;
}

// Tested before the depth is raised, so exactly maxCallDepth calls can be running at once. Callers
// look the name up first, so an unknown name is not reported here.
bool RyxRuntime::mayCall(const char *what, const std::string &name)
{
    if (m_depth < ryxhost::maxCallDepth)
        return true;
    const std::string message = std::string("ryx: call of ") + what + " " + name
        + " refused: calls nest deeper than " + std::to_string(ryxhost::maxCallDepth);
    std::fprintf(stderr, "%s\n", message.c_str());
    std::fflush(stderr);
    // Held here, so a handler that replaces itself while it runs stays alive.
    const ryxhost::RefusalHandler handler = m_refusalHandler;
    if (handler)
        handler(message);
    return false;
}

// Handles, frames and depth are left alone: values still held stay valid, and calls in progress
// unwind normally.
void RyxRuntime::reset()
{
    m_refusalHandler = nullptr;
    m_commands.clear();
    m_commandOrder.clear();
    m_functions.clear();
}

// The C interface.

int ryxval_string_value(RyxRawValue raw, int size, char *buffer)
{
    const RyxNode *n = RyxRuntime::instance().node(raw);
    if (!n || !buffer || size < 1)
        return -1;
    std::string number;
    const std::string *textOf = &n->bytes;
    switch (n->kind) {
    case Kind::Integer:
        number = std::to_string(n->integer);
        textOf = &number;
        break;
    case Kind::String:
        break;
    default:
        return -1;
    }
    const std::string &text = *textOf;
    // One byte is reserved for the terminator: with size 4, the text 12345 is stored as 123 plus
    // NUL and the function returns 5.
    const std::size_t copied = std::min(text.size(), std::size_t(size) - 1);
    std::memcpy(buffer, text.data(), copied);
    buffer[copied] = '\0';
    return int(std::min<std::size_t>(text.size(), std::size_t(INT32_MAX)));
}

const char *ryxval_value_data(RyxRawValue raw)
{
    const RyxNode *n = RyxRuntime::instance().node(raw);
    return n && n->kind == Kind::String ? n->bytes.c_str() : nullptr;
}

RyxRawValue ryxval_create_raw_integer(int value)
{
    auto node = std::make_shared<RyxNode>();
    node->kind = Kind::Integer;
    node->integer = value;
    return RyxRuntime::instance().newHandle(std::move(node));
}

void ryxval_free_value(RyxRawValue raw)
{
    RyxRuntime::instance().releaseHandle(raw);
}

int ryxrun_peek_parm(int index)
{
    return RyxRuntime::instance().parameter(index) ? 1 : 0;
}

int ryxrun_get_int_parm(int index, int *value)
{
    const RyxNode *n = RyxRuntime::instance().parameter(index);
    if (!n || !value || n->kind != Kind::Integer)
        return 0;
    *value = n->integer;
    return 1;
}

int ryxrun_get_typed_parm(int index, const RyxTypeTag &type, RyxRawValue *raw)
{
    RyxRuntime &rt = RyxRuntime::instance();
    const RyxNode *n = rt.parameter(index);
    if (!n || !raw || int(n->kind) != type.kind)
        return 0;
    *raw = rt.copyHandle((*rt.currentParameters())[std::size_t(index)].raw());
    return 1;
}

bool ryxrun_get_list_parm(int index, ListRYXValue *list)
{
    RyxRuntime &rt = RyxRuntime::instance();
    const RyxNode *n = rt.parameter(index);
    if (!n || !list || n->kind != Kind::List)
        return false;
    *list = RyxRuntime::wrapList(rt.share((*rt.currentParameters())[std::size_t(index)].raw()));
    return true;
}

int ryxutil_initialize(int, int, int, int, const RyxCommandTable *table)
{
    return RyxRuntime::instance().registerTable(table) ? 1 : 0;
}
