// SPDX-License-Identifier: BSD-3-Clause
#include "exports.h"

#include "commands.h"
#include "qelsimdlgsplugin.h"

#if defined(_WIN32)
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID)
{
    return TRUE;
}
#else
#include <dlfcn.h>
#endif

namespace {
constexpr int libraryVersion = 100;
const char *const languageTag = "RYX";

// Once the runtime holds the addresses of our handlers, this library must stay
// mapped: a host that unloads it would otherwise jump into unmapped memory
// with its next command. So the library takes a reference to itself that is
// never given back, and marks itself as one the loader never unmaps.
void keepLoaded()
{
    static bool kept = false;
    if (kept)
        return;
#if defined(_WIN32)
    HMODULE self = nullptr;
    kept = GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS
                                      | GET_MODULE_HANDLE_EX_FLAG_PIN,
                              reinterpret_cast<LPCWSTR>(&keepLoaded), &self);
#else
    Dl_info info;
    if (dladdr(reinterpret_cast<void *>(&keepLoaded), &info) && info.dli_fname)
        kept = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE) != nullptr;
#endif
}

int registerCommands()
{
    const int registered = ryxutil_initialize(0, 0, 0, 1, &qelSimDlgsCommandTable);
    if (registered)
        keepLoaded();
    return registered;
}
} // namespace

int GetLibraryVersion()
{
    return libraryVersion;
}

void RegisterLibraryContents(RyxRegistry *registry)
{
    if (registry)
        registry->addLanguage(languageTag);
    if (qelSimDlgsPlugin)
        return;
    qelSimDlgsPlugin = new QelSimDlgsPlugin;
    qelSimDlgsPlugin->registered = registerCommands() != 0;
}

int qelsimdlgs_register_ryx_function()
{
    return registerCommands();
}
