// SPDX-License-Identifier: BSD-3-Clause
#include "exports.h"

#include "commands.h"
#include "pluginlog.h"
#include "qelsimdlgsplugin.h"

#include <QApplication>
#include <QByteArray>
#include <QtGlobal>

#include <cstdio>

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

// The Qt of the other major version, when the host runs it: that Qt's
// version text, else empty. Both can be mapped into one process, each with
// its own symbols, and then the Qt this library is built on has no
// application object at all.
QByteArray otherQtRunning()
{
#if defined(_WIN32)
    return {};
#else
    const int other = QT_VERSION_MAJOR == 6 ? 5 : 6;
    const QByteArray core =
            "libQt" + QByteArray::number(other) + "Core.so." + QByteArray::number(other);
    void *handle = dlopen(core.constData(), RTLD_NOW | RTLD_NOLOAD);
    if (!handle)
        return {};
    using Version = const char *(*)();
    const auto version = reinterpret_cast<Version>(dlsym(handle, "qVersion"));
    QByteArray text = version ? QByteArray(version()) : QByteArray::number(other);
    dlclose(handle);
    return text;
#endif
}

// Why this library cannot serve the host it is loaded into, or empty when it
// can: the dialogs need a QApplication of the Qt this library is built on,
// made before the commands are registered.
QByteArray refusal()
{
    const QByteArray built = QByteArray::number(QT_VERSION_MAJOR);
    const QByteArray running(qVersion());
    QByteArray hostQt;
    if (!running.startsWith(built + '.'))
        hostQt = running;
    else if (!QCoreApplication::instance())
        hostQt = otherQtRunning();
    if (!hostQt.isEmpty())
        return "the host runs Qt " + hostQt + ", and this plug-in is built for Qt " + built
                + " (each Qt has its own build of the plug-in, in the folder qelsimdlgs33-qt"
                + hostQt.left(1) + ")";
    const QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return "the host has no QApplication; it must make one before it calls "
               "RegisterLibraryContents";
    if (!qobject_cast<const QApplication *>(app))
        return QByteArray("the host's application is a ") + app->metaObject()->className()
                + ", and the dialogs need a QApplication";
    return {};
}

// Whether the host can be served; if not, says why once, on standard error,
// and the library registers and announces nothing.
bool hostServed()
{
    const QByteArray why = refusal();
    if (why.isEmpty())
        return true;
    static bool said = false;
    if (!said && lcQelSimDlgsHost().isWarningEnabled()) {
        // Written directly: under another Qt, this Qt's message handler is not
        // the host's.
        std::fprintf(stderr, "qelsimdlgs33: commands not registered: %s\n", why.constData());
        std::fflush(stderr);
    }
    said = true;
    return false;
}

int registerCommands()
{
    if (!hostServed())
        return 0;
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
    if (!hostServed())
        return;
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
