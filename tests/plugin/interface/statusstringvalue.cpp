// SPDX-License-Identifier: BSD-3-Clause
// A ryxval_string_value that keeps the runtime interface's promise and no
// more: it fills the buffer exactly as the stand-in does, but returns a status
// (1 whole, 0 shortened, -1 no text) instead of the text's length, as a host's
// own runtime may. Linked ahead of the runtime into one test only, so that the
// shipped plug-in, loaded there, reads its texts through this one.

#include "ryx.h"

#include <dlfcn.h>

namespace {
int calls = 0;
}

int ryxval_string_value(RyxRawValue raw, int size, char *buffer)
{
    using StringValue = int (*)(RyxRawValue, int, char *);
    static const auto runtimes =
            reinterpret_cast<StringValue>(dlsym(RTLD_NEXT, "ryxval_string_value"));
    ++calls;
    const int length = runtimes ? runtimes(raw, size, buffer) : -1;
    if (length < 0)
        return -1;
    return length < size ? 1 : 0;
}

// How often the status-returning read ran.
extern "C" __attribute__((visibility("default"))) int statusStringValueCalls()
{
    return calls;
}
