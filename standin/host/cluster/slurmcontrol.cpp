// SPDX-License-Identifier: BSD-3-Clause
#include "slurmcontrol.h"

#include "clusterfolder.h"
#include "clusterreport.h"
#include "jobwatch.h"
#include "queuelistjob.h"
#include "submissionjob.h"

SlurmControl::SlurmControl(ClusterFolder &clusterFolder, ClusterReport &report, QObject *parent)
    : QObject(parent),
      m_clusterFolder(clusterFolder),
      m_report(report),
      m_confs(clusterFolder.path()),
      m_questions(this, clusterFolder),
      m_submissions(this, clusterFolder)
{
    // Jobs are followed through the local configuration. m_confs has to be set up before this, and
    // the watch is deleted with this object as its child.
    m_jobWatch = new JobWatch(report, SlurmClientConf::environment(m_confs.local()), engineUser(),
                              clusterFolder, this);
}

SlurmControl::~SlurmControl() = default;

QueueListJob *SlurmControl::listQueues(const std::optional<QString> &hostPort)
{
    // Not started here, so that the caller can connect first. Questions have their own group of
    // commands, apart from submissions, so that abandonQuestions() leaves submissions running.
    return new QueueListJob(m_questions, m_confs, hostPort, this);
}

SubmissionJob *SlurmControl::submit(const SlurmJob &job, const QString &jobCommand)
{
    auto *submission = new SubmissionJob(job, jobCommand, m_submissions, m_confs, m_clusterFolder,
                                         m_reported, this);
    connect(submission, &SubmissionJob::noted, &m_report,
            [this](const QString &message) { m_report.note(QStringLiteral("submit"), message); });
    connect(submission, &SubmissionJob::submitted, this, &SlurmControl::accepted);
    connect(submission, &SubmissionJob::refused, &m_report, &ClusterReport::submitRefused);
    // Started only after the connections are made, so that a refusal or note sent during start()
    // is reported too.
    submission->start();
    return submission;
}

// The order matters: the submission is reported before the watch begins, so that what the watch
// reports of the job comes after it.
void SlurmControl::accepted(const QString &id, const QStringList &args, qint64 since)
{
    m_reported.insert(id);
    m_report.submitted(id, args);
    m_jobWatch->follow(id, since);
}

void SlurmControl::stopFollowingJobs()
{
    m_jobWatch->stop();
}
