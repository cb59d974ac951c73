// SPDX-License-Identifier: BSD-3-Clause
#include "pluginloader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#ifndef QELSIM_PLUGIN_FILE
#define QELSIM_PLUGIN_FILE "libqelsimdlgs33.so"
#endif
#ifndef QELSIM_PLUGIN_RELDIR
#define QELSIM_PLUGIN_RELDIR "../lib"
#endif

// Turns a file path into a loaded plug-in with three typed entry points. load() checks the file,
// loads the library and looks up the exports in that order, and the first step to fail leaves its
// reason in m_error. The public function pointers are set only when all the exports were found, so
// they stay null if a first load fails.
QStringList PluginLoader::defaultPaths()
{
    const QDir here(QCoreApplication::applicationDirPath());
    // Both macros must be string literals, since they are joined with "/" by the compiler. With
    // the defaults and an executable in /opt/x/bin, the second path is cleaned to
    // /opt/x/lib/libqelsimdlgs33.so.
    return { here.filePath(QStringLiteral(QELSIM_PLUGIN_FILE)),
             QDir::cleanPath(
                     here.filePath(QStringLiteral(QELSIM_PLUGIN_RELDIR "/" QELSIM_PLUGIN_FILE))) };
}

bool PluginLoader::load(const QString &path)
{
    // A path without a folder would be looked up on the library search path;
    // the host means the file it was given.
    const QFileInfo file(path);
    if (!file.exists()) {
        m_error = QStringLiteral("cannot load the plug-in %1: no such file").arg(path);
        return false;
    }
    m_library.setFileName(file.absoluteFilePath());
    if (!m_library.load()) {
        m_error =
                QStringLiteral("cannot load the plug-in %1: %2").arg(path, m_library.errorString());
        return false;
    }
    struct Export
    {
        const char *name;
        QFunctionPointer *slot;
    };
    QFunctionPointer version = nullptr, contents = nullptr, ryxFunction = nullptr;
    const Export exports[] = {
        { "GetLibraryVersion", &version },
        { "RegisterLibraryContents", &contents },
        { "qelsimdlgs_register_ryx_function", &ryxFunction },
    };
    for (const Export &e : exports) {
        *e.slot = m_library.resolve(e.name);
        // The message names the first export not found, in the order of the table.
        if (!*e.slot) {
            m_error = QStringLiteral("the plug-in %1 has no export %2")
                              .arg(path, QLatin1String(e.name));
            return false;
        }
    }
    // resolve() gives an untyped function pointer, so these types must match the plug-in's real
    // signatures; the compiler cannot check them.
    getLibraryVersion = reinterpret_cast<GetLibraryVersionFunction>(version);
    registerLibraryContents = reinterpret_cast<RegisterLibraryContentsFunction>(contents);
    registerRyxFunction = reinterpret_cast<RegisterRyxFunction>(ryxFunction);
    return true;
}
