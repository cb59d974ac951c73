// SPDX-License-Identifier: BSD-3-Clause
#include "ryxvalue.h"

#include "ryxruntime_p.h"

// Ties each value object to one handle in the runtime's table: a copy takes a second handle to the
// same node, and assignment and destruction release the old one.
RYXValue::RYXValue() : m_raw(0) { }

RYXValue::RYXValue(const RYXValue &other)
    : m_raw(RyxRuntime::instance().copyHandle(other.m_raw)) { }

RYXValue &RYXValue::operator=(const RYXValue &other)
{
    if (this != &other) {
        const RyxRawValue copy = RyxRuntime::instance().copyHandle(other.m_raw);
        RyxRuntime::instance().releaseHandle(m_raw);
        m_raw = copy;
    }
    return *this;
}

RYXValue::~RYXValue()
{
    RyxRuntime::instance().releaseHandle(m_raw);
}
