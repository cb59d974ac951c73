// SPDX-License-Identifier: BSD-3-Clause
#ifndef PLUGINTRANSLATOR_H
#define PLUGINTRANSLATOR_H

#include <QString>
#include <QStringList>

class QCoreApplication;

// Installs the plug-in's translation (qelsimdlgs33_<language>.qm) and Qt's
// own (qtbase_<language>.qm, for the standard buttons) into the
// application, as a host does before it opens a dialog: the dialogs
// translate their texts once, when they are made.
class PluginTranslator
{
public:
    // The folders searched for the plug-in's catalogue: translations/ beside
    // the program (the build tree), then the installed folder.
    static QStringList folders();

    // False, with the folders searched in *error, when the plug-in has no
    // catalogue for the language. Qt's own catalogue is taken when there is one.
    static bool install(QCoreApplication *app, const QString &language, QString *error);
};

#endif // PLUGINTRANSLATOR_H
