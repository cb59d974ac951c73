// SPDX-License-Identifier: BSD-3-Clause
#include "ryxruntime_p.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>

using ryxhost::Kind;

// The tags are the kinds' numbers.
const RyxTypeTag RyxvalInteger = { int(Kind::Integer) };
const RyxTypeTag RyxvalString = { int(Kind::String) };
const RyxTypeTag RyxvalList = { int(Kind::List) };

namespace {

// Moves the children that are lists of their own, held nowhere else, from
// `children` to `pending`; what stays behind is released with `children`
// without reaching into anything deeper.
void takeApart(std::vector<RyxNodePtr> &children, std::vector<RyxNodePtr> &pending)
{
    for (RyxNodePtr &child : children) {
        // A count of 1 means that clearing `children` would destroy this child and recurse into
        // its items. A child held elsewhere only loses one reference, and one without items has
        // nothing below it.
        if (child && !child->items.empty() && child.use_count() == 1)
            pending.push_back(std::move(child));
    }
    children.clear();
}

} // namespace

RyxNode::~RyxNode()
{
    if (items.empty())
        return;
    std::vector<RyxNodePtr> pending;
    takeApart(items, pending);
    // Each node taken from `pending` hands its own lists over before it dies, so its destructor
    // finds no items and returns at once. For a list nested 100000 deep, `pending` holds one node
    // at a time and the stack does not grow.
    while (!pending.empty()) {
        const RyxNodePtr last = std::move(pending.back());
        pending.pop_back();
        takeApart(last->items, pending);
    }
}

// Until this initializer has run the pointer is null, and instance() goes through create(), which
// gives the same object. Static objects set up earlier can therefore use values already.
RyxRuntime *RyxRuntime::s_instance = &RyxRuntime::create();

RyxRuntime &RyxRuntime::create()
{
    // Never destroyed: values held in static objects of a host or a library
    // may still be released while the process exits.
    static RyxRuntime *runtime = new RyxRuntime;
    return *runtime;
}

// Tries the cheap answers first: the newest slot, the range of handles in the table, the last slot
// found, then a binary search. Handle 0, unknown handles and released ones give null.
const RyxRuntime::Slot *RyxRuntime::find(RyxRawValue raw) const
{
    if (m_slots.empty() || raw == 0)
        return nullptr;
    const Slot &newest = m_slots.back();
    if (newest.raw == raw)
        return newest.node ? &newest : nullptr;
    if (raw > newest.raw || raw < m_slots.front().raw)
        return nullptr;
    // The remembered index is only a hint, because slots move or vanish when the table is
    // compacted or shortened. The bounds and the handle are checked again; as handles are never
    // reused, an equal number means the same slot.
    if (m_lastFound < m_slots.size() && m_slots[m_lastFound].raw == raw)
        return m_slots[m_lastFound].node ? &m_slots[m_lastFound] : nullptr;
    // The search needs the slots in rising order. With slots 3, 5 and 9, looking for 4 stops at 5,
    // which differs, so the handle counts as released.
    const auto it =
            std::lower_bound(m_slots.begin(), m_slots.end(), raw,
                             [](const Slot &slot, RyxRawValue value) { return slot.raw < value; });
    if (it == m_slots.end() || it->raw != raw || !it->node)
        return nullptr;
    m_lastFound = std::size_t(it - m_slots.begin());
    return &*it;
}

RyxRuntime::Slot *RyxRuntime::find(RyxRawValue raw)
{
    return const_cast<Slot *>(static_cast<const RyxRuntime *>(this)->find(raw));
}

RyxRawValue RyxRuntime::newHandle(RyxNodePtr &&node)
{
    if (!node)
        return 0;
    // The counter starts at 1, so 0 stays free for the null handle, and appending rising numbers
    // keeps the table sorted.
    const RyxRawValue raw = m_nextHandle++;
    m_slots.push_back(Slot{ raw, std::move(node) });
    ++m_live;
    return raw;
}

RyxRawValue RyxRuntime::newHandle(const RyxNodePtr &node)
{
    if (!node)
        return 0;
    const RyxRawValue raw = m_nextHandle++;
    m_slots.push_back(Slot{ raw, node });
    ++m_live;
    return raw;
}

// An unknown or null handle shares no node, so the copy is 0 and copying an empty value gives an
// empty value.
RyxRawValue RyxRuntime::copyHandle(RyxRawValue raw)
{
    return newHandle(share(raw));
}

void RyxRuntime::releaseHandle(RyxRawValue raw)
{
    // Most handles go in the order they came: the newest one is released
    // without a search.
    if (!m_slots.empty() && m_slots.back().raw == raw && m_slots.back().node) {
        const RyxNodePtr node = std::move(m_slots.back().node);
        m_slots.pop_back();
        --m_live;
        // Empty slots that were waiting behind the newest one go too, so the last slot in the
        // table is a live one whenever the table is not empty.
        while (!m_slots.empty() && !m_slots.back().node)
            m_slots.pop_back();
        return;
    }
    Slot *slot = find(raw);
    if (!slot)
        return;
    // Take the node out before it is destroyed: destroying it must not find
    // the table in the middle of a change.
    const RyxNodePtr node = std::move(slot->node);
    --m_live;
    while (!m_slots.empty() && !m_slots.back().node)
        m_slots.pop_back();
    const std::size_t released = m_slots.size() - m_live;
    // The margin of 64 keeps small tables from being compacted again and again. With 100 live
    // handles, 164 empty slots are left alone and the 165th triggers the clean-up. remove_if keeps
    // the order of the remaining slots, which the binary search in find() relies on.
    if (released > m_live + 64) {
        m_slots.erase(std::remove_if(m_slots.begin(), m_slots.end(),
                                     [](const Slot &s) { return !s.node; }),
                      m_slots.end());
    }
}

RyxNode *RyxRuntime::node(RyxRawValue raw) const
{
    const Slot *slot = find(raw);
    return slot ? slot->node.get() : nullptr;
}

RyxNodePtr RyxRuntime::share(RyxRawValue raw) const
{
    const Slot *slot = find(raw);
    return slot ? slot->node : RyxNodePtr();
}

RyxNode *RyxRuntime::detach(RyxRawValue raw)
{
    Slot *slot = find(raw);
    if (!slot)
        return nullptr;
    if (slot->node.use_count() > 1)
        slot->node = std::make_shared<RyxNode>(*slot->node);
    return slot->node.get();
}

RyxNode *RyxRuntime::detachList(RyxRawValue raw)
{
    Slot *slot = find(raw);
    if (!slot || slot->node->kind != Kind::List)
        return nullptr;
    // Another handle or an enclosing list also holds this node, so a change must not show there.
    // The copy is shallow: the new list shares its elements with the old one.
    if (slot->node.use_count() > 1)
        slot->node = std::make_shared<RyxNode>(*slot->node);
    return slot->node.get();
}

// No reference is added: the value takes over the one the handle stands for and releases it when
// destroyed, so the giver must not release it as well.
RYXValue RyxRuntime::adopt(RyxRawValue raw)
{
    return RYXValue(instance().node(raw) ? raw : 0);
}

// A handle that newHandle has just made needs none of the checks of
// RyxRuntime::adopt.
RYXValue RyxRuntime::wrap(RyxNodePtr &&node)
{
    return RYXValue(instance().newHandle(std::move(node)));
}

RYXValue RyxRuntime::wrap(const RyxNodePtr &node)
{
    return RYXValue(instance().newHandle(node));
}

ListRYXValue RyxRuntime::wrapList(RyxNodePtr &&node)
{
    return ListRYXValue(instance().newHandle(std::move(node)));
}

ListRYXValue RyxRuntime::wrapList(const RyxNodePtr &node)
{
    return ListRYXValue(instance().newHandle(node));
}

const std::vector<RYXValue> *RyxRuntime::currentParameters() const
{
    return m_frames.empty() ? nullptr : m_frames.back();
}

// Indexes start at 0. Null comes back outside a command, for an index out of range, and also for a
// parameter that was passed as an empty value.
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
    // The entries are all checked before the first is registered, so a table with one bad entry
    // leaves the commands as they were.
    for (std::intptr_t i = 0; i < table->count; ++i) {
        const RyxCommandEntry &entry = table->entries[i];
        if (!entry.name || !*entry.name || !entry.handler)
            return false;
    }
    for (std::intptr_t i = 0; i < table->count; ++i) {
        const std::string name = table->entries[i].name;
        // `second` is true only for a new name. A name registered again gets the new handler but
        // keeps its place in the order.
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

// Returns false when the command is unknown or refused for its depth, and true once the handler
// has run, even if that returned no value.
bool RyxRuntime::callCommand(const std::string &name, const std::vector<RYXValue> &params,
                             RYXValue *result)
{
    auto it = m_commands.find(name);
    if (it == m_commands.end() || !mayCall("command", name))
        return false;
    // Copied out of the map before the call, since the handler may change the registered commands
    // while it runs.
    const RyxCommandHandler handler = it->second;
    // The frame owns copies, so the caller may drop its values meanwhile.
    const std::vector<RYXValue> frame = params;
    // Parameter look-ups use the last frame, so a nested command sees its own parameters and the
    // outer one sees its own again after the pop. The pointer refers to a local and must be popped
    // before this method returns.
    m_frames.push_back(&frame);
    ++m_depth;
    const RyxRawValue returned = handler();
    --m_depth;
    m_frames.pop_back();
    // The handler hands over one reference. It either moves into the result or is released here;
    // otherwise the handle would stay in the table for good.
    if (result)
        *result = adopt(returned);
    else
        releaseHandle(returned);
    return true;
}

// An empty function removes the name. A call already running keeps its function alive through its
// own shared pointer.
void RyxRuntime::setFunction(const std::string &name, ryxhost::Function function)
{
    if (function)
        m_functions[name] = std::make_shared<ryxhost::Function>(std::move(function));
    else
        m_functions.erase(name);
}

// An unknown name gives an empty value without any message; only a refusal for depth is reported.
// No frame is pushed, so the parameters of the command that made the call stay the current ones.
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

bool RyxRuntime::mayCall(const char *what, const std::string &name)
{
    // The depth counts commands and host functions together, and is raised only after this check.
    // With a limit of 200, a call made at depth 199 runs and one made at depth 200 is refused.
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

// Clears what was registered but leaves the handle table and the handle counter alone, so values
// still held stay valid and their handles stay unique.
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
    // The text is copied once, from where it is kept (or, for an integer,
    // from the digits written on the stack), straight into the buffer.
    char digits[16];
    const char *text;
    std::size_t length;
    switch (n->kind) {
    case Kind::Integer: {
        // to_chars writes no NUL, so the length comes from the end pointer. The longest 32-bit
        // value, -2147483648, takes 11 characters and fits.
        const auto written = std::to_chars(digits, digits + sizeof digits, n->integer);
        text = digits;
        length = std::size_t(written.ptr - digits);
        break;
    }
    case Kind::String:
        text = n->bytes.data();
        length = n->bytes.size();
        break;
    // Lists have no text here; the buffer is left untouched.
    default:
        return -1;
    }
    // One byte is kept for the NUL. A text of 3000 bytes with a size of 2048 gives 2047 bytes and
    // the NUL, while the return value is still 3000. The cut counts bytes and may fall inside a
    // multi-byte character.
    const std::size_t copied = std::min(length, std::size_t(size) - 1);
    std::memcpy(buffer, text, copied);
    buffer[copied] = '\0';
    return int(std::min<std::size_t>(length, std::size_t(INT32_MAX)));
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

// On success the caller gets a new handle, which outlives the command's frame until it is
// released; on failure *raw is not written.
int ryxrun_get_typed_parm(int index, const RyxTypeTag &type, RyxRawValue *raw)
{
    RyxRuntime &rt = RyxRuntime::instance();
    const RyxNode *n = rt.parameter(index);
    if (!n || !raw || int(n->kind) != type.kind)
        return 0;
    *raw = rt.copyHandle((*rt.currentParameters())[std::size_t(index)].raw());
    return 1;
}

// The list shares its node with the parameter. Appending to it copies the node first, so the
// caller's list keeps its contents.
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
