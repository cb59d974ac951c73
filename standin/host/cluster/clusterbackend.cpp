// SPDX-License-Identifier: BSD-3-Clause
#include "clusterbackend.h"

// Keeps the stop flag, which answer() tests when it emits, so a reply that comes due after stop()
// is dropped.
ClusterBackEnd::ClusterBackEnd(QObject *parent) : QObject(parent) { }

ClusterBackEnd::~ClusterBackEnd() = default;

void ClusterBackEnd::stop()
{
    m_stopped = true;
}

void ClusterBackEnd::answer(const QString &function, const ClusterAnswer &answer)
{
    if (!m_stopped)
        emit answered(function, answer);
}
