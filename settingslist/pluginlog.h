// SPDX-License-Identifier: BSD-3-Clause
#ifndef PLUGINLOG_H
#define PLUGINLOG_H

#include <QLoggingCategory>
#include <QtDebug>

// What the plug-in writes, under logging categories a host can switch with
// QT_LOGGING_RULES or QLoggingCategory::setFilterRules (all on by default;
// "qelsimdlgs33.*=false" silences every one):
//   qelsimdlgs33.trace  the dialogs' trace lines (debug)
//   qelsimdlgs33.list   a settings list of the wrong length, a text too
//                       long to read (warning)
//   qelsimdlgs33.host   a host the plug-in refuses to register with (warning)
Q_DECLARE_LOGGING_CATEGORY(lcQelSimDlgsTrace)
Q_DECLARE_LOGGING_CATEGORY(lcQelSimDlgsList)
Q_DECLARE_LOGGING_CATEGORY(lcQelSimDlgsHost)

// One trace line, written as before through Qt's default category: hosts
// turn those lines into their trace, and Qt's message pattern prints no
// category name before them, so a host sees the same bytes as ever. The
// category only decides whether the line is written at all.
#define QEL_TRACE(...)                            \
    do {                                          \
        if (lcQelSimDlgsTrace().isDebugEnabled()) \
            qDebug(__VA_ARGS__);                  \
    } while (false)

#endif // PLUGINLOG_H
