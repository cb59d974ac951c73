#ifndef RYXVALUE_H
#define RYXVALUE_H

#include "ryx_global.h"

// A value of the script language: an integer, a string of bytes or a list of
// values. A RYXValue holds one reference; copies share the value, and a value
// that is shared is copied before it changes, so no holder ever sees another
// holder's change. A default-constructed RYXValue is empty (the null handle).
class RYX_EXPORT RYXValue
{
public:
    RYXValue();
    RYXValue(const RYXValue &other);
    RYXValue(RYXValue &&other) noexcept;
    RYXValue &operator=(const RYXValue &other);
    RYXValue &operator=(RYXValue &&other) noexcept;
    virtual ~RYXValue();

    // The handle to pass to the ryxval_ functions; valid while this object lives.
    RyxRawValue raw() const { return m_raw; }
    bool isNull() const { return m_raw == 0; }

    // Takes over the reference that `raw` stands for (as returned by
    // ryxval_create_raw_integer or ryxrun_get_typed_parm). An unknown handle
    // gives an empty value.
    static RYXValue adopt(RyxRawValue raw);

protected:
    friend class RyxRuntime;
    explicit RYXValue(RyxRawValue adopted) : m_raw(adopted) {}
    RyxRawValue m_raw;
};

#endif // RYXVALUE_H
