// SPDX-License-Identifier: BSD-3-Clause
#include "callryx.h"

#include "ryxhost.h"
#include "ryxruntime_p.h"

// Gathers a function name and its arguments in order, which execute() hands to the runtime; a null
// text adds no argument, so later ones move up.
CallRYX::CallRYX(const char *functionName) : m_name(functionName ? functionName : "") { }

CallRYX::~CallRYX() = default;

CallRYX &CallRYX::add_arg(const char *text)
{
    if (text)
        m_args.push_back(ryxhost::makeString(text));
    return *this;
}

CallRYX &CallRYX::add_arg(const RYXValue &value)
{
    m_args.push_back(value);
    return *this;
}

RYXValue CallRYX::execute()
{
    return RyxRuntime::instance().callFunction(m_name, m_args);
}
