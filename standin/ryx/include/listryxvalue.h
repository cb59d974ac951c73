// SPDX-License-Identifier: BSD-3-Clause
#ifndef LISTRYXVALUE_H
#define LISTRYXVALUE_H

#include "ryxvalue.h"

// A list value, usable wherever a RYXValue is taken. Default construction
// gives a new, empty list.
class RYX_EXPORT ListRYXValue : public RYXValue
{
public:
    ListRYXValue();

    int get_length() const;
    // A copy of element i.
    RYXValue get_nth(int i) const;
    // Whether element i was read; the plug-in does not rely on the answer.
    bool get_nth_int(int i, int *value) const;
    bool get_nth_list(int i, ListRYXValue *list) const;

    void add_int(int value);
    // Appends the NUL-terminated text: a NUL byte ends it.
    void add_string(const char *text);
    void add_value(const RYXValue &value);

private:
    friend class RyxRuntime;
    explicit ListRYXValue(RyxRawValue adopted) : RYXValue(adopted) { }
};

#endif // LISTRYXVALUE_H
