// SPDX-License-Identifier: BSD-3-Clause
#include "enginefixture.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QMetaMethod>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSysInfo>
#include <QtTest>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace EngineFixture {

// Runs the command-line tools of Slurm, PVM and the cluster script for the tests, reads the
// fixture's files, brings about faults and picks the test functions that suit the cluster. The
// fixture's files are found below the folder named by QELSIM_CLUSTER_DIR, read anew at each call.
// Slurm queries go through engine(), which points the tools at the fixture's own configuration.
// The functions ending in Within ask again until the answer fits or a deadline passes, and on
// failure leave an explanation in *last. Placed jobs, stopped processes and link faults are undone
// by destructors, so a test that returns early still cleans up.
QString clusterFolder()
{
    return qEnvironmentVariable("QELSIM_CLUSTER_DIR");
}

QString slurmConf()
{
    return clusterFolder() + QStringLiteral("/slurm/slurm.conf");
}

// Cuts at the first dot: "sim1.lab" gives "sim1", and a name without a dot stays whole.
QString shortHostName()
{
    return QSysInfo::machineHostName().section(QLatin1Char('.'), 0, 0);
}

// Compares whole words after the address and ignores comments. With a line "ADDRESS sim1.lab sim1
// # main", "sim1" is found, but "sim" and "main" are not.
bool namedInHostsFile(const QString &name)
{
    QFile hosts(QStringLiteral("/etc/hosts"));
    if (!hosts.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : hosts.readAll().split('\n')) {
        const qsizetype comment = line.indexOf('#');
        const QList<QByteArray> words =
                (comment < 0 ? line : line.left(comment)).simplified().split(' ');
        // The first word is the address and must not count as a name. A blank line splits into one
        // empty word and drops out here.
        if (words.size() > 1 && words.mid(1).contains(name.toUtf8()))
            return true;
    }
    return false;
}

// Gives standard output only; the exit code and the error output are dropped. A program that
// cannot start gives an empty string, so callers treat empty as "no answer".
QString engine(const QString &program, const QStringList &arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Replaces any SLURM_CONF inherited from the shell, so the tools talk to the fixture and not
    // to another cluster.
    environment.insert(QStringLiteral("SLURM_CONF"), slurmConf());
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    // After 20 s the tool is killed and waited for, so no process stays behind; what it had
    // printed by then is still returned.
    if (!process.waitForFinished(20000)) {
        process.kill();
        process.waitForFinished();
    }
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

QString jobInfo(const QString &id)
{
    return engine(QStringLiteral("scontrol"),
                  { QStringLiteral("show"), QStringLiteral("job"), id });
}

QStringList partitions()
{
    return engine(QStringLiteral("sinfo"),
                  { QStringLiteral("-h"), QStringLiteral("-o"), QStringLiteral("%R") })
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Writes no zone or offset, so `time` must already be in the zone in which Slurm is to read it.
QString slurmTime(const QDateTime &time)
{
    return time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

QString uniqueName(const char *stem)
{
    return QStringLiteral("%1-%2")
            .arg(QLatin1String(stem))
            .arg(QDateTime::currentMSecsSinceEpoch());
}

// Asks once and does not wait. A job scontrol cannot report on gives false, just like one still
// running.
bool completed(const QString &id)
{
    return jobInfo(id).contains(QLatin1String("JobState=COMPLETED"));
}

namespace {

// Waits for what scontrol reports of the job to match `pattern`, asking
// every half second; gives the match's first group (the whole match when it
// has none). The bound is what a loaded machine (the sanitizer leg, other
// builds beside it) needs, not what the job takes; on failure the result is
// empty and *last says what scontrol said last.
QString jobReportWithin(const QString &id, const QString &pattern, const char *what, int seconds,
                        QString *last)
{
    const QRegularExpression report(pattern);
    QDeadlineTimer deadline(seconds * 1000);
    // Asks before looking at the deadline, so even a bound of 0 s gets one query. The job is asked
    // about once more after the last pause.
    for (;;) {
        *last = jobInfo(id);
        const QRegularExpressionMatch match = report.match(*last);
        if (match.hasMatch())
            return match.captured(report.captureCount() > 0 ? 1 : 0);
        if (deadline.hasExpired())
            break;
        // Waits with the event loop running, so timers and windows of the test stay alive in
        // between.
        QTest::qWait(500);
    }
    *last = QStringLiteral("job %1 %2 within %3 s; scontrol show job says:\n%4")
                    .arg(id, QLatin1String(what))
                    .arg(seconds)
                    .arg(*last);
    // scontrol's text went in as the last argument, so a percent sign with a digit in it cannot be
    // mistaken for a place marker.
    return QString();
}

} // namespace

bool completesWithin(const QString &id, int seconds, QString *last)
{
    return !jobReportWithin(id, QStringLiteral("JobState=COMPLETED"), "not COMPLETED", seconds,
                            last)
                    .isEmpty();
}

// Keeps the permission, setuid, setgid and sticky bits and drops the file type: a regular file
// with st_mode 0100644 gives 0644. Links are followed. A failed stat() gives -1, which no real
// mode can equal.
int modeOf(const QString &path)
{
    struct stat status;
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode & 07777)
                                                                     : -1;
}

// Gives 0 when the configuration cannot be read, and Slurm's default port when it can be read but
// names none.
int controllerPort()
{
    QFile conf(slurmConf());
    if (!conf.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : conf.readAll().split('\n')) {
        // The prefix is 14 characters long, so "SlurmctldPort=7000" leaves "7000".
        if (line.startsWith("SlurmctldPort="))
            return line.mid(14).toInt();
    }
    return 6817;
}

// Submits a job on hold, so it stays in the queue until it is released or cancelled. --parsable
// reduces sbatch's answer to the job id, which is returned and remembered for the destructor.
QString PlacedJobs::place(const QString &name, const QString &user)
{
    QStringList args{ QStringLiteral("--parsable"),         QStringLiteral("--hold"),
                      QStringLiteral("--job-name=") + name, QStringLiteral("--chdir=/tmp"),
                      QStringLiteral("--output=/dev/null"), QStringLiteral("--wrap=true") };
    if (!user.isEmpty())
        args << QStringLiteral("--uid=") + user;
    const QString id = engine(QStringLiteral("sbatch"), args).trimmed();
    // A refused submission prints no id; an empty one must not reach scancel later.
    if (!id.isEmpty())
        ids << id;
    return id;
}

PlacedJobs::~PlacedJobs()
{
    if (!ids.isEmpty())
        engine(QStringLiteral("scancel"), ids);
}

// Gives the process id of the fixture's slurmctld, or 0. The pid file alone proves little, since
// it can outlast its process and the number can be used again, so the running program and its
// environment are checked too.
qint64 ownController()
{
    QFile pidFile(clusterFolder() + QStringLiteral("/slurm/slurmctld.pid"));
    if (!pidFile.open(QIODevice::ReadOnly))
        return 0;
    const qint64 pid = pidFile.readAll().trimmed().toLongLong();
    const QString proc = QStringLiteral("/proc/%1").arg(pid);
    if (pid <= 0
        || !QFileInfo(QFile::symLinkTarget(proc + QStringLiteral("/exe")))
                    .fileName()
                    .startsWith(QLatin1String("slurmctld")))
        return 0;
    // The entries are separated by NUL bytes and compared whole, so a slurmctld started with
    // another configuration does not count.
    QFile environ(proc + QStringLiteral("/environ"));
    if (!environ.open(QIODevice::ReadOnly)
        || !environ.readAll().split('\0').contains("SLURM_CONF=" + QFile::encodeName(slurmConf())))
        return 0;
    return pid;
}

// Stops the process until resume(). `stopped` must be positive: kill() with 0 signals the caller's
// whole process group, and 0 is what ownController() gives when it finds nothing.
Stalled::Stalled(qint64 stopped) : pid(stopped)
{
    ::kill(pid_t(pid), SIGSTOP);
}

void Stalled::resume()
{
    if (pid > 0)
        ::kill(pid_t(pid), SIGCONT);
    // Makes a second call do nothing, so the destructor sends no signal after an explicit
    // resume(), when the number might belong to another process.
    pid = 0;
}

Stalled::~Stalled()
{
    resume();
}

namespace {

// The machines of a cluster of several (scripts/cluster start --nodes N):
// "ADDRESS NAME" lines of its hosts file, the submit host first; empty for
// a cluster of this one machine.
QStringList clusterMachines()
{
    QStringList names;
    QFile hosts(clusterFolder() + QStringLiteral("/net/hosts"));
    if (hosts.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : hosts.readAll().split('\n')) {
            const QList<QByteArray> words = line.simplified().split(' ');
            // Passes over blank lines, which split into one empty word.
            if (words.size() == 2)
                names << QString::fromLatin1(words.at(1));
        }
    }
    return names;
}

} // namespace

// Leaves out the submit host, which comes first. The result is empty for a cluster of one machine.
QStringList clusterNodes()
{
    return clusterMachines().mid(1);
}

// Counts nodes without the submit host: submit, node1 and node2 give true, submit and node1 alone
// give false.
bool severalMachines()
{
    return clusterNodes().size() > 1;
}

// Looks up the three-word line that starts with `host` and gives its other two words; LinkCut uses
// the first of them as the network namespace. An unknown host or a missing file gives an empty
// list.
QStringList machine(const QString &host)
{
    QFile machines(clusterFolder() + QStringLiteral("/net/machines"));
    if (machines.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : machines.readAll().split('\n')) {
            const QStringList words =
                    QString::fromLatin1(line).simplified().split(QLatin1Char(' '));
            if (words.size() == 3 && words.first() == host)
                return words.mid(1);
        }
    }
    return {};
}

namespace {

// This machine's own address on the cluster's bridge.
QString bridgeAddress()
{
    QFile range(clusterFolder() + QStringLiteral("/net/range"));
    return range.open(QIODevice::ReadOnly)
            ? QString::fromLatin1(range.readAll().trimmed()) + QStringLiteral(".254")
            : QString();
}

} // namespace

// Drops packets on eth0 inside the host's network namespace, in both directions. With a peer, only
// traffic from and to that address is dropped; with none, everything is. A failure shows only in
// isOn(), so a test has to ask before it relies on the cut.
LinkCut::LinkCut(const QString &host, const QString &peer) : m_namespace(machine(host).value(0))
{
    const QString in =
            peer.isEmpty() ? QStringLiteral("drop") : QStringLiteral("ip saddr %1 drop").arg(peer);
    const QString out =
            peer.isEmpty() ? QStringLiteral("drop") : QStringLiteral("ip daddr %1 drop").arg(peer);
    m_cut = nft(QStringLiteral(
                        "table netdev qelsim_fault {\n"
                        " chain in { type filter hook ingress device \"eth0\" priority 0; %1; }\n"
                        " chain out { type filter hook egress device \"eth0\" priority 0; %2; }\n"
                        "}\n")
                        .arg(in, out));
}

LinkCut::~LinkCut()
{
    heal();
}

bool LinkCut::isOn() const
{
    return m_cut;
}

// Deleting the table takes both chains with it, and so the whole cut. Does nothing when the cut
// never took hold or is already healed.
void LinkCut::heal()
{
    if (m_cut)
        nft(QStringLiteral("delete table netdev qelsim_fault\n"));
    m_cut = false;
}

bool LinkCut::nft(const QString &script) const
{
    // machine() knew no such host. Without a namespace there is nothing to enter, and the cut
    // counts as not made.
    if (m_namespace.isEmpty())
        return false;
    QProcess process;
    process.start(QStringLiteral("ip"),
                  { QStringLiteral("netns"), QStringLiteral("exec"), m_namespace,
                    QStringLiteral("nft"), QStringLiteral("-f"), QStringLiteral("-") });
    process.write(script.toLatin1());
    // nft reads its script from standard input ("-f -") and needs the end of input to finish;
    // otherwise it would wait until the 20 s run out.
    process.closeWriteChannel();
    if (!process.waitForFinished(20000)) {
        process.kill();
        process.waitForFinished();
        return false;
    }
    return process.exitCode() == 0;
}

// Runs the cluster script and puts its output and error text together into *output, which must not
// be null. True only for a normal exit with code 0 within 60 s.
bool clusterScript(const QStringList &arguments, QString *output, const QString &folder)
{
    QProcess script;
    script.setProcessChannelMode(QProcess::MergedChannels);
    // With a folder the script works on that cluster; without one it inherits the test's own
    // environment.
    if (!folder.isEmpty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QELSIM_CLUSTER_DIR"), folder);
        script.setProcessEnvironment(environment);
    }
    script.start(QStringLiteral("bash"),
                 QStringList{ QStringLiteral(QELSIM_CLUSTER_SCRIPT) } + arguments);
    const bool ended = script.waitForFinished(60000);
    if (!ended) {
        script.kill();
        script.waitForFinished();
    }
    *output = QString::fromLocal8Bit(script.readAll());
    return ended && script.exitStatus() == QProcess::NormalExit && script.exitCode() == 0;
}

LinkDelay::LinkDelay(int ms)
{
    m_delayed = clusterScript({ QStringLiteral("delay"), QString::number(ms) }, &m_said);
}

LinkDelay::~LinkDelay()
{
    heal();
}

bool LinkDelay::isOn() const
{
    return m_delayed;
}

void LinkDelay::heal()
{
    // Takes the delay away only if it was put on. It also runs from the destructor, so a failure
    // is reported as a warning, with the script's own words.
    if (m_delayed && !clusterScript({ QStringLiteral("undelay") }, &m_said))
        qWarning("scripts/cluster undelay: %s", qPrintable(m_said));
    m_delayed = false;
}

QString LinkDelay::said() const
{
    return m_said;
}

// A positive delay slows the links; 0 or less cuts the submit host off from this machine's bridge
// address. The fault lasts as long as the returned object, so the caller has to keep it.
std::unique_ptr<LinkFault> controllersLinkFault(int delayMs)
{
    if (delayMs > 0)
        return std::make_unique<LinkDelay>(delayMs);
    return std::make_unique<LinkCut>(QStringLiteral("submit"), bridgeAddress());
}

namespace {

// What sinfo says of the node's state ("idle", "down*", ...).
QString nodeState(const QString &node)
{
    return engine(QStringLiteral("sinfo"),
                  { QStringLiteral("-h"), QStringLiteral("-n"), node, QStringLiteral("-o"),
                    QStringLiteral("%t") })
            .section(QLatin1Char('\n'), 0, 0)
            .trimmed();
}

} // namespace

bool nodeStateWithin(const QString &node, const std::function<bool(const QString &)> &accepts,
                     int seconds, QString *last)
{
    QDeadlineTimer deadline(seconds * 1000);
    QStringList seen;
    for (;;) {
        const QString state = nodeState(node);
        // Notes changes only: down*, down*, idle gives "down*, idle", so a failure shows the path
        // the node took, not every poll.
        if (seen.isEmpty() || seen.last() != state)
            seen << state;
        if (accepts(state))
            return true;
        if (deadline.hasExpired())
            break;
        QTest::qWait(500);
    }
    *last = QStringLiteral("%1 not in the state wanted within %2 s; sinfo said: %3")
                    .arg(node)
                    .arg(seconds)
                    .arg(seen.join(QStringLiteral(", ")));
    return false;
}

// Takes the nodes one after another, each with the full `seconds`: three nodes at 30 s can take 90
// s. Without a list of nodes it is true at once, with nothing asked.
bool nodesIdleWithin(int seconds, QString *last)
{
    for (const QString &node : clusterNodes()) {
        if (!nodeStateWithin(
                    node, [](const QString &state) { return state == QLatin1String("idle"); },
                    seconds, last))
            return false;
    }
    return true;
}

// Feeds commands to the PVM console and gives its output, or an empty string when the fixture's
// daemon is not running. That is checked first because the console starts a daemon of its own when
// it finds none.
QString pvmConsole(const QByteArray &input, int limitMs)
{
    QFile socketName(clusterFolder() + QStringLiteral("/pvm/pvmd.%1").arg(::getuid()));
    // The socket name carries the daemon's process id: "pvmtmp004321.0" captures "004321", which
    // becomes 4321 and leads to /proc/4321/stat.
    static const QRegularExpression daemon(QStringLiteral("pvmtmp(\\d+)\\.\\d+\\s*$"));
    const QRegularExpressionMatch match = socketName.open(QIODevice::ReadOnly)
            ? daemon.match(QString::fromLatin1(socketName.readAll()))
            : QRegularExpressionMatch();
    QFile stat(QStringLiteral("/proc/%1/stat").arg(match.captured(1).toLongLong()));
    const QByteArray state = stat.open(QIODevice::ReadOnly) ? stat.readAll() : QByteArray();
    // In the stat file the state letter follows the name in brackets. Z is a zombie: the entry is
    // there, but the daemon no longer answers.
    if (!match.hasMatch() || !state.contains("(pvmd) ") || state.contains("(pvmd) Z"))
        return QString();
    QProcess console;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PVM_ROOT"), QStringLiteral("/usr/lib/pvm3"));
    environment.insert(QStringLiteral("PVM_TMP"), clusterFolder() + QStringLiteral("/pvm"));
    environment.insert(QStringLiteral("PVM_ALLOW_ROOT"), QStringLiteral("1"));
    console.setProcessEnvironment(environment);
    console.start(QStringLiteral("pvm"), QStringList());
    console.write(input);
    console.closeWriteChannel();
    if (!console.waitForFinished(limitMs)) {
        console.kill();
        console.waitForFinished();
    }
    return QString::fromLocal8Bit(console.readAllStandardOutput());
}

QStringList pvmHosts()
{
    static const QRegularExpression node(QStringLiteral("^\\s*(node\\d+)\\s"),
                                         QRegularExpression::MultilineOption);
    QStringList hosts;
    QRegularExpressionMatchIterator it = node.globalMatch(pvmConsole("conf\nquit\n", 10000));
    while (it.hasNext())
        hosts << it.next().captured(1);
    // Sorted as text, so node10 comes before node2.
    hosts.sort();
    return hosts;
}

// Needs exactly the hosts wanted, in the order pvmHosts() sorts them, so `wanted` must be sorted
// the same way. An empty list also matches when no daemon runs.
bool pvmHostsWithin(const QStringList &wanted, int seconds, QString *last)
{
    QDeadlineTimer deadline(seconds * 1000);
    QStringList hosts;
    for (;;) {
        hosts = pvmHosts();
        if (hosts == wanted)
            return true;
        if (deadline.hasExpired())
            break;
        QTest::qWait(500);
    }
    *last = QStringLiteral("the PVM console listed not %1 within %2 s, but: %3")
                    .arg(wanted.join(QLatin1Char(' ')))
                    .arg(seconds)
                    .arg(hosts.join(QLatin1Char(' ')));
    return false;
}

// The report names a BatchHost once the job has a node: "BatchHost=node2" gives "node2". Empty
// when time runs out.
QString batchHostWithin(const QString &id, int seconds, QString *last)
{
    return jobReportWithin(id, QStringLiteral("BatchHost=(\\S+)"), "on no node", seconds, last);
}

// Needs the right to change user, which runuser gives to root. The "--" keeps the program's own
// options from being read as runuser's.
bool asNobody(const QStringList &program)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(
            QStringLiteral("runuser"),
            QStringList{ QStringLiteral("-u"), QStringLiteral("nobody"), QStringLiteral("--") }
                    + program);
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit
            && process.exitCode() == 0;
}

namespace {

// Where a test function runs, from its tags.
struct Place
{
    // These defaults fit a function without tags: one machine, not slow.
    bool oneMachine = true;
    bool severalMachines = false;
    bool slow = false;
};

// The method of `tests` that QtTest runs as the test function `name`, or
// an invalid one: a private slot without parameters, neither a data
// function nor one of those QtTest calls around the tests.
QMetaMethod testFunction(const QMetaObject &tests, const QByteArray &name)
{
    static const QList<QByteArray> around{ "initTestCase", "initTestCase_data", "cleanupTestCase",
                                           "init", "cleanup" };
    if (name.endsWith("_data") || around.contains(name))
        return QMetaMethod();
    // Looks up the signature with empty brackets, so a slot that takes parameters is not found.
    const int index = tests.indexOfMethod(name + "()");
    const QMetaMethod method = index < 0 ? QMetaMethod() : tests.method(index);
    return method.methodType() == QMetaMethod::Slot && method.access() == QMetaMethod::Private
            ? method
            : QMetaMethod();
}

Place placeOf(const QMetaMethod &function)
{
    // moc records the macro words in front of a slot as its tag. SEVERAL_MACHINES gives oneMachine
    // false and severalMachines true; ONE_OR_SEVERAL_MACHINES gives true for both.
    const QList<QByteArray> tags = QByteArray(function.tag()).split(' ');
    Place place;
    place.oneMachine = !tags.contains("SEVERAL_MACHINES");
    place.severalMachines =
            tags.contains("SEVERAL_MACHINES") || tags.contains("ONE_OR_SEVERAL_MACHINES");
    place.slow = tags.contains("SLOW");
    return place;
}

bool onThisCluster(const Place &place)
{
    return severalMachines() ? place.severalMachines : place.oneMachine;
}

bool slowRun()
{
    // Any value that is not empty asks for the slow run, "0" included.
    return !qEnvironmentVariableIsEmpty("QELSIM_SLOW");
}

} // namespace

// Leaves the arguments alone when they name a test function; otherwise appends those that fit this
// cluster and this run. An empty result means that none fits.
QStringList argumentsOfTheRun(const QStringList &arguments, const QMetaObject &tests)
{
    for (const QString &argument : arguments.mid(1)) {
        // A data row can follow the function's name: "submits:held" is looked up as "submits".
        if (testFunction(tests, argument.section(QLatin1Char(':'), 0, 0).toLatin1()).isValid())
            return arguments;
    }
    QStringList run = arguments;
    // Starts at the class's own methods and so skips those inherited from QObject.
    for (int i = tests.methodOffset(); i < tests.methodCount(); ++i) {
        const QMetaMethod function = testFunction(tests, tests.method(i).name());
        if (!function.isValid())
            continue;
        const Place place = placeOf(function);
        // A slow run takes the slow functions only, an ordinary run only the others.
        if (onThisCluster(place) && place.slow == slowRun())
            run << QString::fromLatin1(function.name());
    }
    // With no function named QtTest would run them all, so the unchanged list must not be returned
    // here.
    return run.size() > arguments.size() ? run : QStringList();
}

// Gives the reason to skip a function, empty when it may run. It covers functions named on the
// command line, which argumentsOfTheRun() passes through unchecked. A quick function is not
// refused in a slow run.
QString whyNotHere(const QMetaObject &tests, const char *name)
{
    const QMetaMethod function = testFunction(tests, name);
    if (!function.isValid())
        return QString();
    const Place place = placeOf(function);
    if (!onThisCluster(place))
        return place.severalMachines
                ? QStringLiteral("a test of several machines: the fixture of scripts/cluster "
                                 "start --nodes 3 has them")
                : QStringLiteral("a test of a cluster of this one machine: the fixture of "
                                 "scripts/cluster start --nodes 1 has it");
    if (place.slow && !slowRun())
        return QStringLiteral("slow: run with QELSIM_SLOW=1, as the CTest tests *_watchdog do");
    return QString();
}

} // namespace EngineFixture
