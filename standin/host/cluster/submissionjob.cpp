// SPDX-License-Identifier: BSD-3-Clause
#include "submissionjob.h"

#include "clusterfolder.h"
#include "enginecommand.h"
#include "jsonvalues.h"
#include "sbatchanswer.h"
#include "slurmclientconf.h"
#include "squeueanswer.h"

#include <QDateTime>
#include <QDir>

namespace {

// Each command's own time limit.
constexpr int questionLimitMs = 15000;
constexpr int sbatchLimitMs = 30000;
// How often the controller is asked whether it holds a job whose sbatch gave
// no clear answer, each time under questionLimitMs.
constexpr int lookupAttempts = 4;

} // namespace

SubmissionJob::SubmissionJob(const SlurmJob &job, const QString &jobCommand,
                             FolderCommands &commands, SlurmClientConf &confs,
                             ClusterFolder &folder, const QSet<QString> &known, QObject *parent)
    : ClusterJob(parent),
      m_job(job),
      m_jobCommand(jobCommand),
      m_commands(commands),
      m_confs(confs),
      m_folder(folder),
      m_known(known),
      m_jobsFolder(folder.path() + QStringLiteral("/jobs"))
{
}

void SubmissionJob::start()
{
    if (m_job.afterJobNames().isEmpty()) {
        submitMain({});
        return;
    }
    // sbatch waits for job ids; the dialog names jobs: those of the user who
    // submits, never another user's of the same name.
    after(askForOwnJobs(), [this](const EngineCommand *squeue) { dependenciesHeard(squeue); });
}

EngineCommand *SubmissionJob::askForOwnJobs()
{
    return m_commands.run(QStringLiteral("squeue"), SqueueAnswer::arguments(),
                          SlurmClientConf::environment(m_confs.local()), {}, questionLimitMs);
}

ClusterError SubmissionJob::ownJobsOf(const EngineCommand *squeue, QList<QueuedJob> *jobs)
{
    if (squeue->error() != ClusterError::None)
        return ClusterError::failure(squeue->error(), squeue->message());
    return SqueueAnswer::read(squeue->outputBytes(), engineUser(), jobs);
}

bool SubmissionJob::endedWithTheFolder(const EngineCommand *step)
{
    if (step->error() != ClusterError::FolderUnusable)
        return false;
    end(step->failure());
    return true;
}

void SubmissionJob::dependenciesHeard(const EngineCommand *squeue)
{
    if (endedWithTheFolder(squeue))
        return;
    QList<QueuedJob> jobs;
    const ClusterError error = ownJobsOf(squeue, &jobs);
    if (error.isError()) {
        const QString message = QStringLiteral("squeue failed, no submission: %1").arg(error.text);
        emit noted(message);
        end(ClusterError::failure(error.code, message));
        return;
    }
    QStringList unknown;
    const QStringList ids = SqueueAnswer::idsNamed(jobs, m_job.afterJobNames(), &unknown);
    if (!unknown.isEmpty()) {
        QStringList quoted;
        for (const QString &name : unknown)
            quoted << JsonValues::quoted(name);
        const QString message =
                QStringLiteral("no submission: the job is to start after %1, but you have no "
                               "job of that name (a job waits only for jobs of the user who "
                               "submits it)")
                        .arg(quoted.join(QLatin1String(", ")));
        emit noted(message);
        end(ClusterError::failure(ClusterError::NotPossible, message));
        return;
    }
    submitMain(ids);
}

void SubmissionJob::submitMain(const QStringList &dependencyIds)
{
    // Nothing is made in a folder that is no longer the cluster's.
    if (!m_folder.mayRun()) {
        end(ClusterError::failure(ClusterError::FolderUnusable, m_folder.check().text));
        return;
    }
    QDir().mkpath(m_jobsFolder);
    sbatch(m_job.arguments(dependencyIds, m_jobsFolder, m_jobCommand));
}

void SubmissionJob::sbatch(const QStringList &args)
{
    m_args = args;
    // The controller's clock counts whole seconds.
    m_since = QDateTime::currentSecsSinceEpoch() - 1;
    after(m_commands.run(QStringLiteral("sbatch"), args,
                         SlurmClientConf::environment(m_confs.local()), {}, sbatchLimitMs),
          [this](const EngineCommand *sbatch) { sbatchEnded(sbatch); });
}

void SubmissionJob::sbatchEnded(const EngineCommand *sbatch)
{
    if (endedWithTheFolder(sbatch))
        return;
    const QString id = SbatchAnswer::parsableId(sbatch->output());
    if (sbatch->error() == ClusterError::None && !id.isEmpty()) {
        accept(id);
        return;
    }
    // A resource string such as --version or --usage has sbatch print
    // something else and succeed.
    if (sbatch->error() == ClusterError::None) {
        refuse(ClusterError::BadAnswer,
               QStringLiteral("sbatch gave no job id but: %1").arg(sbatch->message()));
        return;
    }
    if (!sbatch->ran() && sbatch->error() != ClusterError::EngineTimedOut) {
        refuse(sbatch->error(), sbatch->message());
        return;
    }
    // sbatch may have given up while the controller took the job (it
    // stalls, or answers late): only the controller knows.
    m_failure = sbatch->message();
    m_saidUnknown = false;
    m_askedAgain = false;
    if (sbatch->error() == ClusterError::EngineTimedOut) {
        emit noted(unknownOutcome(m_failure));
        m_saidUnknown = true;
    }
    lookUp();
}

void SubmissionJob::lookUp()
{
    // sbatch itself reads the job's name from the arguments, in whichever
    // form the resource string gives it. It prints what it read before it
    // asks a controller whether the job would run, which fails at once and
    // submits nothing.
    QString conf;
    const ClusterError error = m_confs.forReading(&conf);
    if (error.isError()) {
        refuse(error.code,
               QStringLiteral("%1; the job's name is unknown (%2)").arg(m_failure, error.text));
        return;
    }
    after(m_commands.run(QStringLiteral("sbatch"), SbatchAnswer::readingArguments(m_args),
                         SlurmClientConf::environment(conf), {}, questionLimitMs),
          [this](const EngineCommand *read) { nameHeard(read); });
}

void SubmissionJob::nameHeard(const EngineCommand *read)
{
    if (endedWithTheFolder(read))
        return;
    m_name = SbatchAnswer::nameRead(read->errors());
    if (m_name.isEmpty()) {
        refuse(ClusterError::BadAnswer,
               QStringLiteral("%1; sbatch did not say the job's name it read (%2)")
                       .arg(m_failure, read->message()));
        return;
    }
    m_attempt = 1;
    findSubmitted();
}

QString SubmissionJob::unknownOutcome(const QString &failure)
{
    return QStringLiteral("the outcome of the submission is unknown (%1): asking the controller "
                          "whether it holds the job")
            .arg(failure);
}

void SubmissionJob::findSubmitted()
{
    after(askForOwnJobs(), [this](const EngineCommand *squeue) { submittedHeard(squeue); });
}

void SubmissionJob::submittedHeard(const EngineCommand *squeue)
{
    if (endedWithTheFolder(squeue))
        return;
    QList<QueuedJob> jobs;
    const ClusterError error = ownJobsOf(squeue, &jobs);
    if (error.isError()) {
        if (!m_saidUnknown) {
            emit noted(unknownOutcome(m_failure));
            m_saidUnknown = true;
        }
        if (m_attempt < lookupAttempts) {
            ++m_attempt;
            findSubmitted();
            return;
        }
        refuse(error.code,
               QStringLiteral("the outcome of the submission stays unknown: the controller did "
                              "not answer %1 times (%2); no job after it was submitted")
                       .arg(lookupAttempts)
                       .arg(error.text));
        return;
    }
    const QString id = SqueueAnswer::submittedSince(jobs, m_name, m_since, m_known);
    if (id.isEmpty() && m_saidUnknown && !m_askedAgain) {
        // A controller that has just come back may answer this question
        // before it has taken the job it was sent while it stalled.
        m_askedAgain = true;
        findSubmitted();
        return;
    }
    if (id.isEmpty()) {
        refuse(ClusterError::EngineFailed, m_failure);
        return;
    }
    emit noted(QStringLiteral("the outcome is known: the controller holds the job, %1, although "
                              "sbatch said %2")
                       .arg(id, JsonValues::quoted(m_failure)));
    accept(id);
}

void SubmissionJob::accept(const QString &id)
{
    emit submitted(id, m_args, m_since);
    if (m_stage == Stage::Main) {
        const QStringList finish = m_job.finishArguments(id, m_jobsFolder);
        if (!finish.isEmpty()) {
            m_stage = Stage::Finish;
            sbatch(finish);
            return;
        }
    }
    end({});
}

void SubmissionJob::refuse(ClusterError::Code code, const QString &message)
{
    emit refused(m_args, message);
    end(ClusterError::failure(code, message));
}

void SubmissionJob::end(const ClusterError &error)
{
    setError(error);
    emitResult();
}
