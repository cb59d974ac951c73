// SPDX-License-Identifier: BSD-3-Clause
#ifndef PLUGINLOADER_H
#define PLUGINLOADER_H

#include "ryxregistry.h"

#include <QLibrary>
#include <QString>
#include <QStringList>

// Loads the plug-in library as a host does and resolves its three exports.
// The library stays loaded for the rest of the process.
class PluginLoader
{
public:
    using GetLibraryVersionFunction = int (*)();
    using RegisterLibraryContentsFunction = void (*)(RyxRegistry *);
    using RegisterRyxFunction = int (*)();

    // Where the host looks when no path is given: beside its executable, then
    // in the library folder of an installed layout.
    static QStringList defaultPaths();

    // False with errorString() set when the library cannot be loaded or lacks
    // an export.
    bool load(const QString &path);
    QString errorString() const { return m_error; }

    GetLibraryVersionFunction getLibraryVersion = nullptr;
    RegisterLibraryContentsFunction registerLibraryContents = nullptr;
    // Resolved so that a library without it is refused, as a host refuses
    // it; the host registers the commands through RegisterLibraryContents.
    RegisterRyxFunction registerRyxFunction = nullptr;

private:
    QLibrary m_library;
    QString m_error;
};

#endif // PLUGINLOADER_H
