// SPDX-License-Identifier: BSD-3-Clause
// List reads that keep the runtime interface's promises and no more: a read
// that fails (no such element, another kind) reports it, as promised, but
// leaves junk behind in what it was given to fill, and an element asked for
// past the end comes back as a junk text. A host's own runtime may do either;
// nothing junk may reach the host. Linked ahead of the runtime into the same
// test as the status-returning ryxval_string_value.

#include "listryxvalue.h"

#include <dlfcn.h>

namespace {

const char junkText[] = "junk left by a failed read";
constexpr int junkNumber = 7777;

template<typename Function>
Function runtimes(const char *mangledName)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, mangledName));
}

} // namespace

RYXValue ListRYXValue::get_nth(int i) const
{
    using GetNth = RYXValue (*)(const ListRYXValue *, int);
    static const auto real = runtimes<GetNth>("_ZNK12ListRYXValue7get_nthEi");
    if (i >= 0 && i < get_length())
        return real(this, i);
    ListRYXValue junk;
    junk.add_string(junkText);
    return real(&junk, 0);
}

bool ListRYXValue::get_nth_int(int i, int *value) const
{
    using GetNthInt = bool (*)(const ListRYXValue *, int, int *);
    static const auto real = runtimes<GetNthInt>("_ZNK12ListRYXValue11get_nth_intEiPi");
    const bool read = real(this, i, value);
    if (!read && value)
        *value = junkNumber;
    return read;
}

bool ListRYXValue::get_nth_list(int i, ListRYXValue *list) const
{
    using GetNthList = bool (*)(const ListRYXValue *, int, ListRYXValue *);
    static const auto real = runtimes<GetNthList>("_ZNK12ListRYXValue12get_nth_listEiPS_");
    const bool read = real(this, i, list);
    if (!read && list) {
        ListRYXValue junk;
        for (int n = 0; n < 12; ++n) {
            junk.add_int(junkNumber);
            junk.add_string(junkText);
        }
        *list = junk;
    }
    return read;
}
