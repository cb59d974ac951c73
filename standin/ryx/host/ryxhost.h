// SPDX-License-Identifier: BSD-3-Clause
#ifndef RYXHOST_H
#define RYXHOST_H

// The host side of the ryx_qt433 stand-in runtime: what a host program (and
// the project's tests and benchmarks) uses to build and read values, answer
// the host functions a library calls and call the commands a library
// registered. A library's code never includes this header: only include/ is
// the interface a library may rely on.
//
// What the stand-in does beyond that interface, which a library must not
// expect of the host's own runtime:
// - ryxval_string_value returns the length in bytes of the whole text (which
//   may exceed what fitted), or -1 for a null or unknown handle, a list, a
//   null buffer or a size below 1, leaving the buffer untouched; integers
//   give their decimal text;
// - ryxval_value_data gives a null pointer for anything but a string;
// - list reads out of range or of the wrong kind, and parameter reads outside
//   a command, of a missing index or of the wrong kind, fail and leave their
//   output untouched; a null text appends nothing, and neither does an empty
//   value; a list appended to itself appends a copy;
// - handles are never reused, and releasing an unknown one is ignored;
// - ryxutil_initialize refuses a null table or one with an entry without a
//   name or handler; registering a name again replaces its handler;
// - calls nest at most maxCallDepth deep (below).

#include "listryxvalue.h"
#include "ryx.h"
#include "ryxvalue.h"

#include <functional>
#include <string>
#include <vector>

// Type tags beside RyxvalString, for reading parameters of the other kinds.
extern RYX_EXPORT const RyxTypeTag RyxvalInteger;
extern RYX_EXPORT const RyxTypeTag RyxvalList;

namespace ryxhost {

enum class Kind { Null, Integer, String, List };

// Command calls and host function calls nest at most this deep. A call beyond
// it is refused: the runtime writes "ryx: call of NAME refused: calls nest
// deeper than 200" and a line break to the standard error stream, hands the
// same text (without the line break) to the refusal handler, and the call
// returns false (callCommand) or an empty value (CallRYX::execute) without
// running anything. So a host function and a command that call each other
// forever end instead of overflowing the stack.
constexpr int maxCallDepth = 200;

// Told of every refused call; a host shows the message to its user.
using RefusalHandler = std::function<void(const std::string &message)>;
RYX_EXPORT void setRefusalHandler(RefusalHandler handler);

RYX_EXPORT RYXValue makeInteger(int value);
RYX_EXPORT RYXValue makeString(std::string bytes);
// Appends a string of exactly these bytes, NUL bytes included.
RYX_EXPORT void addBytes(ListRYXValue &list, const std::string &bytes);
// Takes over the reference that `raw` stands for (as returned by
// ryxval_create_raw_integer or ryxrun_get_typed_parm). An unknown handle
// gives an empty value.
RYX_EXPORT RYXValue adopt(RyxRawValue raw);

RYX_EXPORT Kind kindOf(const RYXValue &value);
inline bool isNull(const RYXValue &value)
{
    return kindOf(value) == Kind::Null;
}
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
// Returns false when no command has that name or the call is refused for its
// depth; on success *result (if given) receives the handler's value (empty
// for 0).
RYX_EXPORT bool callCommand(const std::string &name, const std::vector<RYXValue> &params,
                            RYXValue *result = nullptr);

// How many command calls and host function calls are running, nested.
RYX_EXPORT int callDepth();
// How many value handles are alive; a tool for finding lost references.
RYX_EXPORT int liveHandles();
// Forgets every registered command and host function and the refusal handler.
RYX_EXPORT void reset();

} // namespace ryxhost

#endif // RYXHOST_H
