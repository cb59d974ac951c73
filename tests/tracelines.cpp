// SPDX-License-Identifier: BSD-3-Clause
#include "tracelines.h"

// Appends debug messages to the live collector, which a static pointer must find because Qt's
// handler is a plain function with no object; destruction puts the earlier handler and pointer
// back.
TraceLines *TraceLines::s_current = nullptr;

TraceLines::TraceLines() : m_outer(s_current)
{
    s_current = this;
    m_previous = qInstallMessageHandler(&TraceLines::handle);
}

TraceLines::~TraceLines()
{
    qInstallMessageHandler(m_previous);
    s_current = m_outer;
}

void TraceLines::handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    TraceLines *current = s_current;
    if (!current)
        return;
    if (type == QtDebugMsg)
        current->lines.append(message);
    if (current->m_previous)
        current->m_previous(type, context, message);
}
