#ifndef LISTRYXVALUE_H
#define LISTRYXVALUE_H

#include "ryxvalue.h"

// A list value. Default construction gives a new, empty list. Reads out of
// range or of the wrong kind report failure and leave their output untouched.
class RYX_EXPORT ListRYXValue : public RYXValue
{
public:
    ListRYXValue();

    int get_length() const;
    // A copy of element i; an empty value when i is out of range.
    RYXValue get_nth(int i) const;
    bool get_nth_int(int i, int *value) const;
    bool get_nth_list(int i, ListRYXValue *list) const;

    void add_int(int value);
    // Appends the NUL-terminated text; a null pointer appends nothing.
    void add_string(const char *text);
    // Appends exactly `length` bytes, NUL bytes included.
    void add_string(const char *bytes, int length);
    // Appends a reference to the value; an empty value appends nothing.
    void add_value(const RYXValue &value);

private:
    friend class RyxRuntime;
    explicit ListRYXValue(RyxRawValue adopted) : RYXValue(adopted) {}
};

#endif // LISTRYXVALUE_H
