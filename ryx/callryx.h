#ifndef CALLRYX_H
#define CALLRYX_H

#include "ryxvalue.h"

#include <string>
#include <vector>

// A call of a host script function by name. execute() runs the function
// synchronously with the arguments added so far and returns its result; a
// name that no host function answers to gives an empty value.
class RYX_EXPORT CallRYX
{
public:
    explicit CallRYX(const char *functionName);

    CallRYX &add_arg(const char *text);
    CallRYX &add_arg(const char *bytes, int length);
    CallRYX &add_arg(const RYXValue &value);

    RYXValue execute();

private:
    std::string m_name;
    std::vector<RYXValue> m_args;
};

#endif // CALLRYX_H
