/*
 * Collects arguments in the order they are added and passes them with the function name to the
 * shared runtime, whose result execute() returns.
 */
#include "callryx.h"

#include "ryxhost.h"
#include "ryxruntime_p.h"

#include <cstring>

CallRYX::CallRYX(const char *functionName) : m_name(functionName ? functionName : "") {}

CallRYX &CallRYX::add_arg(const char *text)
{
    // A null text adds no argument, so later ones move up.
    if (text)
        add_arg(text, int(std::strlen(text)));
    return *this;
}

CallRYX &CallRYX::add_arg(const char *bytes, int length)
{
    if (bytes && length >= 0)
        m_args.push_back(ryxhost::makeString(std::string(bytes, std::size_t(length))));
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
