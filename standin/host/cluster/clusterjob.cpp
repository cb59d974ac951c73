// SPDX-License-Identifier: BSD-3-Clause
#include "clusterjob.h"

// Ends a job once: m_ended is set before result() is emitted, so a slot that ends the job again
// changes nothing.
ClusterJob::ClusterJob(QObject *parent) : QObject(parent) { }

ClusterJob::~ClusterJob() = default;

void ClusterJob::emitResult()
{
    if (m_ended)
        return;
    m_ended = true;
    emit result(this);
    deleteLater();
}

void ClusterJob::endQuietly()
{
    if (m_ended)
        return;
    m_ended = true;
    // Only result() is cut; destroyed() still reaches a job waiting in after().
    disconnect(this, &ClusterJob::result, nullptr, nullptr);
    deleteLater();
}
