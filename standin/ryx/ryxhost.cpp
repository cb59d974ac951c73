// SPDX-License-Identifier: BSD-3-Clause
#include "ryxhost.h"

#include "ryxruntime_p.h"

namespace ryxhost {

// Gives a host plain functions over the one runtime object: it makes and reads values, installs
// host functions and a refusal handler, and calls registered commands. New values are nodes
// wrapped in a handle of their own; the readers look the node up through the handle, check its
// kind and convert nothing. The rest passes straight on to RyxRuntime, so its tables and call
// depth are shared by whoever calls here.
RYXValue makeInteger(int value)
{
    return adopt(ryxval_create_raw_integer(value));
}

RYXValue adopt(RyxRawValue raw)
{
    return RyxRuntime::adopt(raw);
}

// The bytes are kept with their length, so a NUL byte inside stays part of the string.
RYXValue makeString(std::string bytes)
{
    auto node = std::make_shared<RyxNode>();
    node->kind = Kind::String;
    node->bytes = std::move(bytes);
    return RyxRuntime::wrap(std::move(node));
}

Kind kindOf(const RYXValue &value)
{
    const RyxNode *n = RyxRuntime::instance().node(value.raw());
    return n ? n->kind : Kind::Null;
}

bool toInteger(const RYXValue &value, int *out)
{
    const RyxNode *n = RyxRuntime::instance().node(value.raw());
    if (!n || !out || n->kind != Kind::Integer)
        return false;
    *out = n->integer;
    return true;
}

bool toBytes(const RYXValue &value, std::string *out)
{
    const RyxNode *n = RyxRuntime::instance().node(value.raw());
    if (!n || !out || n->kind != Kind::String)
        return false;
    *out = n->bytes;
    return true;
}

// The result gets its own handle to the same node. A later append through either list goes to a
// fresh copy, so the other list does not change.
bool toList(const RYXValue &value, ListRYXValue *out)
{
    const RyxNode *n = RyxRuntime::instance().node(value.raw());
    if (!n || !out || n->kind != Kind::List)
        return false;
    *out = RyxRuntime::wrapList(RyxRuntime::instance().share(value.raw()));
    return true;
}

void setRefusalHandler(RefusalHandler handler)
{
    RyxRuntime::instance().setRefusalHandler(std::move(handler));
}

void setFunction(const std::string &name, Function function)
{
    RyxRuntime::instance().setFunction(name, std::move(function));
}

bool hasCommand(const std::string &name)
{
    return RyxRuntime::instance().hasCommand(name);
}

std::vector<std::string> commandNames()
{
    return RyxRuntime::instance().commandNames();
}

bool callCommand(const std::string &name, const std::vector<RYXValue> &params, RYXValue *result)
{
    return RyxRuntime::instance().callCommand(name, params, result);
}

int callDepth()
{
    return RyxRuntime::instance().callDepth();
}

int liveHandles()
{
    return RyxRuntime::instance().liveHandles();
}

void reset()
{
    RyxRuntime::instance().reset();
}

} // namespace ryxhost
