// SPDX-License-Identifier: BSD-3-Clause
#ifndef CALLRYX_H
#define CALLRYX_H

#include "ryxvalue.h"

#include <string>
#include <vector>

// A call of a host script function by name, with the arguments added so far.
// execute() runs the function synchronously and returns its result.
//
// The stand-in runtime of this project refuses a call nested deeper than 200
// command and host function calls: it writes a message naming the function
// and the limit to the standard error stream, tells the host (which shows it
// as an error) and returns an empty value without running the function.
class RYX_EXPORT CallRYX
{
public:
    explicit CallRYX(const char *functionName);
    ~CallRYX();
    CallRYX(const CallRYX &) = delete;
    CallRYX &operator=(const CallRYX &) = delete;

    // Appends a string argument: the NUL-terminated text.
    CallRYX &add_arg(const char *text);
    CallRYX &add_arg(const RYXValue &value);

    RYXValue execute();

private:
    std::string m_name;
    std::vector<RYXValue> m_args;
};

#endif // CALLRYX_H
