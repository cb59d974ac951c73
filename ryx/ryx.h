#ifndef RYX_H
#define RYX_H

// The plug-in side of the ryx_qt433 script runtime: values, the parameters of
// the running command, calls of host functions and command registration.

#include "callryx.h"
#include "listryxvalue.h"
#include "ryx_global.h"
#include "ryxregistry.h"
#include "ryxvalue.h"

#include <cstdint>

// Type tags for ryxrun_get_typed_parm.
struct RyxTypeTag
{
    int kind;
};
extern RYX_EXPORT const RyxTypeTag RyxvalInteger;
extern RYX_EXPORT const RyxTypeTag RyxvalString;
extern RYX_EXPORT const RyxTypeTag RyxvalList;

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
    const char *kind;     // "CmdOp"
    const char *language; // "RYX"
    const RyxCommandEntry *entries;
    std::intptr_t count;
};

extern "C" {

// Writes the text of an integer (in decimal) or string value into `buffer`,
// at most size - 1 bytes and always NUL-terminated. Returns the length in
// bytes of the whole text, which may exceed what fitted; -1 for a null or
// unknown handle, a list, a null buffer or a size below 1 (buffer untouched).
RYX_EXPORT int ryxval_string_value(RyxRawValue raw, int size, char *buffer);

// The NUL-terminated bytes of a string value, valid while the value lives;
// a null pointer for anything else.
RYX_EXPORT const char *ryxval_value_data(RyxRawValue raw);

// A new integer value; the handle holds its one reference.
RYX_EXPORT RyxRawValue ryxval_create_raw_integer(int value);

// Releases the reference a handle stands for; an unknown or already released
// handle is ignored.
RYX_EXPORT void ryxval_free_value(RyxRawValue raw);

// Parameters of the command that is running now. Outside any command, and
// for an index out of range or of the wrong kind, they fail and leave their
// output untouched.
RYX_EXPORT int ryxrun_peek_parm(int index);
RYX_EXPORT int ryxrun_get_int_parm(int index, int *value);
// On success *raw holds a new reference, to be released with ryxval_free_value.
RYX_EXPORT int ryxrun_get_typed_parm(int index, const RyxTypeTag &type, RyxRawValue *raw);

// Registers a command table; nonzero on success. A table that is null or has
// an entry without a name or handler registers nothing. Registering a name
// again replaces its handler.
RYX_EXPORT int ryxutil_initialize(int, int, int, int, const RyxCommandTable *table);

} // extern "C"

// On success *list shares the parameter's list.
RYX_EXPORT bool ryxrun_get_list_parm(int index, ListRYXValue *list);

#endif // RYX_H
