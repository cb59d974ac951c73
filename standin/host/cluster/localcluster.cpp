// SPDX-License-Identifier: BSD-3-Clause
#include "localcluster.h"

#include "hostfunctionnames.h"
#include "pvmconsole.h"
#include "queuelistjob.h"
#include "slurmcontrol.h"
#include "slurmjob.h"
#include "submissionjob.h"

#include <QFile>
#include <QTimer>

namespace {

// Turns the plug-in's calls into work for PVM and Slurm and sends back what came of it. called()
// keeps saved settings in m_record, checks the folder for the other requests and passes them on;
// these either answer through answerLater() or start a job whose result arrives in consoleEnded(),
// hostsListed() or queuesListed(). submit() builds a Slurm job from m_record, so settings must
// have been saved first. What goes wrong with a request is noted through m_report, while submit()
// returns its errors to the caller.
ClusterAnswer withInteger(const QString &command, int value)
{
    return { command, QVariant(value) };
}

ClusterAnswer withTexts(const QString &command, const QStringList &texts)
{
    // Built as a QVariantList of strings, since a QStringList put into a QVariant would reach the
    // receiver as another type. No texts give an empty list, not an invalid value.
    QVariantList list;
    for (const QString &text : texts)
        list.append(text);
    return { command, QVariant(list) };
}

} // namespace

QString LocalCluster::defaultFolder()
{
    const QString folder = qEnvironmentVariable("QELSIM_CLUSTER_DIR");
    // A variable that is set but empty counts as unset.
    return folder.isEmpty() ? QStringLiteral("/run/qelsim-cluster") : folder;
}

QString LocalCluster::placeholderJobCommand()
{
    // Nothing is filled in here: $SLURM_JOB_ID, $(hostname -s) and the rest get their values in
    // the shell that runs the job.
    return QStringLiteral(
            "echo \"qelsim job $SLURM_JOB_ID ($SLURM_JOB_NAME) on $(hostname -s), partition "
            "$SLURM_JOB_PARTITION\"; scontrol show job \"$SLURM_JOB_ID\"");
}

// The folder's callback writes to m_report, and m_pvm and m_slurm are handed m_folder. Members are
// built in the order the class declares them, so that order must keep m_report first and the two
// engines last.
LocalCluster::LocalCluster(Transcript &transcript, const QString &folder, const QString &jobCommand,
                           QObject *parent)
    : ClusterBackEnd(parent),
      m_report(transcript),
      m_folder(folder,
               [this](const QString &about, const QString &message) {
                   m_report.note(about, message);
               }),
      m_jobCommand(jobCommand),
      m_pvm(std::make_unique<PvmConsole>(m_folder)),
      m_slurm(std::make_unique<SlurmControl>(m_folder, m_report))
{
}

LocalCluster::~LocalCluster()
{
    // Done while m_report, m_folder and both engines still exist, as submissions that are waited
    // for may still use them.
    stop();
}

void LocalCluster::stop()
{
    ClusterBackEnd::stop();
    // Questions are dropped, but submissions are waited for, so that an sbatch under way can still
    // tell what it did. Following jobs stops last, because a JobWatch takes up no job after its
    // stop().
    m_pvm->abandon();
    m_slurm->abandonQuestions();
    m_slurm->settleSubmissions();
    m_slurm->stopFollowingJobs();
}

bool LocalCluster::isBusy() const
{
    return m_pvm->isBusy() || m_slurm->isBusy();
}

void LocalCluster::called(const QString &function, const QVariantList &args)
{
    if (isStopped())
        return;
    // Handled ahead of the folder check, so settings are kept even when the folder cannot be used.
    // A call without arguments leaves the earlier record in place.
    if (function == HostFunctionNames::saveCallback) {
        if (!args.isEmpty()) {
            m_record = args.front();
            emit settingsSaved();
        }
    } else if (const ClusterError refused = m_folder.check(); refused.isError()) {
        // A lost folder's one event is written.
        if (!m_folder.isLost())
            m_report.note(function, refused.text);
        // With the folder refused, a start is answered with 0; the other requests get no answer.
        if (function == HostFunctionNames::startConsole)
            answerLater(function, withInteger(PluginCommandNames::clusterStarted, 0));
    } else if (function == HostFunctionNames::startConsole) {
        startConsole(function);
    } else if (function == HostFunctionNames::requestHostData) {
        requestHostData(function);
    } else if (function == HostFunctionNames::haltCluster) {
        haltCluster(function);
    } else if (function == HostFunctionNames::requestQueueData) {
        // The controller to ask, when the plug-in names one: its text (none
        // when it is no text).
        std::optional<QString> controller;
        // Three cases: no argument leaves the controller unset, "abc" is passed on as it is, and a
        // number such as 5 becomes an empty text, where toString() alone would make it "5".
        if (!args.isEmpty())
            controller = args.front().userType() == QMetaType::QString ? args.front().toString()
                                                                       : QString();
        QueueListJob *job = m_slurm->listQueues(controller);
        connect(job, &ClusterJob::result, this,
                [this, function, job] { queuesListed(function, job); });
        job->start();
    }
}

void LocalCluster::queuesListed(const QString &function, const QueueListJob *job)
{
    if (job->error() != ClusterError::None) {
        m_report.failed(function, job);
        // No answer is sent, so that a failed question is not taken for a cluster without queues.
        return;
    }
    answer(function, withTexts(PluginCommandNames::clusterQueuesData, job->queues()));
}

void LocalCluster::startConsole(const QString &function)
{
    const QString hostFile = m_pvm->hostFile();
    if (!QFile::exists(hostFile)) {
        m_report.note(
                function,
                QStringLiteral("no PVM host file %1: set the cluster up with scripts/cluster start")
                        .arg(hostFile));
        answerLater(function, withInteger(PluginCommandNames::clusterStarted, 0));
        return;
    }
    // Comes before the check for several machines, so that a cluster of that kind whose master
    // already runs is answered with 1.
    if (m_pvm->isRunning()) {
        answerLater(function, withInteger(PluginCommandNames::clusterStarted, 1));
        return;
    }
    // On several machines the master belongs on node1, in its namespaces: a
    // console here would start it on this machine and reach for the nodes
    // with rsh. scripts/cluster starts it where it belongs.
    if (QFile::exists(m_folder.path() + QStringLiteral("/net/machines"))) {
        m_report.note(
                function,
                QStringLiteral("the PVM master of the cluster of several machines in %1 does not "
                               "run: start it again with scripts/cluster start")
                        .arg(m_folder.path()));
        answerLater(function, withInteger(PluginCommandNames::clusterStarted, 0));
        return;
    }
    PvmJob *job = m_pvm->start();
    connect(job, &ClusterJob::result, this, [this, function, job] {
        consoleEnded(function, PluginCommandNames::clusterStarted, job);
    });
}

// Shared by start and halt, which differ only in answerCommand: the value is 1 for a job without
// error, else 0.
void LocalCluster::consoleEnded(const QString &function, const QString &answerCommand,
                                const PvmJob *job)
{
    // A folder lost on the way gives no answer.
    if (job->error() == ClusterError::FolderUnusable)
        return;
    m_report.failed(function, job);
    answer(function, withInteger(answerCommand, job->error() == ClusterError::None ? 1 : 0));
}

void LocalCluster::requestHostData(const QString &function)
{
    // A PVM console starts a master where none runs, so hosts are asked for only when a daemon is
    // there already.
    if (!m_pvm->isRunning()) {
        m_report.note(function,
                      QStringLiteral("no PVM daemon runs in %1: no answer").arg(m_pvm->folder()));
        return;
    }
    PvmJob *job = m_pvm->listHosts();
    connect(job, &ClusterJob::result, this, [this, function, job] { hostsListed(function, job); });
}

void LocalCluster::hostsListed(const QString &function, const PvmJob *job)
{
    if (job->error() != ClusterError::None) {
        m_report.failed(function, job);
        return;
    }
    answer(function, withTexts(PluginCommandNames::clusterHostData, job->hosts()));
}

void LocalCluster::haltCluster(const QString &function)
{
    if (!m_pvm->isRunning()) {
        m_report.note(
                function,
                QStringLiteral("no PVM daemon runs in %1: nothing to halt").arg(m_pvm->folder()));
        // Answered with 1, as the cluster is already in the state that was asked for.
        answerLater(function, withInteger(PluginCommandNames::clusterStopped, 1));
        return;
    }
    PvmJob *job = m_pvm->halt();
    connect(job, &ClusterJob::result, this, [this, function, job] {
        consoleEnded(function, PluginCommandNames::clusterStopped, job);
    });
}

// Checks one condition after another and returns at the first that fails, before anything is
// started. A return without error means only that the job was handed to m_slurm, not that sbatch
// took it.
ClusterError LocalCluster::submit()
{
    const auto impossible = [](const QString &text) {
        return ClusterError::failure(ClusterError::NotPossible, text);
    };
    if (isStopped())
        return impossible(QStringLiteral("the host is ending"));
    if (!m_record)
        return impossible(
                QStringLiteral("nothing to submit: the plug-in has saved no settings yet"));
    SlurmJob job;
    // A saved value that is no list becomes an empty one in toList(), and job.read() judges that.
    const ClusterError settings = job.read(m_record->toList());
    if (settings.isError())
        return impossible(QStringLiteral("no submission: %1").arg(settings.text));
    if (const ClusterError refused = m_folder.check(); refused.isError())
        return ClusterError::failure(refused.code,
                                     QStringLiteral("no submission: %1").arg(refused.text));
    if (!QFile::exists(m_slurm->conf()))
        return impossible(QStringLiteral("no submission: no Slurm configuration %1 "
                                         "(scripts/cluster start sets it up)")
                                  .arg(m_slurm->conf()));
    m_slurm->submit(job, m_jobCommand);
    return {};
}

void LocalCluster::answerLater(const QString &function, const ClusterAnswer &reply)
{
    // Sent from the event loop, so the answer does not arrive while the plug-in is still inside
    // its own call. If this object is destroyed first, the answer is dropped.
    QTimer::singleShot(0, this, [this, function, reply] { answer(function, reply); });
}
