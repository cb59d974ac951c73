// SPDX-License-Identifier: BSD-3-Clause
#ifndef RYX_H
#define RYX_H

// The plug-in side of the ryx_qt433 script runtime: values, the parameters of
// the running command, calls of host functions and command registration.
// This folder declares exactly what the host's own runtime offers a library;
// whatever else the stand-in runtime has is in host/ryxhost.h, which a
// library's code cannot include.

#include "callryx.h"
#include "listryxvalue.h"
#include "ryx_global.h"
#include "ryxregistry.h"
#include "ryxvalue.h"

#include <cstdint>

// Type tags for ryxrun_get_typed_parm, exported by the runtime as data.
struct RyxTypeTag
{
    int kind;
};
extern RYX_EXPORT const RyxTypeTag RyxvalString;

// A command handler reads its parameters through ryxrun_* and returns a
// value handle for the runtime to own, or 0 for no value.
using RyxCommandHandler = RyxRawValue (*)();

struct RyxCommandEntry
{
    const char *name;
    std::intptr_t reserved0;
    RyxCommandHandler handler;
    std::intptr_t reserved[4];
};

struct RyxCommandTable
{
    const char *kind; // "CmdOp"
    const char *language; // "RYX"
    const RyxCommandEntry *entries;
    std::intptr_t count;
};

extern "C" {

// Writes the value's text, NUL-terminated, into `buffer` of `size` bytes
// (2048 where a library reads texts). A longer text may be shortened. What
// the call returns is not part of the interface: a library must not use it.
RYX_EXPORT int ryxval_string_value(RyxRawValue raw, int size, char *buffer);

// The bytes of a string value, NUL-terminated, valid while the value lives.
RYX_EXPORT const char *ryxval_value_data(RyxRawValue raw);

// A new integer value; the handle holds its one reference.
RYX_EXPORT RyxRawValue ryxval_create_raw_integer(int value);

// Releases the reference a handle stands for; an unknown or already released
// handle is ignored.
RYX_EXPORT void ryxval_free_value(RyxRawValue raw);

// Parameters of the command that is running now.
// Nonzero when the call has that parameter.
RYX_EXPORT int ryxrun_peek_parm(int index);
// Nonzero on success.
RYX_EXPORT int ryxrun_get_int_parm(int index, int *value);
// Nonzero when it is of that type; *raw then holds a value to be released
// with ryxval_free_value.
RYX_EXPORT int ryxrun_get_typed_parm(int index, const RyxTypeTag &type, RyxRawValue *raw);

// Registers a command table; nonzero on success.
RYX_EXPORT int ryxutil_initialize(int, int, int, int, const RyxCommandTable *table);

} // extern "C"

// True when the parameter is a list; *list then holds it.
RYX_EXPORT bool ryxrun_get_list_parm(int index, ListRYXValue *list);

#endif // RYX_H
