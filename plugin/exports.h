// SPDX-License-Identifier: BSD-3-Clause
#ifndef EXPORTS_H
#define EXPORTS_H

#include "ryxregistry.h"

#if defined(_WIN32)
#define QELSIMDLGS_EXPORT __declspec(dllexport)
#else
#define QELSIMDLGS_EXPORT __attribute__((visibility("default")))
#endif

// The library's doors to the host, under plain unmangled names.
extern "C" {
QELSIMDLGS_EXPORT int GetLibraryVersion();
QELSIMDLGS_EXPORT void RegisterLibraryContents(RyxRegistry *registry);
QELSIMDLGS_EXPORT int qelsimdlgs_register_ryx_function();
}

#endif // EXPORTS_H
