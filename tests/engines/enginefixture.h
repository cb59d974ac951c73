// SPDX-License-Identifier: BSD-3-Clause
#ifndef ENGINEFIXTURE_H
#define ENGINEFIXTURE_H

#include <QByteArray>
#include <QMetaObject>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// What the tests against the real engines ask of the cluster that
// scripts/cluster started (its folder in QELSIM_CLUSTER_DIR): the engines'
// own answers, the states they report, waited for within bounds that hold on
// a loaded machine, the machines of a cluster of several, and faults on its
// network, each undone however the test ends.
namespace EngineFixture {

// The cluster's folder, as the CTest fixture gives it.
QString clusterFolder();
// The cluster's Slurm configuration.
QString slurmConf();
// This machine's name without its domain.
QString shortHostName();
// Whether /etc/hosts names `name`.
bool namedInHostsFile(const QString &name);

// An engine's output, asked as the host asks it (ended after 20 s).
QString engine(const QString &program, const QStringList &arguments);
// What scontrol show job says of the job.
QString jobInfo(const QString &id);
// The partitions sinfo lists.
QStringList partitions();
// A time as Slurm writes it.
QString slurmTime(const QDateTime &time);
// `stem` made unique with the time, as a job's name.
QString uniqueName(const char *stem);

// Whether scontrol reports the job COMPLETED now.
bool completed(const QString &id);
// Waits (asking every half second) for scontrol to report the job
// COMPLETED; false, with *last what it said, when not within `seconds`.
bool completesWithin(const QString &id, int seconds, QString *last);
// The node Slurm runs (or ran) the job on; empty when none within `seconds`.
QString batchHostWithin(const QString &id, int seconds, QString *last);
// How long a job may take to be reported COMPLETED (or to reach a state):
// what a loaded machine (the sanitizer leg, other builds beside it) needs.
constexpr int completionSeconds = 180;

// The permission bits of a file, as stat gives them; -1 when there is none.
int modeOf(const QString &path);
// The controller's port, from the cluster's configuration.
int controllerPort();

// Jobs placed for a test, cancelled when it ends, however it ends.
struct PlacedJobs
{
    QStringList ids;

    // A held job of `name`, as root or, with `user`, as that user.
    QString place(const QString &name, const QString &user = QString());
    ~PlacedJobs();
};

// The process id of this cluster's own controller, from this cluster's
// folder: its pid file names a slurmctld started with this folder's
// configuration, or 0.
qint64 ownController();

// Stops a process until it is resumed, at the latest when this ends.
struct Stalled
{
    qint64 pid = 0;
    explicit Stalled(qint64 stopped);
    void resume();
    ~Stalled();
};

// The nodes of a cluster of several machines (scripts/cluster start
// --nodes N), from its hosts file; empty for a cluster of this one machine.
QStringList clusterNodes();
// Whether the cluster is one of several machines.
bool severalMachines();
// The namespace and address of a machine of the cluster (several
// machines): its line "HOST NAMESPACE ADDRESS" of net/machines.
QStringList machine(const QString &host);

// A fault on a link of the cluster's own network, made when constructed,
// in place until it is healed or ends, however the test ends.
class LinkFault
{
public:
    LinkFault() = default;
    LinkFault(const LinkFault &) = delete;
    LinkFault &operator=(const LinkFault &) = delete;
    virtual ~LinkFault() = default;
    virtual bool isOn() const = 0;
    virtual void heal() = 0;
};

// A link cut with nftables in the machine's own namespace, in a table of its
// own (nothing of this machine's firewall changes): every packet to and from
// `peer` (every packet of its eth0 when empty) is dropped until the cut is
// healed or ends. The packets are dropped on the device, as a pulled cable
// loses them: a program's send still succeeds (a drop in the output hook
// fails it, and PVM's daemon ends on that).
class LinkCut : public LinkFault
{
public:
    LinkCut(const QString &host, const QString &peer);
    ~LinkCut() override;
    bool isOn() const override;
    void heal() override;

private:
    bool nft(const QString &script) const;

    QString m_namespace;
    bool m_cut = false;
};

// The submit host's link delayed by `ms` milliseconds each way, by a
// wirefilter that scripts/cluster delay puts into it (the bridge's and the
// nodes' traffic to the controller alike).
class LinkDelay : public LinkFault
{
public:
    explicit LinkDelay(int ms);
    ~LinkDelay() override;
    bool isOn() const override;
    void heal() override;
    // What scripts/cluster said last.
    QString said() const;

private:
    bool m_delayed = false;
    QString m_said;
};

// The controller's link made faulty: cut (`delayMs` 0), or delayed.
std::unique_ptr<LinkFault> controllersLinkFault(int delayMs);

// What scripts/cluster (as the test runs it) says, and whether it succeeded.
// `folder`: the cluster's folder, by default the test's.
bool clusterScript(const QStringList &arguments, QString *output,
                   const QString &folder = QString());

// Waits (asking every half second) for sinfo to report the node in a state
// that `accepts`; false, with *last the states seen, when not within `seconds`.
bool nodeStateWithin(const QString &node, const std::function<bool(const QString &)> &accepts,
                     int seconds, QString *last);
// Waits for sinfo to report every node of the cluster idle (the controller
// reaches them all again); false, with *last what it said, when not within
// `seconds`.
bool nodesIdleWithin(int seconds, QString *last);

// What the PVM console says to `input`, asked as the host asks it, and
// only while the folder's master daemon runs (the console would start a
// daemon of its own where it finds none): empty otherwise.
QString pvmConsole(const QByteArray &input, int limitMs);
// The hosts the console's conf lists; empty while it does not answer.
QStringList pvmHosts();
// Waits (asking the console every half second) for its conf to list
// exactly `wanted`; false, with *last what it listed, when not within `seconds`.
bool pvmHostsWithin(const QStringList &wanted, int seconds, QString *last);

// Runs `program` as the user nobody; whether it succeeded.
bool asNobody(const QStringList &program);

// Where a test function runs, said once, at its declaration, by tags that
// the class's meta-object keeps (QMetaMethod::tag()):
//     SEVERAL_MACHINES void shouldListEveryNodesHost();
// An untagged function runs on the cluster of this one machine
// (scripts/cluster start --nodes 1); SEVERAL_MACHINES on the cluster of
// several (--nodes 3) only, ONE_OR_SEVERAL_MACHINES on either; SLOW (beside
// either of those) only with QELSIM_SLOW set.
#ifndef Q_MOC_RUN
#define SEVERAL_MACHINES
#define ONE_OR_SEVERAL_MACHINES
#define SLOW
#endif

// The arguments for QTest::qExec: `arguments` as given where they name a
// test function of `tests`; otherwise with the functions of this run
// added, in the class's order: those of the cluster of QELSIM_CLUSTER_DIR
// (one machine or several), and with QELSIM_SLOW set the slow ones alone.
// Empty when no function is of this run. A CTest test runs the program
// without names and gets its functions so.
QStringList argumentsOfTheRun(const QStringList &arguments, const QMetaObject &tests);
// Why the test function `name` of `tests` does not run here (the cluster
// is not one it runs on, or it is slow and QELSIM_SLOW is not set); empty
// when it runs.
QString whyNotHere(const QMetaObject &tests, const char *name);

} // namespace EngineFixture

#endif // ENGINEFIXTURE_H
