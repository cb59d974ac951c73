// SPDX-License-Identifier: BSD-3-Clause
#ifndef RYX_GLOBAL_H
#define RYX_GLOBAL_H

// Symbol visibility of the ryx_qt433 runtime library.
#if defined(_WIN32)
#if defined(RYX_BUILDING_LIBRARY)
#define RYX_EXPORT __declspec(dllexport)
#else
#define RYX_EXPORT __declspec(dllimport)
#endif
#else
#define RYX_EXPORT __attribute__((visibility("default")))
#endif

#include <cstdint>

// A raw value handle. Every handle stands for one reference to a value;
// 0 is the null handle and stands for no value at all.
using RyxRawValue = std::uint64_t;

#endif // RYX_GLOBAL_H
