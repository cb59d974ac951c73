// SPDX-License-Identifier: BSD-3-Clause
#include "clusterreport.h"

#include "clusterjob.h"
#include "transcript.h"

#include <cstdio>

// Sends what happens on the cluster to the transcript, to stderr or to both. Refusals and notes go
// to both, submissions and job changes to the transcript alone, and trouble in following jobs to
// stderr alone.
ClusterReport::ClusterReport(Transcript &transcript, QObject *parent)
    : QObject(parent), m_transcript(transcript)
{
}

void ClusterReport::note(const QString &about, const QString &message)
{
    m_transcript.cluster(about, message);
    std::fprintf(stderr, "qelsimhost: %s: %s\n", qPrintable(about), qPrintable(message));
}

void ClusterReport::failed(const QString &about, const ClusterJob *job)
{
    // A job without an error writes nothing, and FolderUnusable is skipped so that one lost folder
    // does not bring a message from each job that meets it.
    if (job->error() != ClusterError::None && job->error() != ClusterError::FolderUnusable)
        note(about, job->errorText());
}

void ClusterReport::submitted(const QString &id, const QStringList &args)
{
    m_transcript.submitted(id, args);
}

void ClusterReport::submitRefused(const QStringList &args, const QString &message)
{
    m_transcript.submitFailed(args, message);
    std::fprintf(stderr, "qelsimhost: sbatch: %s\n", qPrintable(message));
}

void ClusterReport::jobChanged(const QString &id, const JsonValues::Fields &fields)
{
    m_transcript.job(id, fields);
}

void ClusterReport::unheard(const QStringList &ids, const QString &message)
{
    std::fprintf(stderr, "qelsimhost: following the jobs %s: %s\n",
                 qPrintable(ids.join(QLatin1Char(','))), qPrintable(message));
}
