#ifndef RYXHOST_H
#define RYXHOST_H

// The host side of the ryx_qt433 runtime: what a host program uses to build
// and read values, answer the host functions a library calls and call the
// commands a library registered.

#include "listryxvalue.h"
#include "ryxvalue.h"

#include <functional>
#include <string>
#include <vector>

namespace ryxhost {

enum class Kind { Null, Integer, String, List };

RYX_EXPORT RYXValue makeInteger(int value);
RYX_EXPORT RYXValue makeString(const std::string &bytes);

RYX_EXPORT Kind kindOf(const RYXValue &value);
RYX_EXPORT bool toInteger(const RYXValue &value, int *out);
RYX_EXPORT bool toBytes(const RYXValue &value, std::string *out);
RYX_EXPORT bool toList(const RYXValue &value, ListRYXValue *out);

// A host script function: called synchronously by CallRYX::execute().
using Function = std::function<RYXValue(const std::vector<RYXValue> &args)>;
// Registers (or, with an empty function, removes) a host function.
RYX_EXPORT void setFunction(const std::string &name, Function function);

RYX_EXPORT bool hasCommand(const std::string &name);
// The registered commands, in the order they were first registered.
RYX_EXPORT std::vector<std::string> commandNames();

// Calls a registered command with its parameters, in a call frame of its own.
// Returns false when no command has that name or calls nest too deep; on
// success *result (if given) receives the handler's value (empty for 0).
RYX_EXPORT bool callCommand(const std::string &name, const std::vector<RYXValue> &params,
                            RYXValue *result = nullptr);

// How many command calls and host function calls are running, nested.
RYX_EXPORT int callDepth();
// How many value handles are alive; a tool for finding lost references.
RYX_EXPORT int liveHandles();
// Forgets every registered command and host function.
RYX_EXPORT void reset();

} // namespace ryxhost

#endif // RYXHOST_H
