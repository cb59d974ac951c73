// SPDX-License-Identifier: BSD-3-Clause
#ifndef TRACELINES_H
#define TRACELINES_H

#include <QStringList>
#include <QtGlobal>

// Collects the trace lines written on the debug channel while it lives, each
// exactly as written; every message still goes on to the previous handler.
class TraceLines
{
public:
    TraceLines();
    ~TraceLines();
    TraceLines(const TraceLines &) = delete;
    TraceLines &operator=(const TraceLines &) = delete;

    QStringList lines;

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message);
    static TraceLines *s_current;
    QtMessageHandler m_previous = nullptr;
    TraceLines *m_outer = nullptr;
};

#endif // TRACELINES_H
