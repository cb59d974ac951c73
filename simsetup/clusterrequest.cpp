// SPDX-License-Identifier: BSD-3-Clause
#include "clusterrequest.h"

ClusterRequest::ClusterRequest()
{
    m_watchdog.setSingleShot(true);
    connect(&m_watchdog, &QTimer::timeout, this, &ClusterRequest::expire);
}

ClusterRequest::~ClusterRequest()
{
    m_watchdog.stop();
}

void ClusterRequest::start(QWidget *origin)
{
    m_origin = origin;
    m_state = State::Waiting;
    m_watchdog.start(timeoutMs);
}

void ClusterRequest::answer()
{
    m_watchdog.stop();
    m_state = State::Answered;
    emit answered();
}

QWidget *ClusterRequest::takeOrigin()
{
    QWidget *origin = m_origin;
    m_origin = nullptr;
    return origin;
}

void ClusterRequest::expire()
{
    m_state = State::TimedOut;
    // Its receiver shows a modal box, in whose loop the host's answer may
    // arrive: nothing of the request is touched after it.
    emit timedOut();
}
