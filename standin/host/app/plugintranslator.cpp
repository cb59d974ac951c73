// SPDX-License-Identifier: BSD-3-Clause
#include "plugintranslator.h"

#include "qtcompat.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QTranslator>

#ifndef QELSIM_TRANSLATIONS_RELDIR
#define QELSIM_TRANSLATIONS_RELDIR "../share/qelsimdlgs33/translations"
#endif

// Looks for the plug-in's catalogue folder by folder, and touches the application only once that
// has loaded, so a failed install leaves its translators and default locale as they were.
QStringList PluginTranslator::folders()
{
    const QDir here(QCoreApplication::applicationDirPath());
    return { here.filePath(QStringLiteral("translations")),
             QDir::cleanPath(here.filePath(QStringLiteral(QELSIM_TRANSLATIONS_RELDIR))) };
}

bool PluginTranslator::install(QCoreApplication *app, const QString &language, QString *error)
{
    auto *plugin = new QTranslator(app);
    const QString catalogue = QStringLiteral("qelsimdlgs33_") + language;
    const QStringList searched = folders();
    bool found = false;
    for (const QString &folder : searched) {
        if (plugin->load(catalogue, folder)) {
            found = true;
            break;
        }
    }
    if (!found) {
        delete plugin;
        *error = QStringLiteral("no translation %1.qm for the language \"%2\" in %3")
                         .arg(catalogue, language, searched.join(QStringLiteral(", ")));
        return false;
    }
    // Locale objects made without a name from here on follow the language, number format included.
    QLocale::setDefault(QLocale(language));
    auto *qt = new QTranslator(app);
    if (qt->load(QStringLiteral("qtbase_") + language, qtTranslationsPath()))
        QCoreApplication::installTranslator(qt);
    else
        delete qt;
    // Qt asks the translator installed last first, so the plug-in's texts win over Qt's where both
    // translate the same one.
    QCoreApplication::installTranslator(plugin);
    return true;
}
