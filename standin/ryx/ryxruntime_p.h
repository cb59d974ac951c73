// SPDX-License-Identifier: BSD-3-Clause
#ifndef RYXRUNTIME_P_H
#define RYXRUNTIME_P_H

// Inside the runtime: value nodes, the handle table, the registered commands
// and host functions, and the stack of call frames.

#include "ryx.h"
#include "ryxhost.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

struct RyxNode
{
    // A node starts as an empty list, the value a default-constructed
    // ListRYXValue stands for; the makers of integers and strings set theirs.
    ryxhost::Kind kind = ryxhost::Kind::List;
    int integer = 0;
    std::string bytes;
    std::vector<std::shared_ptr<RyxNode>> items;

    RyxNode() = default;
    RyxNode(const RyxNode &) = default;
    RyxNode &operator=(const RyxNode &) = delete;
    // Takes deep lists apart without recursion, so no depth of nesting can
    // exhaust the stack.
    ~RyxNode();
};
using RyxNodePtr = std::shared_ptr<RyxNode>;

class RyxRuntime
{
public:
    // Every value operation starts here, so it is inline; the runtime is made
    // when the library loads, or earlier by whoever needs it first.
    static RyxRuntime &instance() { return s_instance ? *s_instance : create(); }

    // Every handle holds one reference to its node; handles are never reused.
    RyxRawValue newHandle(RyxNodePtr &&node);
    RyxRawValue newHandle(const RyxNodePtr &node);
    RyxRawValue copyHandle(RyxRawValue raw);
    void releaseHandle(RyxRawValue raw);
    RyxNode *node(RyxRawValue raw) const;
    RyxNodePtr share(RyxRawValue raw) const;
    // The node behind the handle, copied first when anything else shares it.
    RyxNode *detach(RyxRawValue raw);
    // The same for a list only: null for any other kind, which is not copied.
    RyxNode *detachList(RyxRawValue raw);
    int liveHandles() const { return int(m_live); }

    // A value of its own, with a new handle, for a node; an element that is
    // read is shared from its list without a copy of the pointer on the way.
    static RYXValue wrap(RyxNodePtr &&node);
    static RYXValue wrap(const RyxNodePtr &node);
    static ListRYXValue wrapList(RyxNodePtr &&node);
    static ListRYXValue wrapList(const RyxNodePtr &node);
    // Takes over the reference of a handle; an unknown one gives an empty value.
    static RYXValue adopt(RyxRawValue raw);

    // The parameters of the innermost running command, or null outside any.
    const std::vector<RYXValue> *currentParameters() const;
    const RyxNode *parameter(int index) const;

    bool registerTable(const RyxCommandTable *table);
    bool hasCommand(const std::string &name) const;
    std::vector<std::string> commandNames() const;
    bool callCommand(const std::string &name, const std::vector<RYXValue> &params,
                     RYXValue *result);

    void setFunction(const std::string &name, ryxhost::Function function);
    RYXValue callFunction(const std::string &name, const std::vector<RYXValue> &args);

    int callDepth() const { return m_depth; }
    void setRefusalHandler(ryxhost::RefusalHandler handler)
    {
        m_refusalHandler = std::move(handler);
    }
    void reset();

private:
    RyxRuntime() = default;
    static RyxRuntime &create();
    static RyxRuntime *s_instance;
    // Whether a call of `what` may run at the current depth; says why not
    // when it may not.
    bool mayCall(const char *what, const std::string &name);

    // The handle table: slots in rising handle order, since handles only
    // grow. Most handles are short-lived (an element read, a copy for a
    // call), so the newest slot is looked at first and released slots at the
    // end are dropped at once; those in the middle stay empty until there are
    // more of them than live ones, then the table is compacted.
    struct Slot
    {
        RyxRawValue raw;
        RyxNodePtr node; // null once released
    };
    const Slot *find(RyxRawValue raw) const;
    Slot *find(RyxRawValue raw);

    std::vector<Slot> m_slots;
    // Where the last look-up of an older handle found it: a list being read
    // element by element is looked up again and again.
    mutable std::size_t m_lastFound = 0;
    std::size_t m_live = 0;
    RyxRawValue m_nextHandle = 1;
    std::map<std::string, RyxCommandHandler> m_commands;
    std::vector<std::string> m_commandOrder; // names in the order of first registration
    std::map<std::string, std::shared_ptr<ryxhost::Function>> m_functions;
    std::vector<const std::vector<RYXValue> *> m_frames;
    int m_depth = 0;
    ryxhost::RefusalHandler m_refusalHandler;
};

#endif // RYXRUNTIME_P_H
