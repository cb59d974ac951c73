// SPDX-License-Identifier: BSD-3-Clause
#include "localcluster.h"

#include "enginecommand.h"
#include "hostfunctionnames.h"
#include "jobwatch.h"
#include "jsonvalues.h"
#include "ryxhost.h"
#include "slurmjob.h"
#include "transcript.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#if !defined(_WIN32)
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// The user whose jobs are this host's: on Windows, where no local cluster
// runs, nobody's.
uint currentUser()
{
#if defined(_WIN32)
    return uint(-1);
#else
    return uint(::getuid());
#endif
}

// Subject of the notes about submissions. These do not come from a plug-in call, so there is no
// function name to file them under.
const QString submitAbout = QStringLiteral("submit");

const QString pvmConsole = QStringLiteral("pvm");
const QString pvmRoot = QStringLiteral("/usr/lib/pvm3");

// Each engine command's own time limit. A stale PVM socket file makes the
// console wait 16 s before it gives up, which the start removes first.
constexpr int consoleLimitMs = 20000;
// Holds for each scontrol, sinfo and squeue by itself: a queue request runs scontrol and then
// sinfo, so it may take up to 30 s in all.
constexpr int slurmLimitMs = 15000;
// Running out of this limit does not count as a refusal: the controller may have the job by then,
// so sbatch() goes on to ask it.
constexpr int sbatchLimitMs = 30000;
// How often the controller is asked whether it holds a job whose sbatch gave
// no clear answer, each time under slurmLimitMs.
constexpr int lookupAttempts = 4;

// For the commands that report a state: 1 for started or stopped, 0 for not.
ClusterAnswer withInteger(const QString &command, int value)
{
    return { command, ryxhost::makeInteger(value) };
}

ClusterAnswer withTexts(const QString &command, const QStringList &texts)
{
    QJsonArray array;
    for (const QString &text : texts)
        array.append(text);
    RYXValue list;
    QString error;
    JsonValues::toRyx(QCborValue::fromJsonValue(array), QStringLiteral("answer"), &list, &error);
    return { command, list };
}

// The host names of the console's "conf" table.
QStringList consoleHosts(const QString &output)
{
    QStringList hosts;
    // Set between the heading of the table and the next prompt, so that what the console prints
    // before and after the table is not taken for hosts.
    bool inTable = false;
    for (const QString &line : output.split(QLatin1Char('\n'))) {
        const QStringList columns = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (columns.isEmpty())
            continue;
        if (columns.first().startsWith(QLatin1String("pvm>"))) {
            inTable = false;
            continue;
        }
        // The heading is known by two of its column titles, wherever they stand in the line, and
        // is not itself a host.
        if (columns.contains(QLatin1String("HOST")) && columns.contains(QLatin1String("DTID"))) {
            inTable = true;
            continue;
        }
        // A row needs a second column to count: "node1 40000 LINUX64" gives node1, a lone word
        // gives nothing.
        if (inTable && columns.size() >= 2)
            hosts << columns.first();
    }
    return hosts;
}

// Trimmed lines in their order, blank ones dropped, so the newline at the end of a command's
// output does not become an empty queue name.
QStringList lines(const QString &output)
{
    QStringList result;
    for (const QString &line : output.split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty())
            result << line.trimmed();
    }
    return result;
}

// Works on the text of the path alone: a relative folder is taken from the working directory, and
// "." and ".." are removed without looking at symbolic links. folderRefusal() compares this form
// with ownPath() to find links on the way.
QString absolutePath(const QString &folder)
{
    return QDir::cleanPath(QDir::current().absoluteFilePath(folder));
}

// `folder` by its own path: absolute, with the symbolic links on the way to
// it resolved as far as they exist.
QString ownPath(const QString &folder)
{
    const QFileInfo given(absolutePath(folder));
    // Only the parent is resolved, not the last name: a folder that is itself a symbolic link
    // keeps its name here, so folderRefusal() can still see the link. With /var/run linked to
    // /run, /var/run/x becomes /run/x. A parent that does not exist resolves to an empty string,
    // and the path then stays as given.
    const QString parent = QFileInfo(given.path()).canonicalFilePath();
    return parent.isEmpty() ? given.filePath() : QDir(parent).filePath(given.fileName());
}

} // namespace

// A variable that is set but empty counts as unset. The folder is not checked here; called() and
// submit() check it before they use it.
QString LocalCluster::defaultFolder()
{
    const QString folder = qEnvironmentVariable("QELSIM_CLUSTER_DIR");
    return folder.isEmpty() ? QStringLiteral("/run/qelsim-cluster") : folder;
}

// Returns the reason not to use the folder, as a whole message, or an empty string. Empty also
// stands for a folder that does not exist, so callers still have to look for the files they need.
// The check is repeated for each call and each submission, because the folder may change while the
// host runs.
QString LocalCluster::folderRefusal(const QString &folder)
{
    // The same rules as scripts/cluster's: the parent resolved, every folder
    // above it root's or ours and changeable by nobody else (unless sticky),
    // the folder itself ours, a real folder, closed to others, with the
    // marker that the script wrote into it.
    const QString path = ownPath(folder);
    const QString parent = QFileInfo(path).path();
    // Without a parent there is no folder either: no refusal, and the callers report the missing
    // file in their own words.
    if (!QFileInfo::exists(parent))
        return QString();
    const auto refused = [&path](const QString &why) {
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
    QStringList parts = parent.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // The loop checks a folder before it appends the next part, so one more, empty part is needed
    // for the last folder to get its turn. For /run/x the parts are "run" and "", and the folders
    // checked are / and then /run; without the empty part /run would be left out.
    parts << QString();
    // From the root down, because the owner and mode of a folder mean little while someone else
    // could replace it through a folder above.
    for (const QString &part : std::as_const(parts)) {
        if (::lstat(QFile::encodeName(above).constData(), &status) != 0)
            return refused(QStringLiteral("cannot read its parent %1").arg(above));
        if (status.st_uid != 0 && status.st_uid != ::geteuid())
            return refused(QStringLiteral("its parent %1 belongs to another user, who could "
                                          "replace it")
                                   .arg(above));
        // In a sticky folder others may add entries but not rename or remove ours. So mode 1777,
        // as /tmp has it, passes, while 0775 is refused even if the group has no other members.
        if ((status.st_mode & (S_IWGRP | S_IWOTH)) && !(status.st_mode & S_ISVTX))
            return refused(QStringLiteral("its parent %1 can be written by others, who could "
                                          "replace it")
                                   .arg(above));
        above = QDir(above).filePath(part);
    }
    const QByteArray name = QFile::encodeName(path);
    if (::lstat(name.constData(), &status) != 0) {
        // Kept at once, since the calls that build the message may change errno. ENOENT is the
        // ordinary case of a cluster that has not been set up, and no refusal.
        const int error = errno;
        return error == ENOENT ? QString() : refused(QString::fromLocal8Bit(std::strerror(error)));
    }
    // lstat() describes the link and not its target. The test for a folder below would turn a link
    // down too; this one comes first to name the reason.
    if (S_ISLNK(status.st_mode))
        return refused(QStringLiteral("it is a symbolic link"));
    if (!S_ISDIR(status.st_mode))
        return refused(QStringLiteral("it is not a folder"));
    if (status.st_uid != ::geteuid()) {
        // The user id may have no entry in the user database; the message then shows the number.
        const struct passwd *owner = ::getpwuid(status.st_uid);
        return refused(QStringLiteral("it belongs to another user, %1")
                               .arg(owner ? QString::fromLocal8Bit(owner->pw_name)
                                          : QString::number(status.st_uid)));
    }
    // Others may have no access at all, and the group may not write: 0755 is refused here, 0700
    // passes, and 0750 passes on to the test of the group below.
    if (status.st_mode & (S_IWGRP | S_IRWXO))
        return refused(QStringLiteral("others can reach or write it"));
    // What the group can still have here is reading and entering. That is accepted for group 0 and
    // for the group named munge; on a machine without such a group only 0 is left.
    const struct group *munge = ::getgrnam("munge");
    if ((status.st_mode & S_IRWXG) && status.st_gid != 0
        && (!munge || status.st_gid != munge->gr_gid))
        return refused(QStringLiteral("its group (gid %1) can reach it").arg(status.st_gid));
    const QString markerPath = QDir(path).filePath(QStringLiteral(".qelsim-cluster"));
    QFile marker(markerPath);
    // The order counts: status is read only after lstat() has filled it, and the file is opened
    // only once it is known to be a regular file of ours. The marker has to name this very path,
    // so one that came along with a folder copied or moved from elsewhere does not match.
    if (::lstat(QFile::encodeName(markerPath).constData(), &status) != 0 || !S_ISREG(status.st_mode)
        || status.st_uid != ::geteuid() || !marker.open(QIODevice::ReadOnly)
        || marker.read(4096).trimmed() != "qelsim-cluster " + QFile::encodeName(path))
        return refused(QStringLiteral("it carries no marker of scripts/cluster, which did not "
                                      "make it"));
    return QString();
#endif
}

// The variables and $(hostname -s) are left for the shell that runs the job: Slurm sets them
// there, and the host name is that of the node and not of this machine.
QString LocalCluster::placeholderJobCommand()
{
    return QStringLiteral(
            "echo \"qelsim job $SLURM_JOB_ID ($SLURM_JOB_NAME) on $(hostname -s), partition "
            "$SLURM_JOB_PARTITION\"; scontrol show job \"$SLURM_JOB_ID\"");
}

// The initializer of m_jobWatch calls slurmConf(), which reads m_folder. Members are initialized
// in the order of their declaration, so m_folder has to stay declared before m_jobWatch.
LocalCluster::LocalCluster(Transcript &transcript, const QString &folder, const QString &jobCommand,
                           QObject *parent)
    : ClusterBackEnd(parent),
      m_transcript(transcript),
      // The folder as scripts/cluster names it in the engines' configuration.
      m_folder(ownPath(folder)),
      m_jobCommand(jobCommand),
      m_jobWatch(new JobWatch(transcript, slurmEnvironment(slurmConf()), currentUser(), this))
{
}

LocalCluster::~LocalCluster()
{
    // The callbacks of commands still under way hold `this`, so they are dealt with before the
    // members go. After an earlier stop() the lists are normally empty and little is left to do.
    stop();
}

void LocalCluster::stop()
{
    // Comes first, so that the isStopped() tests in run() keep new questions from starting and
    // late results from being passed on while the lists are emptied.
    ClusterBackEnd::stop();
    // Copied and cleared before the loop, so that nothing abandon() sets off can change the list
    // being walked.
    const QList<QPointer<EngineCommand>> running = m_running;
    m_running.clear();
    for (const QPointer<EngineCommand> &command : running) {
        if (command)
            command->abandon();
    }
    // A submission is seen through, each command within its own time limit:
    // its events are written, and what it starts next (the job after it, a
    // question to the controller) is waited for in turn.
    while (!m_accounted.isEmpty()) {
        // Taken one at a time, not iterated, because settling a command may append the next one:
        // runAccounted() does not test isStopped(). The chain does end, as findSubmitted() asks a
        // limited number of times.
        const QPointer<EngineCommand> command = m_accounted.takeFirst();
        if (command)
            command->settle();
    }
    // Last, because a submission settled above may still be accepted and then calls follow() on
    // the watch.
    m_jobWatch->stop();
}

// Looks at the pointers and not at the length of the lists: a QPointer turns null when its command
// is deleted, but the null entries stay until the next command of that kind starts.
bool LocalCluster::isBusy() const
{
    for (const auto *list : { &m_running, &m_accounted }) {
        for (const QPointer<EngineCommand> &command : *list) {
            if (command)
                return true;
        }
    }
    return false;
}

// Sends each call of the plug-in to its handler; a function not named here is passed over without
// a note. Saving comes before the check of the folder because it only keeps a value and needs no
// cluster.
void LocalCluster::called(const QString &function, const std::vector<RYXValue> &args)
{
    if (isStopped())
        return;
    if (function == HostFunctionNames::saveCallback) {
        if (!args.empty()) {
            // Kept as it came, replacing the one before. It is read and checked in submit(), so a
            // record with errors is reported there and not here.
            m_record = args.front();
            emit settingsSaved();
        }
    } else if (const QString refusal = folderRefusal(m_folder); !refusal.isEmpty()) {
        // Every refused call leaves a note, but only the start of the console is also answered,
        // with 0.
        note(function, refusal);
        if (function == HostFunctionNames::startConsole)
            answerLater(function, withInteger(PluginCommandNames::clusterStarted, 0));
    } else if (function == HostFunctionNames::startConsole) {
        startConsole(function);
    } else if (function == HostFunctionNames::requestHostData) {
        requestHostData(function);
    } else if (function == HostFunctionNames::haltCluster) {
        haltCluster(function);
    } else if (function == HostFunctionNames::requestQueueData) {
        requestQueueData(function, args);
    }
}

// Each way through ends in one clusterStarted answer, 1 or 0. Those known at once go through
// answerLater(); the one that needs the console comes from its callback.
void LocalCluster::startConsole(const QString &function)
{
    const QString hostFile = pvmFolder() + QStringLiteral("/hosts");
    if (!QFile::exists(hostFile)) {
        note(function,
             QStringLiteral("no PVM host file %1: set the cluster up with scripts/cluster start")
                     .arg(hostFile));
        answerLater(function, withInteger(PluginCommandNames::clusterStarted, 0));
        return;
    }
    // A daemon that already runs is a success, and has to be found before the socket file is
    // removed below: that file is how pvmRunning() finds it.
    if (pvmRunning()) {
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
    // A socket file left by a daemon that is gone makes the console wait.
    QFile::remove(pvmSocketFile());
    // The console starts the daemon with the machines of the host file, and "quit" leaves the
    // console while the daemon runs on. Success is therefore read from pvmRunning() and not from
    // how the console ended.
    run(pvmConsole, { hostFile }, pvmEnvironment(), "quit\n", consoleLimitMs,
        [this, function](const EngineResult &result) {
            const bool running = pvmRunning();
            if (!running)
                note(function,
                     QStringLiteral("the PVM daemon did not start: %1").arg(result.message()));
            answer(function, withInteger(PluginCommandNames::clusterStarted, running ? 1 : 0));
        });
}

void LocalCluster::requestHostData(const QString &function)
{
    // Asked first because a PVM console that finds no daemon starts one, and a mere question
    // should not do that.
    if (!pvmRunning()) {
        note(function, QStringLiteral("no PVM daemon runs in %1: no answer").arg(pvmFolder()));
        return;
    }
    run(pvmConsole, {}, pvmEnvironment(), "conf\nquit\n", consoleLimitMs,
        [this, function](const EngineResult &result) {
            const QStringList hosts = consoleHosts(result.output);
            // The table decides, not the console's exit: with any host listed the answer goes out,
            // with none the plug-in gets no answer, only the transcript a note.
            if (hosts.isEmpty()) {
                note(function,
                     QStringLiteral("the PVM console listed no hosts: no answer (%1)")
                             .arg(result.message()));
                return;
            }
            answer(function, withTexts(PluginCommandNames::clusterHostData, hosts));
        });
}

void LocalCluster::haltCluster(const QString &function)
{
    // Here too the console would start a daemon, only to halt it. With none running the wanted
    // state is already reached, so the answer is 1.
    if (!pvmRunning()) {
        note(function,
             QStringLiteral("no PVM daemon runs in %1: nothing to halt").arg(pvmFolder()));
        answerLater(function, withInteger(PluginCommandNames::clusterStopped, 1));
        return;
    }
    // The daemon ends the console with itself, so the console's own exit
    // says nothing; whether the daemon is gone does.
    run(pvmConsole, {}, pvmEnvironment(), "halt\n", consoleLimitMs,
        [this, function](const EngineResult &result) {
            const bool halted = !pvmRunning();
            if (!halted)
                note(function,
                     QStringLiteral("the PVM daemon still runs after halt: %1")
                             .arg(result.message()));
            answer(function, withInteger(PluginCommandNames::clusterStopped, halted ? 1 : 0));
        });
}

// Asks in two steps, scontrol ping and then sinfo, the second started from the callback of the
// first. A failure at either step leaves a note and no answer. The optional first argument names
// another controller as "host" or "host:port".
void LocalCluster::requestQueueData(const QString &function, const std::vector<RYXValue> &args)
{
    QString conf = slurmConf();
    // Needed even when the call names another controller, since clientConf() builds its file from
    // this one.
    if (!QFile::exists(conf)) {
        note(function,
             QStringLiteral("no Slurm configuration %1: set the cluster up with scripts/cluster "
                            "start; no answer")
                     .arg(conf));
        return;
    }
    QString controller = QStringLiteral("the local controller");
    if (!args.empty()) {
        std::string bytes;
        ryxhost::toBytes(args.front(), &bytes);
        const QString hostPort = QString::fromStdString(bytes);
        QString error;
        conf = clientConf(hostPort, &error);
        if (conf.isEmpty()) {
            note(function, QStringLiteral("%1; no answer").arg(error));
            return;
        }
        controller = QStringLiteral("the controller %1").arg(JsonValues::quoted(hostPort));
    }
    // Passed on to the inner callback, so that sinfo asks the same controller that answered the
    // ping.
    const QProcessEnvironment environment = slurmEnvironment(conf);
    run(QStringLiteral("scontrol"), { QStringLiteral("ping") }, environment, {}, slurmLimitMs,
        [this, function, environment, controller](const EngineResult &ping) {
            // The ping prints a line such as "Slurmctld(primary) at node1 is UP" for each
            // controller; with a backup configured, one of them being up is enough.
            if (!ping.ok || !ping.output.contains(QLatin1String(" is UP"))) {
                note(function,
                     QStringLiteral("%1 does not answer: no answer (%2)")
                             .arg(controller, ping.message()));
                return;
            }
            // -h leaves out the heading, and %R gives the bare partition name, where %P would mark
            // the default partition with an asterisk.
            run(QStringLiteral("sinfo"),
                { QStringLiteral("-h"), QStringLiteral("-o"), QStringLiteral("%R") }, environment,
                {}, slurmLimitMs, [this, function, controller](const EngineResult &sinfo) {
                    if (!sinfo.ok) {
                        note(function,
                             QStringLiteral("sinfo failed for %1: no answer (%2)")
                                     .arg(controller, sinfo.message()));
                        return;
                    }
                    answer(function,
                           withTexts(PluginCommandNames::clusterQueuesData, lines(sinfo.output)));
                });
        });
}

// Returns the reason when nothing was sent, else an empty string. Empty means under way, not
// accepted: sbatch has not answered yet, and what happens later shows in the transcript, as a
// submission, a failure or a note.
QString LocalCluster::submit()
{
    if (isStopped())
        return QStringLiteral("the host is ending");
    if (!m_record)
        return QStringLiteral("nothing to submit: the plug-in has saved no settings yet");
    // Shared because the callbacks of squeue and sbatch still need the job after this function has
    // returned.
    auto job = std::make_shared<SlurmJob>();
    QString error;
    if (!job->read(JsonValues::toJson(*m_record).toArray(), &error))
        return QStringLiteral("no submission: %1").arg(error);
    if (const QString refusal = folderRefusal(m_folder); !refusal.isEmpty())
        return QStringLiteral("no submission: %1").arg(refusal);
    if (!QFile::exists(slurmConf()))
        return QStringLiteral("no submission: no Slurm configuration %1 (scripts/cluster start "
                              "sets it up)")
                .arg(slurmConf());
    const QStringList names = job->afterJobNames();
    // Without names to wait for there is no need for squeue, and sbatch starts right away.
    if (names.isEmpty()) {
        submitJob(job, {});
        return QString();
    }
    // sbatch waits for job ids; the dialog names jobs: those of the user who
    // submits, never another user's of the same name.
    ownJobs([this, job, names](const QList<QueuedJob> *jobs, const QString &error) {
        if (!jobs) {
            note(submitAbout, QStringLiteral("squeue failed, no submission: %1").arg(error));
            return;
        }
        QStringList unknown;
        const QStringList ids = SlurmJob::idsNamed(*jobs, names, &unknown);
        // One unknown name is enough to stop the submission; otherwise the job would start without
        // waiting for everything it is meant to follow.
        if (!unknown.isEmpty()) {
            QStringList quoted;
            for (const QString &name : unknown)
                quoted << JsonValues::quoted(name);
            note(submitAbout,
                 QStringLiteral("no submission: the job is to start after %1, but you have no "
                                "job of that name (a job waits only for jobs of the user who "
                                "submits it)")
                         .arg(quoted.join(QLatin1String(", "))));
            return;
        }
        submitJob(job, ids);
    });
    return QString();
}

void LocalCluster::submitJob(const std::shared_ptr<SlurmJob> &job, const QStringList &dependencyIds)
{
    const QString folder = m_folder + QStringLiteral("/jobs");
    QDir().mkpath(folder);
    // The finishing job needs the id of the first one, so it is built in the callback, which runs
    // only if that one was accepted. Its own sbatch gets nullptr: nothing follows it.
    sbatch(job->arguments(dependencyIds, folder, m_jobCommand),
           [this, job, folder](const QString &id) {
               const QStringList finish = job->finishArguments(id, folder);
               if (!finish.isEmpty())
                   sbatch(finish, nullptr);
           });
}

// Ends in accept() or refuse(), either directly or by way of findSubmitted() when the result
// leaves open whether the controller took the job. `then` gets the id on acceptance and may be
// empty.
void LocalCluster::sbatch(const QStringList &args, std::function<void(const QString &id)> then)
{
    // The controller's clock counts whole seconds.
    const qint64 since = QDateTime::currentSecsSinceEpoch() - 1;
    runAccounted(QStringLiteral("sbatch"), args, sbatchLimitMs,
                 [this, args, since, then](const EngineResult &result) {
                     // sbatch can print the id alone or as "1234;cluster"; the part before the
                     // first semicolon is 1234 in both cases.
                     const QString id = result.output.trimmed().section(QLatin1Char(';'), 0, 0);
                     if (result.ok && !id.isEmpty()) {
                         accept(id, args, then);
                         return;
                     }
                     // A command that never ran cannot have reached the controller, so the failure
                     // is final and nobody needs to be asked.
                     if (!result.ran && !result.timedOut) {
                         refuse(args, result.message());
                         return;
                     }
                     // sbatch may have given up while the controller took the
                     // job (it stalls, or answers late): only the controller
                     // knows.
                     Submission submission{ args, since, result.message(), then };
                     // After a timeout the doubt is noted at once. When sbatch ended by itself
                     // without success, the controller is asked first, and the note is written
                     // only if it does not answer.
                     if (result.timedOut) {
                         note(submitAbout, unknownOutcome(submission.failure));
                         submission.saidUnknown = true;
                     }
                     findSubmitted(submission, 1);
                 });
}

QString LocalCluster::unknownOutcome(const QString &failure)
{
    return QStringLiteral("the outcome of the submission is unknown (%1): asking the controller "
                          "whether it holds the job")
            .arg(failure);
}

// Settles a submission with an unclear result by looking for the job in the user's queue. Only a
// squeue that fails uses up an attempt; an empty answer may be asked for once more. That makes
// five questions at most, for instance one empty answer and then four failures, or 75 s at 15 s
// each.
void LocalCluster::findSubmitted(const Submission &submission, int attempt)
{
    ownJobs([this, submission, attempt](const QList<QueuedJob> *jobs, const QString &error) {
        if (!jobs) {
            Submission next = submission;
            // Carried along in the copy, so that the doubt is noted once and not again at each
            // attempt.
            if (!next.saidUnknown) {
                note(submitAbout, unknownOutcome(submission.failure));
                next.saidUnknown = true;
            }
            if (attempt < lookupAttempts) {
                findSubmitted(next, attempt + 1);
                return;
            }
            refuse(submission.args,
                   QStringLiteral("the outcome of the submission stays unknown: the controller "
                                  "did not answer %1 times (%2); no job after it was submitted")
                           .arg(lookupAttempts)
                           .arg(error));
            return;
        }
        // Looked for by job name and time of submission, as sbatch gave no id. The ids accepted so
        // far go along, since an earlier job may have the same name.
        const QString id = SlurmJob::submittedSince(*jobs, SlurmJob::nameOf(submission.args),
                                                    submission.since, m_reported);
        if (id.isEmpty() && submission.saidUnknown && !submission.askedAgain) {
            // A controller that has just come back may answer this question
            // before it has taken the job it was sent while it stalled.
            Submission next = submission;
            // Allows this second question just once. The attempt stays the same, because the
            // controller did answer.
            next.askedAgain = true;
            findSubmitted(next, attempt);
            return;
        }
        // The controller answered and holds no such job, so the message of sbatch stands as the
        // reason.
        if (id.isEmpty()) {
            refuse(submission.args, submission.failure);
            return;
        }
        note(submitAbout,
             QStringLiteral("the outcome is known: the controller holds the job, %1, although "
                            "sbatch said %2")
                     .arg(id, JsonValues::quoted(submission.failure)));
        // From here on as if sbatch had given the id itself, including the job that is to come
        // after it.
        accept(id, submission.args, submission.then);
    });
}

// Calls done with the user's jobs, or with nullptr and the reason. The list lives only as long as
// that call, so a caller has to take what it needs from it before returning. Run as an accounted
// command, because a submission depends on the answer even while the host is stopping.
void LocalCluster::ownJobs(
        std::function<void(const QList<QueuedJob> *jobs, const QString &error)> done)
{
    runAccounted(QStringLiteral("squeue"), SlurmJob::queueArguments(), slurmLimitMs,
                 [done = std::move(done)](const EngineResult &result) {
                     QList<QueuedJob> jobs;
                     QString error = result.message();
                     // The queue is read only if squeue succeeded, so `error` holds the message of
                     // the command or, after a failed reading, that of the reader.
                     const bool read = result.ok
                             && SlurmJob::readQueue(result.outputBytes, currentUser(), &jobs,
                                                    &error);
                     done(read ? &jobs : nullptr, error);
                 });
}

void LocalCluster::accept(const QString &id, const QStringList &args,
                          const std::function<void(const QString &id)> &then)
{
    // Before `then`, which may start the next sbatch: if that one's result is unclear, its search
    // must already know this id.
    m_reported.insert(id);
    m_transcript.submitted(id, args);
    m_jobWatch->follow(id);
    if (then)
        then(id);
}

// Ends the chain: `then` is not called, so no job that was to follow is submitted.
void LocalCluster::refuse(const QStringList &args, const QString &message)
{
    m_transcript.submitFailed(args, message);
    std::fprintf(stderr, "qelsimhost: sbatch: %s\n", qPrintable(message));
}

// For questions whose answer nobody needs once the host stops. isStopped() is tested at the start
// and again when the result arrives, as the host may stop in between. Submissions use
// runAccounted() instead.
void LocalCluster::run(const QString &program, const QStringList &arguments,
                       const QProcessEnvironment &environment, const QByteArray &input, int limitMs,
                       std::function<void(const EngineResult &)> done)
{
    if (isStopped())
        return;
    // Drops the entries whose commands have been deleted, so the list does not grow with every
    // call.
    m_running.removeAll(QPointer<EngineCommand>());
    m_running << EngineCommand::start(this, program, arguments, environment, input, limitMs,
                                      [this, done = std::move(done)](const EngineResult &result) {
                                          if (!isStopped())
                                              done(result);
                                      });
}

// Unlike run() it does not look at isStopped(), neither before the start nor for the result:
// stop() relies on this to see a submission through to its end. Always uses the local Slurm
// configuration.
void LocalCluster::runAccounted(const QString &program, const QStringList &arguments, int limitMs,
                                std::function<void(const EngineResult &)> done)
{
    m_accounted.removeAll(QPointer<EngineCommand>());
    m_accounted << EngineCommand::start(this, program, arguments, slurmEnvironment(slurmConf()), {},
                                        limitMs, std::move(done));
}

void LocalCluster::answerLater(const QString &function, const ClusterAnswer &reply)
{
    // The zero timer fires from the event loop, so the answer goes out after called() has returned
    // and not in the middle of the plug-in's own call. With `this` as its context the timer lapses
    // if the object is destroyed first.
    QTimer::singleShot(0, this, [this, function, reply] { answer(function, reply); });
}

void LocalCluster::note(const QString &about, const QString &message)
{
    m_transcript.cluster(about, message);
    std::fprintf(stderr, "qelsimhost: %s: %s\n", qPrintable(about), qPrintable(message));
}

QString LocalCluster::pvmFolder() const
{
    return m_folder + QStringLiteral("/pvm");
}

QString LocalCluster::slurmConf() const
{
    return m_folder + QStringLiteral("/slurm/slurm.conf");
}

// The file in which the PVM daemon names its socket, pvmd.UID. PVM and
// Slurm run on Unix only: a Windows build of the host finds no daemon there.
QString LocalCluster::pvmSocketFile() const
{
#if defined(_WIN32)
    return pvmFolder() + QStringLiteral("/pvmd");
#else
    return pvmFolder() + QStringLiteral("/pvmd.%1").arg(currentUser());
#endif
}

// Goes from the socket file to the process. A missing or unreadable file, a text of another form
// and a process that is gone all count as not running.
bool LocalCluster::pvmRunning() const
{
    // pvmd.UID names the daemon's socket, pvmtmpPID.0: the daemon runs while
    // that process does.
    QFile file(pvmSocketFile());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // A path ending in "pvmtmp4711.0" gives process 4711; the newline after it is allowed for.
    static const QRegularExpression socketName(QStringLiteral("pvmtmp(\\d+)\\.\\d+\\s*$"));
    const QRegularExpressionMatch match = socketName.match(QString::fromLocal8Bit(file.readAll()));
    if (!match.hasMatch())
        return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(match.captured(1).toLongLong()));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    // "PID (pvmd) STATE ...": a zombie has ended.
    const QString fields = QString::fromLocal8Bit(stat.readAll());
    // The name is checked as well because the number may meanwhile belong to another program:
    // "(pvmd) S" counts as running, "(bash) S" and "(pvmd) Z" do not.
    return fields.contains(QLatin1String("(pvmd) ")) && !fields.contains(QLatin1String("(pvmd) Z"));
}

QProcessEnvironment LocalCluster::pvmEnvironment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PVM_ROOT"), pvmRoot);
    // PVM keeps its pvmd.UID file in this folder, which is where pvmSocketFile() looks for it. A
    // different value here would make a running daemon look absent.
    environment.insert(QStringLiteral("PVM_TMP"), pvmFolder());
    environment.insert(QStringLiteral("PVM_ALLOW_ROOT"), QStringLiteral("1"));
    return environment;
}

QProcessEnvironment LocalCluster::slurmEnvironment(const QString &conf) const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Replaces any SLURM_CONF the host was started with, so the commands read the configuration
    // chosen here and not the one of the machine.
    environment.insert(QStringLiteral("SLURM_CONF"), conf);
    // sbatch hands this on to the job: its output is its owner's alone.
    environment.insert(QStringLiteral("SLURM_UMASK"), QStringLiteral("0077"));
    return environment;
}

// Writes a configuration for the controller at hostPort and returns its path, or an empty string
// with the reason in *error.
QString LocalCluster::clientConf(const QString &hostPort, QString *error)
{
    // The host has to begin and end with a letter or digit and may have only dots and hyphens
    // besides. The text goes into a line of the configuration and into a file name, so a slash, a
    // space or a newline must not get through. "node1:6817" gives node1 and 6817.
    static const QRegularExpression form(QRegularExpression::anchoredPattern(
            QStringLiteral("([A-Za-z0-9](?:[A-Za-z0-9.-]*[A-Za-z0-9])?)(?::(\\d{1,5}))?")));
    const QRegularExpressionMatch match = form.match(hostPort);
    // 0 when no port was given, which is why the range is tested only if one was captured: "node1"
    // passes, "node1:0" and "node1:70000" do not.
    const int port = match.captured(2).toInt();
    if (!match.hasMatch() || (!match.captured(2).isEmpty() && (port < 1 || port > 65535))) {
        *error = QStringLiteral("the submit host %1 is not \"host\" or \"host:port\"")
                         .arg(JsonValues::quoted(hostPort));
        return QString();
    }
    QFile local(slurmConf());
    if (!m_clientConfs.isValid() || !local.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot write a client configuration for %1")
                         .arg(JsonValues::quoted(hostPort));
        return QString();
    }
    // The local configuration (its authentication above all), with that
    // controller in place of the local one; Slurm's own port when none is given.
    QByteArray text;
    for (const QByteArray &line : local.readAll().split('\n')) {
        // The port goes together with the host: the local controller's port must not be left
        // behind for another one.
        if (!line.startsWith("SlurmctldHost=") && !line.startsWith("SlurmctldPort="))
            text += line + '\n';
    }
    // A machine of the cluster's own network is found through the cluster's
    // hosts file, as its workstation would find it through its own.
    const QByteArray host = match.captured(1).toLatin1();
    const QByteArray address = clusterAddress(host);
    // With a known address the line reads SlurmctldHost=node1(ADDRESS), and Slurm uses the address
    // instead of looking up the name.
    text += "SlurmctldHost=" + host + (address.isEmpty() ? QByteArray() : '(' + address + ')')
            + '\n';
    if (!match.captured(2).isEmpty())
        text += "SlurmctldPort=" + QByteArray::number(port) + '\n';
    // "node1:6817" becomes node1_6817.conf. Each controller has its own file, and asking for the
    // same one again writes that file anew from the current local configuration.
    const QString name = m_clientConfs.filePath(QStringLiteral("%1.conf").arg(
            QString(hostPort).replace(QLatin1Char(':'), QLatin1Char('_'))));
    QFile conf(name);
    if (!conf.open(QIODevice::WriteOnly | QIODevice::Truncate) || conf.write(text) != text.size()) {
        *error = QStringLiteral("cannot write %1: %2").arg(name, conf.errorString());
        return QString();
    }
    return name;
}

// Empty when there is no such file or the name is not in it; clientConf() then writes the bare
// name, to be looked up in the usual way.
QByteArray LocalCluster::clusterAddress(const QByteArray &name) const
{
    // "ADDRESS NAME" a line, written by scripts/cluster for several machines.
    QFile hosts(m_folder + QStringLiteral("/net/hosts"));
    if (!hosts.open(QIODevice::ReadOnly))
        return QByteArray();
    for (const QByteArray &line : hosts.readAll().split('\n')) {
        const QList<QByteArray> words = line.simplified().split(' ');
        // Names are compared exactly, capitals included, and the first match counts. Lines with
        // more or fewer than two words are passed over.
        if (words.size() == 2 && words.at(1) == name)
            return words.at(0);
    }
    return QByteArray();
}
