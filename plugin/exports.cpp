#include "exports.h"

#include "commands.h"
#include "qelsimdlgsplugin.h"

#if defined(_WIN32)
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID)
{
    return TRUE;
}
#endif

namespace {
constexpr int libraryVersion = 100;
const char *const languageTag = "RYX";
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
    qelSimDlgsPlugin->registered = ryxutil_initialize(0, 0, 0, 1, &qelSimDlgsCommandTable) != 0;
}

int qelsimdlgs_register_ryx_function()
{
    return ryxutil_initialize(0, 0, 0, 1, &qelSimDlgsCommandTable);
}
