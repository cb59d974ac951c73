// SPDX-License-Identifier: BSD-3-Clause
#include "localcluster.h"

#include "hostfunctionnames.h"
#include "pvmconsole.h"
#include "slurmcontrol.h"
#include "slurmjob.h"
#include "transcript.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <cerrno>
#include <cstdio>
#include <cstring>

#if !defined(_WIN32)
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

ClusterAnswer withInteger(const QString &command, int value)
{
    return { command, QVariant(value) };
}

// The texts travel as one argument that is itself a list, so two queues give one QVariant holding
// two strings, and no texts give one empty list rather than no argument.
ClusterAnswer withTexts(const QString &command, const QStringList &texts)
{
    QVariantList list;
    for (const QString &text : texts)
        list.append(text);
    return { command, QVariant(list) };
}

// Works on the text alone: a relative folder is taken from the current directory, and "." and ".."
// are folded away without looking at the disk, so "/run/a/../b" becomes "/run/b" and symbolic
// links stay as they are.
QString absolutePath(const QString &folder)
{
    return QDir::cleanPath(QDir::current().absoluteFilePath(folder));
}

// `folder` by its own path: absolute, with the symbolic links on the way to
// it resolved as far as they exist.
QString ownPath(const QString &folder)
{
    // Only the parent is resolved and the last name is put back as given, so a folder that is
    // itself a symbolic link keeps its name and folderRefusal() can still see the link. With
    // /var/run linked to /run, "/var/run/x" becomes "/run/x". When the parent does not exist,
    // canonicalFilePath() is empty and the cleaned path is used instead.
    const QFileInfo given(absolutePath(folder));
    const QString parent = QFileInfo(given.path()).canonicalFilePath();
    return parent.isEmpty() ? given.filePath() : QDir(parent).filePath(given.fileName());
}

} // namespace

QString LocalCluster::defaultFolder()
{
    // A variable that is set but empty counts as not set.
    const QString folder = qEnvironmentVariable("QELSIM_CLUSTER_DIR");
    return folder.isEmpty() ? QStringLiteral("/run/qelsim-cluster") : folder;
}

// The result is a message to show, and an empty one lets the caller go on. It is worked out anew
// at each call that needs the folder, because owners, modes and links can change while the host
// runs. An empty result does not mean that the cluster exists: callers still have to look for the
// host file or the Slurm configuration.
QString LocalCluster::folderRefusal(const QString &folder)
{
    // The same rules as scripts/cluster's: the parent resolved, every folder
    // above it root's or ours and changeable by nobody else (unless sticky),
    // the folder itself ours, a real folder, closed to others, with the
    // marker that the script wrote into it.
    const QString path = ownPath(folder);
    const QString parent = QFileInfo(path).path();
    if (!QFileInfo::exists(parent))
        return QString();
    const auto refused = [&path](const QString &why) {
        // Both texts go into a single arg() call, which fills the markers in one pass; with
        // chained calls a path containing "%2" would itself be filled in.
        return QStringLiteral("refusing the cluster folder %1: %2; nothing of it was used. "
                              "scripts/cluster start (as root) makes a folder of its own; "
                              "choose another one with QELSIM_CLUSTER_DIR")
                .arg(path, why);
    };
    // What is checked must be what is used: a symbolic link on the way
    // could lead elsewhere once the check is done.
    if (path != absolutePath(folder))
        return refused(QStringLiteral("the way to it leads through a symbolic link; name it by "
                                      "its own path"));
#if defined(_WIN32)
    // PVM and Slurm run on Unix only: a Windows build finds no cluster in any
    // folder, so there is nothing of one to trust or refuse.
    return QString();
#else
    struct stat status;
    QString above = QStringLiteral("/");
    // Each pass checks `above` and then extends it by one part, so the empty part added at the end
    // gives the parent itself its pass. For the parent /run/user the passes check "/", "/run" and
    // "/run/user".
    QStringList parts = parent.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    parts << QString();
    for (const QString &part : std::as_const(parts)) {
        if (::lstat(QFile::encodeName(above).constData(), &status) != 0)
            return refused(QStringLiteral("cannot read its parent %1").arg(above));
        if (status.st_uid != 0 && status.st_uid != ::geteuid())
            return refused(QStringLiteral("its parent %1 belongs to another user, who could "
                                          "replace it")
                                   .arg(above));
        // In a sticky folder, such as /tmp with mode 1777, others may add entries but not rename
        // or remove ours, so it passes. Without the sticky bit, mode 0777 and also 0775 are
        // refused.
        if ((status.st_mode & (S_IWGRP | S_IWOTH)) && !(status.st_mode & S_ISVTX))
            return refused(QStringLiteral("its parent %1 can be written by others, who could "
                                          "replace it")
                                   .arg(above));
        above = QDir(above).filePath(part);
    }
    const QByteArray name = QFile::encodeName(path);
    if (::lstat(name.constData(), &status) != 0) {
        // errno is copied at once, since later calls may change it. A missing folder only means
        // that no cluster is set up; another error, such as a denied access, is a refusal because
        // nothing could be checked.
        const int error = errno;
        return error == ENOENT ? QString() : refused(QString::fromLocal8Bit(std::strerror(error)));
    }
    if (S_ISLNK(status.st_mode))
        return refused(QStringLiteral("it is a symbolic link"));
    if (!S_ISDIR(status.st_mode))
        return refused(QStringLiteral("it is not a folder"));
    // Stricter than for the parents: a folder of root's is refused here unless the host itself
    // runs as root.
    if (status.st_uid != ::geteuid()) {
        // getpwuid() gives null for a user without an account entry; the message then shows the
        // bare number.
        const struct passwd *owner = ::getpwuid(status.st_uid);
        return refused(QStringLiteral("it belongs to another user, %1")
                               .arg(owner ? QString::fromLocal8Bit(owner->pw_name)
                                          : QString::number(status.st_uid)));
    }
    // Group members may at most read and enter, and others may do nothing: 0700 and 0750 pass this
    // line, 0770 and 0755 do not.
    if (status.st_mode & (S_IWGRP | S_IRWXO))
        return refused(QStringLiteral("others can reach or write it"));
    // Group access that is left after the test above is accepted for root's group or the group
    // munge only. Where no group munge exists, only gid 0 remains; with mode 0700 the group does
    // not matter.
    const struct group *munge = ::getgrnam("munge");
    if ((status.st_mode & S_IRWXG) && status.st_gid != 0
        && (!munge || status.st_gid != munge->gr_gid))
        return refused(QStringLiteral("its group (gid %1) can reach it").arg(status.st_gid));
    // The marker has to name this very path, so one copied from another cluster folder does not
    // match. Its type and owner are tested before it is opened, and lstat() makes a symbolic link
    // fail as no regular file. Trimming allows for a line end after the path.
    const QString markerPath = QDir(path).filePath(QStringLiteral(".qelsim-cluster"));
    QFile marker(markerPath);
    if (::lstat(QFile::encodeName(markerPath).constData(), &status) != 0 || !S_ISREG(status.st_mode)
        || status.st_uid != ::geteuid() || !marker.open(QIODevice::ReadOnly)
        || marker.read(4096).trimmed() != "qelsim-cluster " + QFile::encodeName(path))
        return refused(QStringLiteral("it carries no marker of scripts/cluster, which did not "
                                      "make it"));
    return QString();
#endif
}

QString LocalCluster::placeholderJobCommand()
{
    // The variables and $(hostname -s) stay as text here; the job's own shell fills them in when
    // the job runs, so they name the job's node and not the host's machine.
    return QStringLiteral(
            "echo \"qelsim job $SLURM_JOB_ID ($SLURM_JOB_NAME) on $(hostname -s), partition "
            "$SLURM_JOB_PARTITION\"; scontrol show job \"$SLURM_JOB_ID\"");
}

// m_folder is declared before m_pvm and m_slurm and therefore is set when both are built from it.
// The folder is not checked here but at each use.
LocalCluster::LocalCluster(Transcript &transcript, const QString &folder, const QString &jobCommand,
                           QObject *parent)
    : ClusterBackEnd(parent),
      m_transcript(transcript),
      // The folder as scripts/cluster names it in the engines' configuration.
      m_folder(ownPath(folder)),
      m_jobCommand(jobCommand),
      m_pvm(std::make_unique<PvmConsole>(m_folder)),
      m_slurm(std::make_unique<SlurmControl>(
              m_folder, transcript,
              [this](const QString &about, const QString &message) { note(about, message); }))
{
}

LocalCluster::~LocalCluster()
{
    // The engines still exist at this point, as members are destroyed only after this body.
    stop();
}

void LocalCluster::stop()
{
    // Submissions under way are seen to their end, while open questions are dropped. The following
    // of jobs is stopped after that, because a JobWatch takes no new ids once it has stopped.
    ClusterBackEnd::stop();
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
    // Saving settings touches nothing in the cluster folder, so it comes before the folder check
    // and works even when the folder is refused. A call without arguments keeps the earlier record
    // and emits nothing.
    if (function == HostFunctionNames::saveCallback) {
        if (!args.isEmpty()) {
            m_record = args.front();
            emit settingsSaved();
        }
    } else if (const QString refusal = folderRefusal(m_folder); !refusal.isEmpty()) {
        note(function, refusal);
        // Only the start is answered when the folder is refused, with 0 for not started; the other
        // requests get just the note.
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
        if (!args.isEmpty())
            controller = args.front().userType() == QMetaType::QString ? args.front().toString()
                                                                       : QString();
        m_slurm->listQueues(function, controller, [this, function](const QStringList &queues) {
            answer(function, withTexts(PluginCommandNames::clusterQueuesData, queues));
        });
    }
}

// Each way through ends in one clusterStarted answer, 1 when the daemon runs and 0 when it does
// not, unless the console command is abandoned first.
void LocalCluster::startConsole(const QString &function)
{
    const QString hostFile = m_pvm->hostFile();
    if (!QFile::exists(hostFile)) {
        note(function,
             QStringLiteral("no PVM host file %1: set the cluster up with scripts/cluster start")
                     .arg(hostFile));
        answerLater(function, withInteger(PluginCommandNames::clusterStarted, 0));
        return;
    }
    // This test must come before start(), which removes the socket file: with a live daemon that
    // would take away the file by which isRunning() finds it.
    if (m_pvm->isRunning()) {
        answerLater(function, withInteger(PluginCommandNames::clusterStarted, 1));
        return;
    }
    // On several machines the master belongs on node1, in its namespaces: a
    // console here would start it on this machine and reach for the nodes
    // with rsh. scripts/cluster starts it where it belongs.
    if (QFile::exists(m_folder + QStringLiteral("/net/machines"))) {
        note(function,
             QStringLiteral("the PVM master of the cluster of several machines in %1 does not "
                            "run: start it again with scripts/cluster start")
                     .arg(m_folder));
        answerLater(function, withInteger(PluginCommandNames::clusterStarted, 0));
        return;
    }
    m_pvm->start([this, function](bool running, const QString &message) {
        if (!running)
            note(function, QStringLiteral("the PVM daemon did not start: %1").arg(message));
        answer(function, withInteger(PluginCommandNames::clusterStarted, running ? 1 : 0));
    });
}

void LocalCluster::requestHostData(const QString &function)
{
    // The console starts a daemon when none runs, so a mere question for the hosts must not reach
    // it then.
    if (!m_pvm->isRunning()) {
        note(function, QStringLiteral("no PVM daemon runs in %1: no answer").arg(m_pvm->folder()));
        return;
    }
    m_pvm->listHosts([this, function](const QStringList &hosts, const QString &message) {
        // The list is also empty when the console failed or printed no host table, so it is taken
        // as a failure and not as a cluster without hosts.
        if (hosts.isEmpty()) {
            note(function,
                 QStringLiteral("the PVM console listed no hosts: no answer (%1)").arg(message));
            return;
        }
        answer(function, withTexts(PluginCommandNames::clusterHostData, hosts));
    });
}

void LocalCluster::haltCluster(const QString &function)
{
    // A cluster that does not run counts as stopped and is answered with 1; opening the console
    // would first start a daemon just to halt it.
    if (!m_pvm->isRunning()) {
        note(function,
             QStringLiteral("no PVM daemon runs in %1: nothing to halt").arg(m_pvm->folder()));
        answerLater(function, withInteger(PluginCommandNames::clusterStopped, 1));
        return;
    }
    m_pvm->halt([this, function](bool halted, const QString &message) {
        if (!halted)
            note(function, QStringLiteral("the PVM daemon still runs after halt: %1").arg(message));
        answer(function, withInteger(PluginCommandNames::clusterStopped, halted ? 1 : 0));
    });
}

// An empty result means that the job was handed to m_slurm, not that Slurm accepted it. The folder
// is checked before the configuration in it is looked for.
QString LocalCluster::submit()
{
    if (isStopped())
        return QStringLiteral("the host is ending");
    if (!m_record)
        return QStringLiteral("nothing to submit: the plug-in has saved no settings yet");
    // Ownership is shared with m_slurm, so the job can outlive this call.
    auto job = std::make_shared<SlurmJob>();
    QString error;
    // A record that cannot be turned into a list reaches read() as an empty list.
    if (!job->read(m_record->toList(), &error))
        return QStringLiteral("no submission: %1").arg(error);
    if (const QString refusal = folderRefusal(m_folder); !refusal.isEmpty())
        return QStringLiteral("no submission: %1").arg(refusal);
    if (!QFile::exists(m_slurm->conf()))
        return QStringLiteral("no submission: no Slurm configuration %1 (scripts/cluster start "
                              "sets it up)")
                .arg(m_slurm->conf());
    m_slurm->submit(job, m_jobCommand);
    return QString();
}

void LocalCluster::answerLater(const QString &function, const ClusterAnswer &reply)
{
    // The zero timer fires from the event loop, after called() has returned, so the plug-in does
    // not get its answer inside its own call, just as with answers that wait for an engine. With
    // `this` as context, the answer is dropped when the cluster is destroyed first.
    QTimer::singleShot(0, this, [this, function, reply] { answer(function, reply); });
}

void LocalCluster::note(const QString &about, const QString &message)
{
    m_transcript.cluster(about, message);
    // The texts are passed as arguments and not as the format, so a percent sign in an engine's
    // message is printed as it is.
    std::fprintf(stderr, "qelsimhost: %s: %s\n", qPrintable(about), qPrintable(message));
}
