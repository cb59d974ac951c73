#ifndef RYXRUNTIME_P_H
#define RYXRUNTIME_P_H

// Inside the runtime: value nodes, the handle table, the registered commands
// and host functions, and the stack of call frames.

#include "ryx.h"
#include "ryxhost.h"

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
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
    static RyxRuntime &instance();

    // Every handle holds one reference to its node; handles are never reused.
    RyxRawValue newHandle(RyxNodePtr node);
    RyxRawValue copyHandle(RyxRawValue raw);
    void releaseHandle(RyxRawValue raw);
    RyxNode *node(RyxRawValue raw) const;
    RyxNodePtr share(RyxRawValue raw) const;
    // The node behind the handle, copied first when anything else shares it.
    RyxNode *detach(RyxRawValue raw);
    int liveHandles() const { return int(m_handles.size()); }

    static RYXValue wrap(RyxNodePtr node);
    static ListRYXValue wrapList(RyxNodePtr node);
    // Takes over the reference of a handle; an unknown one gives an empty value.
    static RYXValue adopt(RyxRawValue raw);

    // The parameters of the innermost running command, or null outside any.
    const std::vector<RYXValue> *currentParameters() const;
    const RyxNode *parameter(int index) const;

    bool registerTable(const RyxCommandTable *table);
    bool hasCommand(const std::string &name) const;
    std::vector<std::string> commandNames() const;
    bool callCommand(const std::string &name, const std::vector<RYXValue> &params, RYXValue *result);

    void setFunction(const std::string &name, ryxhost::Function function);
    RYXValue callFunction(const std::string &name, const std::vector<RYXValue> &args);

    int callDepth() const { return m_depth; }
    void setRefusalHandler(ryxhost::RefusalHandler handler) { m_refusalHandler = std::move(handler); }
    void reset();

private:
    RyxRuntime() = default;
    // Whether a call of `what` may run at the current depth; says why not
    // when it may not.
    bool mayCall(const char *what, const std::string &name);

    std::unordered_map<RyxRawValue, RyxNodePtr> m_handles;
    RyxRawValue m_nextHandle = 1;
    std::map<std::string, RyxCommandHandler> m_commands;
    std::vector<std::string> m_commandOrder; // names in the order of first registration
    std::map<std::string, std::shared_ptr<ryxhost::Function>> m_functions;
    std::vector<const std::vector<RYXValue> *> m_frames;
    int m_depth = 0;
    ryxhost::RefusalHandler m_refusalHandler;
};

#endif // RYXRUNTIME_P_H
