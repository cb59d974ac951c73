// SPDX-License-Identifier: BSD-3-Clause
#ifndef RYXVALUE_H
#define RYXVALUE_H

#include "ryx_global.h"

// A value of the script language. A RYXValue holds one reference; copies
// share the value. A default-constructed RYXValue is empty.
class RYX_EXPORT RYXValue
{
public:
    RYXValue();
    RYXValue(const RYXValue &other);
    RYXValue &operator=(const RYXValue &other);
    ~RYXValue();

    // The handle to pass to the ryxval_ functions; valid while this object lives.
    RyxRawValue raw() const { return m_raw; }

protected:
    explicit RYXValue(RyxRawValue adopted) : m_raw(adopted) { }
    RyxRawValue m_raw;

private:
    friend class RyxRuntime;
};

#endif // RYXVALUE_H
