// SPDX-License-Identifier: BSD-3-Clause
#include "clusterbackend.h"

// Holds the deliver callback and the stopped flag for the back ends; answer() passes a reply on
// only while a callback is set and stop() was not called.
ClusterBackEnd::ClusterBackEnd(QObject *parent) : QObject(parent) { }

ClusterBackEnd::~ClusterBackEnd() = default;

void ClusterBackEnd::setDeliver(Deliver deliver)
{
    m_deliver = std::move(deliver);
}

void ClusterBackEnd::stop()
{
    m_stopped = true;
}

void ClusterBackEnd::answer(const QString &function, const ClusterAnswer &answer)
{
    if (!m_stopped && m_deliver)
        m_deliver(function, answer);
}
