// SPDX-License-Identifier: BSD-3-Clause
// End to end against the real engines: qelsimhost --cluster local plays
// scenarios with the built plug-in while the local PVM and Slurm of
// scripts/cluster (started by the CTest fixture) answer, and the jobs it
// submits are looked up in Slurm itself. What the tests ask of the cluster
// and of the host is in enginefixture.h and hostrun.h.

#include "enginefixture.h"
#include "hostrun.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScopeGuard>
#include <QSet>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <memory>

#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace EngineFixture;

// Plays scripted dialog scenarios through the host program against a live PVM and Slurm, then
// compares what the host reported with what the engines themselves hold. A test usually builds a
// list of steps, hands it to playHost and gets a HostRun back, whose exit code, error text and
// events it checks; the ids found there lead to Slurm's own record of the job. Qt Test calls
// initTestCase once and init ahead of the test functions and their data rows, and either can skip.
// The tests share one running cluster, so those that halt a daemon, cut a link or kill a process
// also have to restore it. main picks the functions that suit the cluster at hand.
class tst_Engines : public QObject
{
    Q_OBJECT

    // Where each function runs is said by its tags (enginefixture.h): the
    // untagged ones on the cluster of this one machine (CTest's
    // tst_engines), SEVERAL_MACHINES ones on the cluster of several
    // (tst_engines_nodes), the SLOW ones only in the runs of their own
    // (tst_engines_watchdog, tst_engines_nodes_watchdog).
private slots:
    // Qt Test finds these slots by name: initTestCase and init are called by the framework, and a
    // slot ending in _data fills the table of the test it is named after instead of running as a
    // test. Renaming a test therefore means renaming its _data slot too, or QFETCH finds no
    // columns.
    void initTestCase();
    void init();

    void shouldStartListAndHaltTheVirtualMachine();
    void shouldGiveNoHostListWhenNoDaemonRuns();
    void shouldListTheQueuesOfTheControllerAsked_data();
    void shouldListTheQueuesOfTheControllerAsked();
    void shouldSubmitTheJobOfEachStartMode_data();
    void shouldSubmitTheJobOfEachStartMode();
    void shouldPassHostileTextsAsPlainValues();
    void shouldShowTheEnginesRefusalAndStayUsable_data();
    void shouldShowTheEnginesRefusalAndStayUsable();
    void shouldRefuseAResourceStringThatDoesNotParse();
    void shouldWaitOnlyForTheUsersOwnJobsOfThoseNames_data();
    void shouldWaitOnlyForTheUsersOwnJobsOfThoseNames();
    void shouldKeepTheHostsOptionsWhateverTheResourceStringHolds();
    void shouldReportTheJobsOfAScenarioThatEndsRightAfterSubmitting();
    ONE_OR_SEVERAL_MACHINES void shouldReportWhatBecomesOfTheJobsItSubmitted();
    void shouldAskTheControllerWhenASubmissionGetsNoAnswer_data();
    void shouldAskTheControllerWhenASubmissionGetsNoAnswer();
    void shouldUseNothingOfAFolderTheScriptDidNotMake_data();
    void shouldUseNothingOfAFolderTheScriptDidNotMake();
    // Makes a cluster of its own, of one machine, beside the fixture's.
    void shouldRunNothingOfAFolderAnotherUserMadeAfterStop();
    // Waits the real 45 s of the watchdog.
    SLOW void shouldTimeOutWhenTheClusterIsStoppedWhileARequestWaits();

    // Several machines (the fixture of scripts/cluster start --nodes 3).
    SEVERAL_MACHINES void shouldListEveryNodesHost();
    // The data slot carries no tag although its test does: Qt Test calls it on behalf of the test,
    // so the tag on the test is the one that matters.
    void shouldListTheQueuesOfTheSubmitHost_data();
    SEVERAL_MACHINES void shouldListTheQueuesOfTheSubmitHost();
    SEVERAL_MACHINES void shouldRunTheJobsOnMoreThanOneNode();
    // Faults on the wire of several machines.
    void shouldGiveNoQueueListWhileTheControllersLinkIsCut_data();
    SEVERAL_MACHINES void shouldGiveNoQueueListWhileTheControllersLinkIsCut();
    void shouldTimeOutAndAnswerAgainWhenTheControllersLinkIsCutAndRestored_data();
    // Waits the real 45 s of the watchdog.
    SLOW SEVERAL_MACHINES void shouldTimeOutAndAnswerAgainWhenTheControllersLinkIsCutAndRestored();
    SEVERAL_MACHINES void shouldTakeTheLateQueueListOfADelayedController();
    SEVERAL_MACHINES void shouldPlaceTheNextJobOnANodeThatIsUpWhenOneIsCutOff();
    // Waits minutes for PVM to give the host up.
    SLOW SEVERAL_MACHINES void shouldListNoHostWhosePvmDaemonWasKilled();
    // Ends in scripts/cluster start: the last of the several machines' tests.
    SEVERAL_MACHINES void shouldRefuseToStartTheMasterOfSeveralMachinesAfterStop();
};

// Checks the ground the other tests stand on. A skip or a failure here keeps Qt Test from running
// any test function, so a machine without the cluster gives one clear message instead of a row of
// failing scenarios.
void tst_Engines::initTestCase()
{
    if (::geteuid() != 0)
        QSKIP("the local cluster runs as root");
    // The configuration file stands for the whole cluster here: without it there is no controller
    // to ask, and the partition query below would fail with a less telling message.
    QVERIFY2(QFile::exists(slurmConf()),
             "no local cluster: the fixture runs scripts/cluster start");
    // The names and their order both count. Later tests compare the queue combo with exactly
    // short, long, night, and look for jobs in the partition long, so a cluster with other
    // partitions has to stop here.
    QCOMPARE(partitions(), (QStringList{ "short", "long", "night" }));
}

// Decides for the current test function whether it belongs to this cluster and this run. Qt Test
// calls init again for each data row, and a skip here leaves the body of that row unrun.
void tst_Engines::init()
{
    // The class's meta-object is handed over along with the name because the tags of the slots are
    // recorded there; the name alone would not tell where a function may run. An empty answer
    // means that it runs.
    const QString why = whyNotHere(*metaObject(), QTest::currentTestFunction());
    if (!why.isEmpty())
        QSKIP(qPrintable(why));
}

// Covers a full cycle in one host process. The waits give the engine time to answer between
// clicks; the one after the second start is twice as long, since that start has to bring up a
// daemon, while the first finds one running.
void tst_Engines::shouldStartListAndHaltTheVirtualMachine()
{
    // Start while the daemon runs, list, halt, start it again and list.
    const HostRun run = playHost({
            command(setupCommand, plainList(2)),
            step("click", "startButtonPvm"),
            step("wait", 1500),
            step("dump", "QelSimSetup"),
            step("click", "getHostListButtonPvm"),
            step("wait", 1500),
            step("dump", "defaultRemoteHostCombo"),
            step("click", "stopButtonPvm"),
            step("answer", "Yes"),
            step("wait", 1500),
            step("click", "startButtonPvm"),
            step("wait", 3000),
            step("click", "getHostListButtonPvm"),
            step("wait", 1500),
            step("dump", "QelSimSetup"),
    });
    QVERIFY2(run.exitCode == 0, qPrintable(run.dump()));
    QVERIFY2(run.clusterMessages().isEmpty(), qPrintable(run.dump()));
    // The scenario clicks start twice, list twice and stop once, and each click has to be answered
    // exactly once. The start that finds the daemon already running counts like the one after the
    // halt.
    QCOMPARE(run.returns(startedAnswer), 2);
    QCOMPARE(run.returns(hostsAnswer), 2);
    QCOMPARE(run.returns(stoppedAnswer), 1);
    // The combo is dumped once, after the first listing and before the halt, so this is the list
    // of the daemon that the fixture started. It holds this machine's short name and nothing else.
    const QJsonObject combo = run.widget(QStringLiteral("defaultRemoteHostCombo"));
    QCOMPARE(combo.value(QLatin1String("items")).toArray(), QJsonArray{ shortHostName() });
    QCOMPARE(run.widget(QStringLiteral("QelSimSetup")).value(QLatin1String("enabled")).toBool(),
             true);
}

// Asks for the hosts after a halt. The host has to say that no daemon runs and must give no answer
// to the dialog; in particular it must not start a daemon just to be able to list one. The second
// scenario then starts PVM again, which later tests of the shared cluster rely on.
void tst_Engines::shouldGiveNoHostListWhenNoDaemonRuns()
{
    const HostRun halted = playHost(afterStop("getHostListButtonPvm", 1000));
    QVERIFY2(halted.exitCode == 0, qPrintable(halted.dump()));
    QCOMPARE(halted.returns(stoppedAnswer), 1);
    QCOMPARE(halted.returns(hostsAnswer), 0);
    // The whole list is compared, so one extra message fails the test as much as a missing one.
    // The folder in the text shows that the host looked for the daemon of this cluster and not for
    // one elsewhere on the machine.
    QCOMPARE(halted.clusterMessages(),
             QStringList{ QStringLiteral("ZedazoDeSetup_requestHostData: no PVM daemon runs in "
                                         "%1/pvm: no answer")
                                  .arg(clusterFolder()) });
    // The dialog waits for its watchdog.
    QCOMPARE(halted.widget(QStringLiteral("QelSimSetup")).value(QLatin1String("enabled")).toBool(),
             false);

    // And the next start brings the daemon back for the others.
    const HostRun started = playHost({
            command(setupCommand, plainList(2)),
            step("click", "startButtonPvm"),
            step("wait", 3000),
    });
    QVERIFY2(started.clusterMessages().isEmpty(), qPrintable(started.dump()));
    QCOMPARE(started.returns(startedAnswer), 1);
}

// Rows of the queue request: which submit host is typed, whether the host is given the real
// cluster folder, and the message expected when there is no answer. The ports are found at run
// time, so the rows fit whatever ports the machine has in use.
void tst_Engines::shouldListTheQueuesOfTheControllerAsked_data()
{
    QTest::addColumn<QString>("submitHost");
    QTest::addColumn<bool>("setUp");
    QTest::addColumn<QString>("message"); // empty: answered

    // Listening without a port makes the system choose a free one. Once the socket is closed,
    // nobody listens on that port, so a connection to it is refused at once and stands for a
    // controller that is stopped.
    QTcpServer unused;
    QVERIFY(unused.listen(QHostAddress::LocalHost));
    // The number has to be read before close(), after which serverPort() returns 0.
    const QString freePort = QString::number(unused.serverPort());
    unused.close();
    const QString port = QString::number(controllerPort());
    // Addresses, so that nothing is asked of a name server where this
    // machine's names are not in /etc/hosts; the name itself where it is.
    QTest::newRow("local controller") << QString() << true << QString();
    QTest::newRow("named by address, running")
            << QStringLiteral("127.0.0.1:") + port << true << QString();
    QTest::newRow("named by host name, running")
            << shortHostName() + QLatin1Char(':') + port << true << QString();
    QTest::newRow("named, stopped")
            << QStringLiteral("127.0.0.1:") + freePort << true
            << QStringLiteral("the controller \"127.0.0.1:%1\" does not answer: no answer")
                       .arg(freePort);
    // The submit host holds a real line break, and its second line reads like a setting of a Slurm
    // configuration. The host has to refuse the value as a whole. In the expected text the break
    // is a backslash followed by n, so the message stays on one line.
    QTest::newRow("not a host") << QStringLiteral("vm\nSlurmUser=nobody") << true
                                << QStringLiteral("the submit host \"vm\\nSlurmUser=nobody\" is "
                                                  "not \"host\" or \"host:port\"; no answer");
    QTest::newRow("local, not set up")
            << QString() << false << QStringLiteral("no Slurm configuration");
}

// Runs one row: the same request, ending either in an answer that fills the combo or in one
// message and no answer. An empty expected message selects the first branch.
void tst_Engines::shouldListTheQueuesOfTheControllerAsked()
{
    QFETCH(QString, submitHost);
    QFETCH(bool, setUp);
    QFETCH(QString, message);
    // Only this row needs the machine's name to resolve. The rows with an address and the one with
    // an empty submit host run on any machine, so the skip is tied to the row's tag and not to the
    // test.
    if (QTest::currentDataTag() == QLatin1String("named by host name, running")
        && !namedInHostsFile(shortHostName()))
        QSKIP("this machine's name is not in /etc/hosts: Slurm would ask a name server");
    // filePath() only puts a path together. The row that is not set up thus gets a cluster folder
    // that does not exist, inside a temporary folder that does.
    QTemporaryDir empty;
    const HostRun run = playHost(
            {
                    command(setupCommand, plainList(3, submitHost)),
                    step("click", "getQueueListButtonDistributed"),
                    step("wait", 2500),
                    step("dump", "defaultQueueComboDistributed"),
                    step("dump", "QelSimSetup"),
            },
            setUp ? clusterFolder() : empty.filePath(QStringLiteral("none")));
    QVERIFY2(run.exitCode == 0, qPrintable(run.dump()));
    const QJsonObject combo = run.widget(QStringLiteral("defaultQueueComboDistributed"));
    if (message.isEmpty()) {
        QVERIFY2(run.clusterMessages().isEmpty(), qPrintable(run.dump()));
        // This count is what tells an answered request from an unanswered one. The items do not,
        // because the combo holds the same three names in the other branch as well.
        QCOMPARE(run.returns(queuesAnswer), 1);
        QCOMPARE(combo.value(QLatin1String("items")).toArray(),
                 QJsonArray::fromStringList(partitions()));
        QCOMPARE(combo.value(QLatin1String("current")).toString(), QStringLiteral("long"));
        QCOMPARE(run.widget(QStringLiteral("QelSimSetup")).value(QLatin1String("enabled")).toBool(),
                 true);
    } else {
        QCOMPARE(run.returns(queuesAnswer), 0);
        QCOMPARE(run.clusterMessages().size(), 1);
        QVERIFY2(run.clusterMessages().first().contains(message), qPrintable(run.dump()));
        // The host repeats its message on standard error. Just the part up to the first line break
        // is looked for there; a message without a break is compared whole.
        QVERIFY2(run.errors.contains(message.section(QLatin1Char('\n'), 0, 0)),
                 qPrintable(run.errors));
        // A request without an answer must leave the combo's choices alone: the three queues are
        // still offered, neither emptied nor cut short.
        QCOMPARE(combo.value(QLatin1String("items")).toArray(),
                 (QJsonArray{ "short", "long", "night" }));
    }
}

// The start modes are 1 for now, 2 for a given time and 3 for after other jobs; the expire modes
// are 1 for none and 2 for a given time. The seconds matter in mode 2 alone, where they put the
// begin 4 s ahead: far enough to see the job wait, near enough to see it finish.
void tst_Engines::shouldSubmitTheJobOfEachStartMode_data()
{
    QTest::addColumn<int>("startMode");
    QTest::addColumn<int>("expireMode");
    QTest::addColumn<int>("beginInSeconds");

    QTest::newRow("now, never expires") << 1 << 1 << 0;
    QTest::newRow("at a time") << 2 << 1 << 4;
    QTest::newRow("after jobs") << 3 << 1 << 0;
    QTest::newRow("now, expires at a time") << 1 << 2 << 0;
}

// Follows one job from the dialog to its output file. The options are checked first in Slurm's
// record soon after the submission, then the job is awaited and its start, its dependencies and
// its output are checked. That order matters: a dependency is shown as unfulfilled only while the
// jobs before it still run.
void tst_Engines::shouldSubmitTheJobOfEachStartMode()
{
    QFETCH(int, startMode);
    QFETCH(int, expireMode);
    QFETCH(int, beginInSeconds);

    const QString name = uniqueName("qelsim-e2e");
    // Taken once, so that the text typed into the dialog and the times expected from Slurm come
    // from the same moment. A second reading of the clock could fall into the next second or
    // minute and fail the comparison.
    const QDateTime now = QDateTime::currentDateTime();
    const QString begin =
            now.addSecs(beginInSeconds).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // The deadline is typed without seconds. With now at 10:15:42 the text ends in 11:15, and
    // Slurm then shows 11:15:00, which is why the check further down adds :00 to a time cut to the
    // minute.
    const QString deadline = now.addSecs(3600).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    // The jobs this one waits for: two of one name and one of another.
    QStringList prepIds;
    const QString prep = uniqueName("qelsim-prep");
    // Three jobs under two names: the host is given the two names and has to find all three ids.
    // Sleeping for 3 s keeps the jobs unfinished while the host looks them up and submits, so the
    // dependency can still be seen as unfulfilled.
    if (startMode == 3) {
        for (const QString &prepName : { prep, prep, prep + QStringLiteral("-b") }) {
            prepIds << engine(QStringLiteral("sbatch"),
                              { QStringLiteral("--parsable"),
                                QStringLiteral("--job-name=") + prepName,
                                QStringLiteral("--output=/dev/null"),
                                QStringLiteral("--wrap=sleep 3") })
                               .trimmed();
        }
        // An sbatch that failed leaves an empty id in the list. A null QString compares equal to
        // an empty one, so this finds it.
        QVERIFY(!prepIds.contains(QString()));
    }
    // The 2 in front of the resource string switches it on; tests that pass 0 and an empty text do
    // without one. Its two options come back below as the time limit and the comment of the job,
    // and the single quotes keep the comment with its space one word.
    const QJsonArray list = setupList(3, QString(), { 2, "--time=5 --comment='e2e run'" },
                                      { name, startMode, "", "", expireMode, "", 0, "" });
    // The steps run in order: the command opens the dialog, the typing fills the field that the
    // mode needs, and Ok and submit come last. A text typed after Ok would not reach the
    // submission.
    QJsonArray steps{ command(advancedCommand, list) };
    if (startMode == 2)
        steps << typing("startAtTimeFieldAdvanced", begin);
    if (startMode == 3)
        steps << typing("startAfterJobsFieldAdvanced", QStringLiteral("['%1', '%1-b']").arg(prep));
    if (expireMode == 2)
        steps << typing("expireAtTimeFieldAdvanced", deadline);
    steps << step("button", "Ok") << step("submit", true) << step("wait", 1500);
    const HostRun run = playHost(steps);
    QVERIFY2(run.exitCode == 0, qPrintable(run.dump()));
    QVERIFY2(run.clusterMessages().isEmpty(), qPrintable(run.dump()));
    const QString id = jobOf(run);
    QVERIFY2(!id.isEmpty(), qPrintable(run.dump()));

    const QString info = jobInfo(id);
    // The line break at the end makes this match the whole name; without it a longer name that
    // starts the same would pass. The space after the partition below does the same for that
    // field.
    QVERIFY2(info.contains(QStringLiteral("JobName=%1\n").arg(name)), qPrintable(info));
    QVERIFY2(info.contains(QLatin1String("Partition=long ")), qPrintable(info));
    // Slurm reads a bare number given to --time as minutes, so --time=5 is shown as 00:05:00.
    QVERIFY2(info.contains(QLatin1String("TimeLimit=00:05:00")), qPrintable(info));
    QVERIFY2(info.contains(QLatin1String("Comment=e2e run")), qPrintable(info));
    if (startMode == 2)
        QVERIFY2(info.contains(QStringLiteral("EligibleTime=%1")
                                       .arg(slurmTime(now.addSecs(beginInSeconds)))),
                 qPrintable(info));
    // The names typed as ['prep', 'prep-b'] have to become one option with the ids in the order of
    // submission: for jobs 41, 42 and 43 it is --dependency=afterany:41:42:43. The arguments are
    // compared whole, so an id too many fails as well.
    if (startMode == 3) {
        QVERIFY2(argsOf(run).contains(QStringLiteral("--dependency=afterany:")
                                      + prepIds.join(QLatin1Char(':'))),
                 qPrintable(argsOf(run).join(QLatin1Char(' '))));
        // Slurm lists each job of a dependency with a state of its own. Looking for the first id
        // is enough to show that Slurm took the option over; the full set is checked in the
        // arguments above.
        QVERIFY2(
                info.contains(
                        QStringLiteral("Dependency=afterany:%1(unfulfilled)").arg(prepIds.first())),
                qPrintable(info));
    }
    if (expireMode == 2)
        QVERIFY2(info.contains(QStringLiteral("Deadline=%1:00")
                                       .arg(now.addSecs(3600).toString(
                                               QStringLiteral("yyyy-MM-ddTHH:mm")))),
                 qPrintable(info));
    else
        QVERIFY2(info.contains(QLatin1String("Deadline=N/A")), qPrintable(info));

    QString finished;
    // The last record read is handed back through the pointer, so a job that does not complete in
    // time is shown in the failure message, and the start time can be taken from it below.
    QVERIFY2(completesWithin(id, completionSeconds, &finished), qPrintable(finished));
    if (startMode == 2) {
        // Takes the text between StartTime= and the next space, so a record with
        // StartTime=2030-05-01T10:00:04 EndTime=... gives 2030-05-01T10:00:04, which is the ISO
        // form that fromString reads.
        const QString started =
                finished.section(QLatin1String("StartTime="), 1).section(QLatin1Char(' '), 0, 0);
        // Slurm's times are whole seconds, while now also has milliseconds. With now at
        // 10:00:00.700 the begin was typed as 10:00:04, but now plus 4 s is 10:00:04.700; the 999
        // ms taken off let a start at exactly 10:00:04 pass, and one at 10:00:03 still fails.
        QVERIFY2(QDateTime::fromString(started, Qt::ISODate)
                         >= now.addSecs(beginInSeconds).addMSecs(-999),
                 qPrintable(finished));
    }
    // The job waited for all three, so once it has completed they must have ended too, and no
    // further waiting is needed here.
    if (startMode == 3) {
        for (const QString &prepId : prepIds)
            QVERIFY2(completed(prepId), qPrintable(jobInfo(prepId)));
    }
    QFile output(clusterFolder() + QStringLiteral("/jobs/%1.out").arg(id));
    QVERIFY2(output.open(QIODevice::ReadOnly), qPrintable(output.fileName()));
    // The id and the name in the output show that the file is the one of this job and that the job
    // learned both when it ran.
    QVERIFY(output.readAll().contains(QStringLiteral("qelsim job %1 (%2)").arg(id, name).toUtf8()));
    // The job's output is its owner's alone.
    QCOMPARE(modeOf(output.fileName()), 0600);
}

// Puts shell syntax into the job name, the mail address and the resource string, and checks that
// sbatch got each as one unchanged argument and that Slurm stored it the same way. A marker file
// would appear if a shell had run one of the values. The finish command is the counterpart: it is
// meant for a shell and has to be evaluated.
void tst_Engines::shouldPassHostileTextsAsPlainValues()
{
    QTemporaryDir marks;
    const QString mark = marks.filePath(QStringLiteral("touched"));
    // arg() replaces all the places of %1, so the command substitution, the backquotes and the
    // redirection each name the same marker file. Any one of them being run is enough to create
    // it.
    const QString hostile = QStringLiteral("it's \"x\"; $(touch %1) `touch %1` | & > %1").arg(mark);
    // The resource string is shell words: the value quoted as a shell would.
    QString escaped = hostile;
    // Within double quotes these four characters keep a special meaning, so each gets a backslash.
    // The backslash itself has to be replaced first: done last, it would double the ones just
    // added, and an escaped quote would turn into an escaped backslash and a quote that ends the
    // string.
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
            .replace(QLatin1Char('"'), QLatin1String("\\\""))
            .replace(QLatin1Char('$'), QLatin1String("\\$"))
            .replace(QLatin1Char('`'), QLatin1String("\\`"));
    const QString comment = hostile + QStringLiteral("\nsecond line");
    const QString resources = QStringLiteral("--comment=\"%1\nsecond line\"").arg(escaped);
    // The shell command is one: the follow-up job runs it, as asked.
    const QString finish = QStringLiteral("echo \"finished; $((6 * 7))\"");
    // The last two entries of the job's list, 2 and a command, ask for a follow-up job that runs
    // the command; 0 and an empty text, as in other tests, ask for none.
    QJsonArray list =
            setupList(3, QString(), { 2, resources }, { hostile, 1, "", "", 1, "", 2, finish });
    // at() returns a copy, so the changed array has to be put back into the list; without that the
    // scenario would run without the mail address. Entries 4 and 5 switch the address on and hold
    // it, as the --mail-user argument below shows.
    QJsonArray distributed = list.at(3).toArray();
    distributed[4] = 2;
    distributed[5] = hostile;
    list[3] = distributed;

    const HostRun run = playHost({ command(advancedCommand, list), step("button", "Ok"),
                                   step("submit", true), step("wait", 1500) });
    QVERIFY2(run.exitCode == 0, qPrintable(run.dump()));
    QVERIFY2(run.clusterMessages().isEmpty(), qPrintable(run.dump()));
    // The arguments are kept apart as sbatch got them. Finding the full text as one element proves
    // that it was neither split at its spaces nor altered on the way.
    const QStringList args = argsOf(run);
    QVERIFY2(args.contains(QStringLiteral("--job-name=") + hostile),
             qPrintable(args.join(QLatin1Char('|'))));
    QVERIFY(args.contains(QStringLiteral("--mail-user=") + hostile));
    QVERIFY(args.contains(QStringLiteral("--comment=") + comment));
    QVERIFY(argsOf(run, 1).contains(QStringLiteral("--wrap=") + finish));

    const QString id = jobOf(run);
    const QString info = jobInfo(id);
    QVERIFY2(info.contains(QStringLiteral("JobName=%1\n").arg(hostile)), qPrintable(info));
    QVERIFY2(info.contains(QStringLiteral("MailUser=%1 MailType=END,FAIL").arg(hostile)),
             qPrintable(info));
    QVERIFY2(info.contains(QStringLiteral("Comment=%1").arg(comment)), qPrintable(info));
    // Index 1 is the second job the host submitted, the follow-up. It starts after the first has
    // ended, so waiting for it covers both, and the first can be checked afterwards without a
    // wait.
    const QString followUp = jobOf(run, 1);
    QString finished;
    QVERIFY2(completesWithin(followUp, completionSeconds, &finished), qPrintable(finished));
    QVERIFY2(completed(id), qPrintable(jobInfo(id)));
    QFile output(clusterFolder() + QStringLiteral("/jobs/%1.out").arg(followUp));
    QVERIFY(output.open(QIODevice::ReadOnly));
    // The output is compared byte for byte: 42 shows that a shell worked out the arithmetic, and
    // the semicolon within the quotes stayed plain text.
    QCOMPARE(output.readAll(), QByteArray("finished; 42\n"));
    // Checked after both jobs have ended, because a value could be run by the job on its node as
    // well as by the host at submission. An earlier look could miss the former.
    QVERIFY2(!QFile::exists(mark), "a value was run by a shell");
}

// Submissions that come to nothing. The field names the input to type into; an empty one means
// that nothing is typed, and "resources" is no input at all but tells the test to put the text
// into the resource string. The message is a part of what the host has to report.
void tst_Engines::shouldShowTheEnginesRefusalAndStayUsable_data()
{
    QTest::addColumn<int>("startMode");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("queue");
    QTest::addColumn<QString>("message");

    QTest::newRow("begin that is no time") << 2 << "startAtTimeFieldAdvanced"
                                           << "tomorrow; $(id)"
                                           << "long"
                                           << "Invalid --begin";
    // The text is a valid time, so it is not refused for its form: it is the submission itself
    // that fails, hence the general message of sbatch.
    QTest::newRow("deadline in the past") << 1 << "expireAtTimeFieldAdvanced"
                                          << "2020-01-01 00:00"
                                          << "long"
                                          << "Batch job submission failed";
    QTest::newRow("unknown job to wait for")
            << 3 << "startAfterJobsFieldAdvanced"
            << "['no-such-job-qelsim']"
            << "long"
            << "no submission: the job is to start after \"no-such-job-qelsim\", but you have no "
               "job of that name";
    // The queue holds a quote and a command substitution, so this row also shows that the name
    // reaches sbatch as plain text and is refused there as a partition that does not exist.
    QTest::newRow("unknown queue") << 1 << ""
                                   << ""
                                   << "express\"; $(id)"
                                   << "invalid partition specified";
    // sbatch prints and succeeds, and takes no job: none is reported.
    for (const char *option : { "--version", "--usage", "--help" })
        QTest::newRow(qPrintable(QStringLiteral("resource string %1").arg(QLatin1String(option))))
                << 1 << "resources" << option << "long"
                << "sbatch gave no job id but: ";
}

// Submits a job that cannot be taken, then opens the dialog again and cancels it in the same host
// process. The refusal has to arrive as a single message about the submission, with no job
// reported, and must not end the host: the exit code stays 0.
void tst_Engines::shouldShowTheEnginesRefusalAndStayUsable()
{
    QFETCH(int, startMode);
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, queue);
    QFETCH(QString, message);
    // The expire mode has to be 2 for the row that types a deadline, and 1 for the others, which
    // have none.
    const bool expires = field == QLatin1String("expireAtTimeFieldAdvanced");
    QJsonArray list = setupList(
            3, QString(), { 0, "" },
            { uniqueName("qelsim-refused"), startMode, "", "", expires ? 2 : 1, "", 0, "" });
    QJsonArray distributed = list.at(3).toArray();
    // The queue is set both as the chosen one and as the sole entry of the list beside it, so that
    // the dialog has the unknown name among its choices and passes it on.
    distributed[8] = queue;
    distributed[9] = QJsonArray{ queue };
    // The resource string as saved, checked.
    const bool resources = field == QLatin1String("resources");
    if (resources) {
        distributed[10] = 2;
        distributed[11] = text;
    }
    list[3] = distributed;
    QJsonArray steps{ command(advancedCommand, list) };
    // The byte array made by toLatin1() lives until the end of the full expression, so the pointer
    // stays valid while typing() runs. It must not be stored for later use.
    if (!field.isEmpty() && !resources)
        steps << typing(field.toLatin1().constData(), text);
    steps << step("button", "Ok") << step("submit", true)
          << step("wait", 1500)
          // The dialog still works: it opens again and cancels.
          << command(advancedCommand, list) << step("button", "Cancel");
    const HostRun run = playHost(steps);
    QVERIFY2(run.exitCode == 0, qPrintable(run.dump()));
    QVERIFY(run.of(QStringLiteral("submitted")).isEmpty());
    const QList<QJsonObject> refused = run.of(QStringLiteral("cluster"));
    QCOMPARE(refused.size(), 1);
    QCOMPARE(refused.first().value(QLatin1String("about")).toString(), QStringLiteral("submit"));
    QVERIFY2(refused.first().value(QLatin1String("message")).toString().contains(message),
             qPrintable(run.dump()));
    // A refusal comes either from sbatch or from the host before it calls sbatch, as for a job
    // name that nobody has. The prefix differs, so both are accepted.
    QVERIFY2(run.errors.contains(QStringLiteral("qelsimhost: sbatch: "))
                     || run.errors.contains(QStringLiteral("qelsimhost: submit: ")),
             qPrintable(run.errors));
    // The last return belongs to the dialog that was opened again and cancelled, which gives 0.
    // The default of -1 makes a return without a value fail instead of passing as a cancel.
    const QList<QJsonObject> returns = run.of(QStringLiteral("return"));
    QCOMPARE(returns.last().value(QLatin1String("value")).toInt(-1), 0);
}

// A resource string with an open quote cannot be split into words, so there is nothing to hand to
// sbatch. Unlike a refusal by sbatch, this one is an error of the step and ends the host with exit
// code 1.
void tst_Engines::shouldRefuseAResourceStringThatDoesNotParse()
{
    const QJsonArray list = setupList(3, QString(), { 2, "--comment='open" },
                                      { "qelsim-open", 1, "", "", 1, "", 0, "" });
    const HostRun run = playHost({ command(advancedCommand, list), step("button", "Ok"),
                                   step("submit", true), step("wait", 500) });
    QCOMPARE(run.exitCode, 1);
    QVERIFY(run.of(QStringLiteral("submitted")).isEmpty());
    const QList<QJsonObject> errors = run.of(QStringLiteral("error"));
    QCOMPARE(errors.size(), 1);
    // Steps are counted from 1: the command is the first, Ok the second, and the submission the
    // third, which is the one that fails.
    QCOMPARE(errors.first().value(QLatin1String("step")).toInt(), 3);
    // Characters are counted from 1 too: --comment= takes up ten, so the quote after it is the
    // eleventh.
    QCOMPARE(errors.first().value(QLatin1String("message")).toString(),
             QStringLiteral("no submission: the resource string does not parse: the single quote "
                            "at character 11 is not closed"));
}

// The names and ids exist only once the jobs have been placed, so the rows hold placeholders in
// braces that the test replaces. The second column tells whether a job of the user's own is found,
// and with it whether a submission may take place.
void tst_Engines::shouldWaitOnlyForTheUsersOwnJobsOfThoseNames_data()
{
    QTest::addColumn<QString>("waitsFor"); // {shared}, {others}, {digits}, {after newline}
    QTest::addColumn<bool>("submits"); // after the root's job of the shared name

    QTest::newRow("another user's job of the same name is none of them") << "{shared}" << true;
    QTest::newRow("a name that only another user's job has") << "{others}" << false;
    QTest::newRow("a name of digits, another job's id") << "{digits}" << false;
    QTest::newRow("a name after a newline in another job's name") << "{after newline}" << false;
}

// Places jobs as two users, then asks the host to wait for a name. Just the submitting user's jobs
// of exactly that name may count; if none is found, the host has to give up the submission and
// must not submit a job without the dependency.
void tst_Engines::shouldWaitOnlyForTheUsersOwnJobsOfThoseNames()
{
    QFETCH(QString, waitsFor);
    QFETCH(bool, submits);
    PlacedJobs placed;
    const QString shared = uniqueName("qelsim-shared");
    const QString others = uniqueName("qelsim-nobodys");
    const QString theirs = placed.place(shared, QStringLiteral("nobody"));
    const QString alone = placed.place(others, QStringLiteral("nobody"));
    // Same name as the job of nobody above, but owned by the user who runs the host. It is the one
    // id that the first row may find.
    const QString mine = placed.place(shared);
    // A name of two lines, whose second reads like another job's line.
    const QString tail = uniqueName("qelsim-tail");
    // In a plain listing with an id and a name to a line, this job's second line would read as the
    // id of nobody's job followed by the tail. A host that split such a listing at line breaks
    // would find a job called by the tail, although no job has that name.
    const QString twoLines = placed.place(QStringLiteral("qelsim-nl\n%1 %2").arg(theirs, tail));
    QVERIFY2(!theirs.isEmpty() && !alone.isEmpty() && !mine.isEmpty() && !twoLines.isEmpty(),
             qPrintable(placed.ids.join(QLatin1Char(' '))));
    QString name = waitsFor;
    // The digits stand for the id of nobody's job. Used as a name it must find nothing, which
    // shows that names are not taken for ids.
    name.replace(QLatin1String("{shared}"), shared)
            .replace(QLatin1String("{others}"), others)
            .replace(QLatin1String("{digits}"), theirs)
            .replace(QLatin1String("{after newline}"), tail);
    const QJsonArray list = setupList(3, QString(), { 0, "" },
                                      { uniqueName("qelsim-after"), 3, "",
                                        QStringLiteral("['%1']").arg(name), 1, "", 0, "" });
    const HostRun run = playHost(
            { command(advancedCommand, list), step("button", "Ok"), step("submit", true) });
    QVERIFY2(run.exitCode == 0, qPrintable(run.dump()));
    const QString id = jobOf(run);
    if (id.size())
        placed.ids << id;
    if (submits) {
        QVERIFY2(run.clusterMessages().isEmpty(), qPrintable(run.dump()));
        // The argument has to end right after the user's own id. Had nobody's job of the same name
        // been added, it would go on with a colon and a second id, and the comparison would fail.
        QVERIFY2(argsOf(run).contains(QStringLiteral("--dependency=afterany:") + mine),
                 qPrintable(run.dump()));
        QVERIFY2(jobInfo(id).contains(
                         QStringLiteral("Dependency=afterany:%1(unfulfilled)").arg(mine)),
                 qPrintable(jobInfo(id)));
    } else {
        QVERIFY2(id.isEmpty(), qPrintable(run.dump()));
        // The message names the text as it was asked for and says why another user's job does not
        // count. It is also the sole message, so nothing was tried after the refusal.
        QCOMPARE(run.clusterMessages(),
                 QStringList{ QStringLiteral("submit: no submission: the job is to start after "
                                             "\"%1\", but you have no job of that name (a job "
                                             "waits only for jobs of the user who submits it)")
                                      .arg(name) });
    }
}

// Puts the path of a script between two options of the resource string. The host's own --wrap has
// to remain an option, and sbatch then refuses the mixture, since a wrapped command takes no
// script. Neither the script nor the wrapped command may run.
void tst_Engines::shouldKeepTheHostsOptionsWhateverTheResourceStringHolds()
{
    // A word that is no option: sbatch would take it for the script, and
    // every option after it for that script's arguments.
    QTemporaryDir scripts;
    const QString script = scripts.filePath(QStringLiteral("run.sh"));
    const QString mark = scripts.filePath(QStringLiteral("ran"));
    QFile file(script);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The script leaves a file when it runs, so its absence at the end shows that sbatch did not
    // take the word for the script to submit.
    file.write(QStringLiteral("#!/bin/sh\ntouch %1\n").arg(mark).toUtf8());
    file.close();
    const QJsonArray list =
            setupList(3, QString(), { 2, QStringLiteral("--time=5 %1 --comment=x").arg(script) },
                      { uniqueName("qelsim-word"), 1, "", "", 1, "", 0, "" });
    const HostRun run = playHost(
            { command(advancedCommand, list), step("button", "Ok"), step("submit", true) });
    QVERIFY2(run.exitCode == 0, qPrintable(run.dump()));
    QVERIFY2(run.of(QStringLiteral("submitted")).isEmpty(), qPrintable(run.dump()));
    QCOMPARE(run.clusterMessages().size(), 1);
    // This wording is sbatch's own and appears only if it saw both --wrap and a further word. It
    // thus proves that the host's option was not swallowed as an argument of the script.
    QVERIFY2(run.clusterMessages().first().contains(
                     QLatin1String("Script arguments not permitted with --wrap option")),
             qPrintable(run.dump()));
    QVERIFY(!QFile::exists(mark));
}

// The submission is the last step, so the host could end before sbatch has given the ids. It has
// to hold on until both the job and its follow-up are reported, or a caller would be left with
// jobs it knows nothing about.
void tst_Engines::shouldReportTheJobsOfAScenarioThatEndsRightAfterSubmitting()
{
    const QString name = uniqueName("qelsim-last");
    const QJsonArray list =
            setupList(3, QString(), { 0, "" }, { name, 1, "", "", 1, "", 2, "echo finished" });
    // No wait after the submission: the host ends with its last step.
    const HostRun run = playHost(
            { command(advancedCommand, list), step("button", "Ok"), step("submit", true) });
    QVERIFY2(run.exitCode == 0, qPrintable(run.dump()));
    QVERIFY2(run.clusterMessages().isEmpty(), qPrintable(run.dump()));
    QCOMPARE(run.of(QStringLiteral("submitted")).size(), 2);
    const QString id = jobOf(run);
    const QString finish = jobOf(run, 1);
    QVERIFY2(jobInfo(id).contains(QStringLiteral("JobName=%1\n").arg(name)),
             qPrintable(jobInfo(id)));
    const QString info = jobInfo(finish);
    // The follow-up's name is the job's name with -finish added, and the line break again rules
    // out a longer name.
    QVERIFY2(info.contains(QStringLiteral("JobName=%1-finish\n").arg(name)), qPrintable(info));
    // The jobs are short, so the follow-up may have run before it is looked up. Slurm no longer
    // shows the dependency then, and the completed state is accepted instead.
    QVERIFY2(info.contains(QStringLiteral("Dependency=afterany:%1").arg(id))
                     || info.contains(QLatin1String("JobState=COMPLETED")),
             qPrintable(info));
}

// Checks the host's job reports from the submission to the end: they concern the host's own jobs
// alone, come after the job was announced, tell of a change each time and end in COMPLETED. A job
// of the same name owned by nobody is there to show that the host follows ids and not names.
void tst_Engines::shouldReportWhatBecomesOfTheJobsItSubmitted()
{
    PlacedJobs placed;
    const QString name = uniqueName("qelsim-followed");
    // Another user's job of the same name is none of the host's.
    const QString theirs = placed.place(name, QStringLiteral("nobody"));
    QVERIFY(!theirs.isEmpty());
    // The first job sleeps for 5 s and the follow-up waits for it, so the 25 s of the scenario
    // have to cover both runs and the scheduling between them. With a shorter wait the host could
    // end before it has seen the last state.
    const QJsonArray list =
            setupList(3, QString(), { 0, "" }, { name, 1, "", "", 1, "", 2, "echo finished" });
    // The host lives until both jobs have ended.
    const HostRun run = playHost({ command(advancedCommand, list), step("button", "Ok"),
                                   step("submit", true), step("wait", 25000) },
                                 clusterFolder(),
                                 { QStringLiteral("--job-command"), QStringLiteral("sleep 5") });
    const QStringList ids{ jobOf(run), jobOf(run, 1) };
    placed.ids << ids;
    QVERIFY2(run.exitCode == 0, qPrintable(run.dump()));
    QVERIFY2(run.clusterMessages().isEmpty(), qPrintable(run.dump()));
    QVERIFY2(!ids.contains(QString()), qPrintable(run.dump()));
    // No report may carry an id other than the two submitted ones, whoever owns that job.
    for (const QJsonObject &report : run.of(QStringLiteral("job")))
        QVERIFY2(ids.contains(report.value(QLatin1String("job")).toString()),
                 qPrintable(run.dump()));
    QVERIFY2(run.reportsOf(theirs).isEmpty(), qPrintable(run.dump()));
    for (const QString &id : ids) {
        const QList<QJsonObject> reports = run.reportsOf(id);
        QVERIFY2(!reports.isEmpty(), qPrintable(run.dump()));
        // Each report is a change, written after the job's submitted event.
        int submittedAt = -1;
        // Looks for the place of the job's submitted event among all events. The start value of -1
        // remains if there is none, and the check below then fails.
        for (int i = 0; i < run.events.size(); ++i) {
            if (run.events.at(i).value(QLatin1String("event")).toString()
                        == QLatin1String("submitted")
                && run.events.at(i).value(QLatin1String("job")).toString() == id)
                submittedAt = i;
        }
        // indexOf() finds the first event equal to the job's first report, so this compares the
        // positions in the order the host wrote them.
        QVERIFY2(submittedAt >= 0 && submittedAt < run.events.indexOf(reports.first()),
                 qPrintable(run.dump()));
        // Neighbouring reports must differ in some field. Equal ones would mean that the host
        // repeats a state it has already told, for instance at each look at the queue.
        for (int i = 1; i < reports.size(); ++i) {
            QJsonObject previous = reports.at(i - 1);
            QVERIFY2(previous != reports.at(i), qPrintable(run.dump()));
        }
        QCOMPARE(reports.last().value(QLatin1String("state")).toString(),
                 QStringLiteral("COMPLETED"));
        QVERIFY2(!reports.last().value(QLatin1String("nodes")).toString().isEmpty(),
                 qPrintable(run.dump()));
    }
    // The job ran long enough to be seen running, on a node of the cluster.
    bool running = false;
    // A report counts when it shows RUNNING and a node together; a running state without a node
    // does not satisfy the test.
    for (const QJsonObject &report : run.reportsOf(ids.first()))
        running = running
                || (report.value(QLatin1String("state")).toString() == QLatin1String("RUNNING")
                    && !report.value(QLatin1String("nodes")).toString().isEmpty());
    QVERIFY2(running, qPrintable(run.dump()));
}

void tst_Engines::shouldAskTheControllerWhenASubmissionGetsNoAnswer_data()
{
    // The resource string's words before the job's own name ("NAME"), and
    // the name the job has then.
    QTest::addColumn<QString>("resources");
    QTest::addColumn<QString>("jobName");
    QTest::newRow("the dialog's name") << ""
                                       << "";
    // The two forms differ in how the name is attached: -J is followed by a space and the name,
    // while --job= takes it directly. The test tells them apart by the equals sign at the end.
    QTest::newRow("-J of the resource string") << "-J"
                                               << "other";
    // Long options may be shortened as long as they stay unambiguous, so sbatch takes --job for
    // --job-name. The host has to read the shortened form the same way, or it would look for the
    // job under the wrong name.
    QTest::newRow("--job abbreviated in the resource string") << "--job="
                                                              << "other";
}

// Holds the controller still during a submission, so that sbatch cannot learn whether its job was
// taken. The host first has to say that the outcome is unknown; once the controller goes on, it
// has to find the job there by name, report its id and submit the follow-up that depends on it.
void tst_Engines::shouldAskTheControllerWhenASubmissionGetsNoAnswer()
{
    QFETCH(QString, resources);
    QFETCH(QString, jobName);
    const qint64 controller = ownController();
    QVERIFY2(controller > 0, "no slurmctld of this cluster's own folder");
    const QString name = uniqueName("qelsim-stalled");
    QString own = name;
    QJsonArray distributed{ 0, "" };
    if (!jobName.isEmpty()) {
        // Builds the name that Slurm will know the job by. With name N, the -J row gives "-J
        // N-other" and the --job= row "--job=N-other", and in both own is N-other. The first row
        // leaves own equal to the dialog's name.
        own = name + QLatin1Char('-') + jobName;
        distributed =
                QJsonArray{ 2,
                            resources + (resources.endsWith(QLatin1Char('=')) ? "" : " ") + own };
    }
    const QJsonArray list =
            setupList(3, QString(), distributed, { name, 1, "", "", 1, "", 2, "echo finished" });
    // The scenario is written and the host is started by hand here, because the test reads the
    // output as it comes and lets the controller go on in the middle of the run.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("scenario.json"));
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(QJsonDocument(
                      QJsonObject{ { QStringLiteral("steps"),
                                     QJsonArray{ command(advancedCommand, list),
                                                 step("button", "Ok"), step("submit", true) } } })
                      .toJson());
    // Closing writes out what is still buffered; the host, which reads the file right after it
    // starts, would otherwise find it incomplete.
    out.close();

    HostRun run;
    {
        // The controller is held before the host starts and until the first message has arrived.
        // Resumed any sooner, it could answer sbatch in time, and the case under test would not
        // occur.
        Stalled stalled(controller);
        QProcess host;
        host.start(QStringLiteral(QELSIM_HOST_PATH),
                   { QStringLiteral("--cluster"), QStringLiteral("local"), file });
        // sbatch gives up (Slurm's own message time-out), and so does the
        // first question to the controller: the host says it does not know.
        QByteArray output;
        QElapsedTimer waited;
        waited.start();
        // Ends on the message, on a host that has exited or after 120 s, whichever comes first.
        // The reads inside wait for a second at most, so the last two are noticed even when
        // nothing is printed.
        while (!output.contains("the outcome of the submission is unknown")
               && host.state() != QProcess::NotRunning && waited.elapsed() < 120000) {
            host.waitForReadyRead(1000);
            output += host.readAllStandardOutput();
        }
        stalled.resume();
        // A host that does not end is killed, and the second wait then collects it, so that the
        // exit code and the rest of its output can be read. After a normal end that wait returns
        // at once.
        if (!host.waitForFinished(120000))
            host.kill();
        host.waitForFinished();
        output += host.readAllStandardOutput();
        run.exitCode = host.exitCode();
        run.errors = QString::fromLocal8Bit(host.readAllStandardError());
        // The host writes one JSON object to a line. The piece after the last line break is empty
        // and is left out, as it would otherwise count as an event without fields.
        for (const QByteArray &line : output.split('\n')) {
            if (!line.trimmed().isEmpty())
                run.events << QJsonDocument::fromJson(line).object();
        }
    }
    QVERIFY2(run.exitCode == 0, qPrintable(run.dump()));
    const QStringList messages = run.clusterMessages();
    // Exactly two messages, in this order: first the doubt, then its resolution. A host that
    // submitted the job again instead of asking would not give the second one.
    QVERIFY2(messages.size() == 2
                     && messages.at(0).startsWith(
                             QLatin1String("submit: the outcome of the submission is unknown"))
                     && messages.at(1).startsWith(QLatin1String(
                             "submit: the outcome is known: the controller holds the job")),
             qPrintable(run.dump()));
    QCOMPARE(run.of(QStringLiteral("submitted")).size(), 2);
    const QString id = jobOf(run);
    QVERIFY2(messages.at(1).contains(QStringLiteral("holds the job, %1,").arg(id)),
             qPrintable(run.dump()));
    QVERIFY2(jobInfo(id).contains(QStringLiteral("JobName=%1\n").arg(own)),
             qPrintable(jobInfo(id)));
    const QString finish = jobOf(run, 1);
    // The follow-up keeps the dialog's name with -finish, even where the resource string renamed
    // the job it follows. Its dependency goes by the id that the controller gave, so the two
    // belong together all the same.
    QVERIFY2(jobInfo(finish).contains(QStringLiteral("JobName=%1-finish\n").arg(name)),
             qPrintable(jobInfo(finish)));
    QVERIFY(argsOf(run, 1).contains(QStringLiteral("--dependency=afterany:") + id));
}

// Each row spoils one thing that makes a folder the cluster's own, and names the reason the host
// has to give. Everything else in the folder is in order, so the refusal can come from that one
// thing alone.
void tst_Engines::shouldUseNothingOfAFolderTheScriptDidNotMake_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("why");

    QTest::newRow("no marker") << "no marker"
                               << "it carries no marker of scripts/cluster";
    QTest::newRow("marker of another folder") << "marker of another folder"
                                              << "it carries no marker of scripts/cluster";
    QTest::newRow("another user's") << "another user's"
                                    << "it belongs to another user";
    QTest::newRow("open to others") << "open to others"
                                    << "others can reach or write it";
    QTest::newRow("symbolic link to the cluster's folder") << "symbolic link"
                                                           << "it is a symbolic link";
}

// Offers the host a folder that looks usable and checks that it refuses it for PVM, for the queue
// request and for a submission. The folder's contents are compared before and after, so a daemon
// or a file left there would show.
void tst_Engines::shouldUseNothingOfAFolderTheScriptDidNotMake()
{
    QFETCH(QString, kind);
    QFETCH(QString, why);
    // A folder that holds what the cluster's holds (its Slurm configuration
    // and PVM host file), so that a host that used it would get answers and
    // start a PVM daemon there.
    QTemporaryDir base;
    const QString folder = base.filePath(QStringLiteral("cluster"));
    // The link leads to the real cluster, which would answer. The refusal thus has to come from
    // the path being a link, not from what lies behind it.
    if (kind == QLatin1String("symbolic link")) {
        QVERIFY(QFile::link(clusterFolder(), folder));
    } else {
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/slurm")));
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/pvm")));
        QVERIFY(QFile::copy(slurmConf(), folder + QStringLiteral("/slurm/slurm.conf")));
        QVERIFY(QFile::copy(clusterFolder() + QStringLiteral("/pvm/hosts"),
                            folder + QStringLiteral("/pvm/hosts")));
        // The marker holds a fixed word and the path of the folder it was made for. That is what
        // gives away a marker copied from another cluster: it names the wrong path.
        QFile marker(folder + QStringLiteral("/.qelsim-cluster"));
        QVERIFY(marker.open(QIODevice::WriteOnly));
        marker.write("qelsim-cluster "
                     + QFile::encodeName(kind == QLatin1String("marker of another folder")
                                                 ? clusterFolder()
                                                 : folder)
                     + '\n');
        marker.close();
        if (kind == QLatin1String("no marker"))
            QVERIFY(marker.remove());
        // getpwnam() returns null where there is no such user, so the pointer is checked before
        // its ids are used. Changing the owner needs root, which initTestCase has made sure of.
        const struct passwd *nobody = ::getpwnam("nobody");
        if (kind == QLatin1String("another user's"))
            QVERIFY(nobody
                    && ::chown(QFile::encodeName(folder).constData(), nobody->pw_uid,
                               nobody->pw_gid)
                            == 0);
        // The folder is set to mode 0700, or 0705 for the row that others can reach. Setting it
        // explicitly keeps the umask of the test run from deciding the outcome: a folder left
        // readable to others would be refused for that instead of for the reason under test.
        QVERIFY(QFile::setPermissions(folder,
                                      kind == QLatin1String("open to others") ? QFile::ReadOwner
                                                      | QFile::WriteOwner | QFile::ExeOwner
                                                      | QFile::ReadOther | QFile::ExeOther
                                                                              : QFile::ReadOwner
                                                      | QFile::WriteOwner | QFile::ExeOwner));
    }
    // Lists the folder itself and its pvm folder, hidden files included. The second list also has
    // the entries for the folder and its parent, which does no harm because both calls return them
    // alike.
    const auto entries = [&folder] {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                + QDir(folder + QStringLiteral("/pvm")).entryList(QDir::AllEntries | QDir::Hidden);
    };
    const QStringList before = entries();

    const HostRun run = playHost(
            {
                    command(setupCommand, plainList(2)),
                    step("click", "startButtonPvm"),
                    step("wait", 1500),
                    command(setupCommand, plainList(3)),
                    step("click", "getQueueListButtonDistributed"),
                    step("wait", 1500),
                    command(advancedCommand,
                            setupList(3, QString(), { 0, "" },
                                      { uniqueName("qelsim-refused"), 1, "", "", 1, "", 0, "" })),
                    step("button", "Ok"),
                    step("submit", true),
            },
            folder);
    const QString refusal = QStringLiteral("refusing the cluster folder %1: %2").arg(folder, why);
    // The refused submission is an error of its step, which makes the exit code 1. The other two
    // requests are refused with messages and let the scenario go on, so there are two messages for
    // three refusals.
    QCOMPARE(run.exitCode, 1);
    const QStringList messages = run.clusterMessages();
    QCOMPARE(messages.size(), 2);
    for (const QString &message : messages)
        QVERIFY2(message.contains(refusal), qPrintable(run.dump()));
    // The start is answered (not started), the queue list is not.
    QCOMPARE(run.returns(startedAnswer), 1);
    QCOMPARE(run.returns(queuesAnswer), 0);
    QVERIFY(run.of(QStringLiteral("submitted")).isEmpty());
    const QList<QJsonObject> errors = run.of(QStringLiteral("error"));
    QCOMPARE(errors.size(), 1);
    // The submission gives the same refusal as the messages, with its own prefix in front, which
    // shows that all three requests apply the same check.
    QVERIFY2(errors.first()
                     .value(QLatin1String("message"))
                     .toString()
                     .startsWith(QStringLiteral("no submission: ") + refusal),
             qPrintable(run.dump()));
    // Compared at the very end, after all three requests had their chance to write something.
    QCOMPARE(entries(), before);
}

// Starts a cluster, has the host follow a job on it, and swaps the folder for one of nobody's
// while the host is still watching. The host has to notice that the folder is not the one it took
// at its start and leave it alone. Afterwards the same configuration is given to squeue on
// purpose, to show that the planted plug-ins would have run.
void tst_Engines::shouldRunNothingOfAFolderAnotherUserMadeAfterStop()
{
    // A cluster of this test's own in a sticky folder that everyone may make
    // folders in, as the docs allow: once its stop removed its folder,
    // nobody makes it anew, with a Slurm configuration that has the engines
    // load nobody's own plug-in.
    QTemporaryDir work(QStringLiteral("/tmp/qelsim-planted-XXXXXX"));
    QVERIFY(work.isValid());
    const QString open = work.filePath(QStringLiteral("open"));
    QVERIFY(QDir().mkdir(open));
    // A temporary folder is made for its owner alone. Others need to pass through it to reach the
    // open folder inside, so it becomes 0755, while that inner one gets 01777: anybody may make
    // entries there, but may not remove those of others.
    QVERIFY(::chmod(QFile::encodeName(work.path()).constData(), 0755) == 0);
    QVERIFY(::chmod(QFile::encodeName(open).constData(), 01777) == 0);
    const QString folder = open + QStringLiteral("/cluster");
    QString said;
    // Tells whether the cluster still has to be stopped. plant() clears it, and both the clean-up
    // below and the event callback go by it.
    bool running = clusterScript(
            { QStringLiteral("start"), QStringLiteral("--nodes"), QStringLiteral("1") }, &said,
            folder);
    // Runs on every way out of the test, failed checks included. It is declared after the
    // temporary folder and so runs before that is deleted: the cluster is stopped first, then its
    // folder removed. With --one-file-system, rm leaves alone whatever is mounted below the
    // folder.
    const auto cleanup = qScopeGuard([&] {
        QString stopped;
        if (running && !clusterScript({ QStringLiteral("stop") }, &stopped, folder))
            qWarning("scripts/cluster stop: %s", qPrintable(stopped));
        QProcess::execute(QStringLiteral("rm"),
                          { QStringLiteral("-rf"), QStringLiteral("--one-file-system"), folder });
    });
    QVERIFY2(running, qPrintable(said));
    const QString plugins = open + QStringLiteral("/plugins");
    // What the planted plug-ins wrote when something loaded them.
    const auto ran = [&plugins] {
        return QDir(plugins).entryList({ QStringLiteral("*.ran") }, QDir::Files);
    };
    // Stops the cluster, which removes its folder, and makes the folder anew as nobody with a
    // marker, a configuration and the plug-ins. The result is a null string on success, otherwise
    // the reason of the failure. The order is needed: nobody cannot make a folder that is still
    // there under root's name.
    const auto plant = [&] {
        QString stopped;
        // Cleared before the stop, so that a later job event does not plant a second time and the
        // clean-up does not stop the cluster again.
        running = false;
        if (!clusterScript({ QStringLiteral("stop") }, &stopped, folder))
            return stopped;
        const QString conf = QStringLiteral("ClusterName=planted\nSlurmctldHost=localhost\n"
                                            "PluginDir=%1\nAuthType=auth/planted\n")
                                     .arg(plugins);
        // Three steps as nobody, each of which has to succeed. In the shell calls the word sh
        // after the script becomes $0, so the arguments after it start at $1. The copying ends
        // with a test for auth_munge.so, which fails the step if no installed plug-in was found to
        // take names from. The last step gives the folder mode 0700, as the host expects, and lets
        // anybody write into the plug-in folder, so that a plug-in can leave its mark whoever
        // loads it.
        if (!asNobody({ QStringLiteral("mkdir"), QStringLiteral("-p"),
                        folder + QStringLiteral("/slurm"), folder + QStringLiteral("/pvm"),
                        plugins })
            // Under the name of every plug-in Slurm has, too: whichever a
            // client loads first is nobody's.
            || !asNobody({ QStringLiteral("sh"), QStringLiteral("-c"),
                           QStringLiteral("for f in \"$1\" /usr/lib/*/slurm-wlm/*.so "
                                          "/usr/lib*/slurm/*.so; do [ -f \"$f\" ] && cp \"$1\" "
                                          "\"$2/${f##*/}\"; done; [ -f \"$2/auth_munge.so\" ]"),
                           QStringLiteral("sh"), QStringLiteral(QELSIM_PLANTED_PLUGIN), plugins })
            || !asNobody({ QStringLiteral("sh"), QStringLiteral("-c"),
                           QStringLiteral("printf '%s' \"$1\" > \"$2\"/slurm/slurm.conf; "
                                          "echo \"qelsim-cluster $2\" > \"$2\"/.qelsim-cluster; "
                                          "chmod 700 \"$2\"; chmod 777 \"$3\""),
                           QStringLiteral("sh"), conf, folder, plugins }))
            return QStringLiteral("nobody could not make the folder anew");
        return QString();
    };
    // Starts out as a failure text and is replaced by the result of plant(). If the host reports
    // no job, nothing is planted and the check below says so, instead of the test passing without
    // having tried anything.
    QString planting = QStringLiteral("the host reported no job");
    const QString name = uniqueName("qelsim-planted");
    const HostRun run = playHost(
            { command(advancedCommand,
                      setupList(3, QString(), { 0, "" }, { name, 1, "", "", 1, "", 0, "" })),
              step("button", "Ok"), step("submit", true), step("wait", 30000) },
            folder, { QStringLiteral("--job-command"), QStringLiteral("sleep 5") },
            [&](const QJsonObject &event) {
                // The cluster stops while the host follows its job.
                if (event.value(QLatin1String("event")).toString() == QLatin1String("job")
                    && running)
                    planting = plant();
            });
    // Comes before the other checks, since they mean little unless the folder was really swapped.
    QVERIFY2(planting.isEmpty(), qPrintable(planting + QStringLiteral("\n") + run.dump()));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Has to be read before squeue is run below, because that run makes the plug-ins leave their
    // marks on purpose.
    QVERIFY2(ran().isEmpty(),
             qPrintable(QStringLiteral("nobody's plug-ins ran: %1\n%2")
                                .arg(ran().join(QLatin1Char(' ')), run.dump())));
    QVERIFY2(run.exitCode == 0, qPrintable(run.dump()));
    QCOMPARE(run.of(QStringLiteral("submitted")).size(), 1);
    const QStringList messages = run.clusterMessages();
    // The host tells once that the folder has changed, although it goes on for up to 30 s; a
    // message at each look at the queue would fail the count.
    QVERIFY2(messages.size() == 1
                     && messages.first().startsWith(
                             QStringLiteral("folder: the cluster folder %1 is no longer the one "
                                            "the host took (")
                                     .arg(folder)),
             qPrintable(run.dump()));
    // The plug-ins are ones that the host's squeue loads: without the
    // folder's guard its job watch would have run them, as root.
    QProcess squeue;
    // SLURM_CONF points Slurm's commands to a configuration file. The variable goes into the
    // environment of this one process and leaves the test's own untouched.
    environment.insert(QStringLiteral("SLURM_CONF"), folder + QStringLiteral("/slurm/slurm.conf"));
    squeue.setProcessEnvironment(environment);
    // Run as nobody, who owns the folder and can read the configuration in it, so the planted code
    // gets no more rights than its owner has. What squeue returns does not matter, just that it
    // loaded a plug-in.
    squeue.start(QStringLiteral("runuser"),
                 { QStringLiteral("-u"), QStringLiteral("nobody"), QStringLiteral("--"),
                   QStringLiteral("squeue"), QStringLiteral("--json") });
    QVERIFY(squeue.waitForFinished(30000));
    QVERIFY2(!ran().isEmpty(), "the planted plug-ins are none that squeue loads");
}

// Sends a host request after the daemon was stopped and lets the dialog's watchdog expire. The 46
// s are one more than the watchdog's 45, so its box is there when the next step answers it. The
// scenario then starts PVM and asks again, to show that the dialog recovers.
void tst_Engines::shouldTimeOutWhenTheClusterIsStoppedWhileARequestWaits()
{
    const HostRun run = playHost({
            command(setupCommand, plainList(2)),
            step("click", "stopButtonPvm"),
            step("answer", "Yes"),
            step("wait", 1500),
            step("click", "getHostListButtonPvm"),
            step("wait", 46000),
            step("answer", "Ok"),
            step("dump", "QelSimSetup"),
            step("click", "startButtonPvm"),
            step("wait", 3000),
            step("click", "getHostListButtonPvm"),
            step("wait", 1500),
            step("dump", "QelSimSetup"),
            step("dump", "defaultRemoteHostCombo"),
    });
    QVERIFY2(run.exitCode == 0, qPrintable(run.dump()));
    const QList<QJsonObject> boxes = run.of(QStringLiteral("box"));
    QCOMPARE(boxes.size(), 2); // the halt's question, then the time-out
    QCOMPARE(boxes.last().value(QLatin1String("text")).toString(),
             QStringLiteral("Pvm Execution.\nWait for setup of cluster timed out.\n"));
    QCOMPARE(run.returns(startedAnswer), 1);
    // Two requests were sent, but the one that timed out must stay without an answer, so a single
    // one is counted.
    QCOMPARE(run.returns(hostsAnswer), 1);
    QCOMPARE(run.widget(QStringLiteral("QelSimSetup")).value(QLatin1String("enabled")).toBool(),
             true);
    QCOMPARE(run.widget(QStringLiteral("defaultRemoteHostCombo"))
                     .value(QLatin1String("items"))
                     .toArray(),
             QJsonArray{ shortHostName() });
}

// PVM has to list the hosts of all nodes, and the dialog has to take them over as they are.
void tst_Engines::shouldListEveryNodesHost()
{
    const QStringList nodes = clusterNodes();
    const HostRun run = playHost({
            command(setupCommand, plainList(2)),
            step("click", "getHostListButtonPvm"),
            step("wait", 1500),
            step("dump", "defaultRemoteHostCombo"),
            step("dump", "QelSimSetup"),
    });
    QVERIFY2(run.exitCode == 0, qPrintable(run.dump()));
    QVERIFY2(run.clusterMessages().isEmpty(), qPrintable(run.dump()));
    QCOMPARE(run.returns(hostsAnswer), 1);
    const QStringList hosts = run.sortedItems(QStringLiteral("defaultRemoteHostCombo"));
    // The items are sorted before the comparison, so the order in which the hosts joined the
    // virtual machine does not matter. A missing, extra or repeated host still fails.
    QCOMPARE(hosts, nodes);
    QCOMPARE(run.widget(QStringLiteral("QelSimSetup")).value(QLatin1String("enabled")).toBool(),
             true);
}

// Three ways to reach the same controller: by leaving the submit host empty, by its name on the
// test network, and by name with 6817, the port on which Slurm's controller listens by default.
void tst_Engines::shouldListTheQueuesOfTheSubmitHost_data()
{
    QTest::addColumn<QString>("submitHost");

    QTest::newRow("local controller") << QString();
    QTest::newRow("by name") << QStringLiteral("submit");
    QTest::newRow("by name and port") << QStringLiteral("submit:6817");
}

// All rows expect the same three queues, so the test shows that the way the controller is named
// makes no difference to the answer.
void tst_Engines::shouldListTheQueuesOfTheSubmitHost()
{
    QFETCH(QString, submitHost);
    const HostRun run = playHost({
            command(setupCommand, plainList(3, submitHost)),
            step("click", "getQueueListButtonDistributed"),
            step("wait", 2500),
            step("dump", "defaultQueueComboDistributed"),
            step("dump", "QelSimSetup"),
    });
    QVERIFY2(run.exitCode == 0, qPrintable(run.dump()));
    QVERIFY2(run.clusterMessages().isEmpty(), qPrintable(run.dump()));
    QCOMPARE(run.returns(queuesAnswer), 1);
    QCOMPARE(run.widget(QStringLiteral("defaultQueueComboDistributed"))
                     .value(QLatin1String("items"))
                     .toArray(),
             (QJsonArray{ "short", "long", "night" }));
    QCOMPARE(run.widget(QStringLiteral("QelSimSetup")).value(QLatin1String("enabled")).toBool(),
             true);
}

// Submits as many jobs as there are nodes from one accepted dialog, and asks Slurm where each ran.
// Sleeping for 20 s makes the jobs overlap; short ones could all run on the same node, one after
// the other.
void tst_Engines::shouldRunTheJobsOnMoreThanOneNode()
{
    const QStringList nodes = clusterNodes();
    // Each job takes both cores of a node for a while, so that the next one
    // the scheduler places goes to another node.
    const QString name = uniqueName("qelsim-nodes");
    const QJsonArray list =
            setupList(3, QStringLiteral("submit"), { 2, "--cpus-per-task=2 --time=5" },
                      { name, 1, "", "", 1, "", 0, "" });
    QJsonArray steps{ command(advancedCommand, list), step("button", "Ok") };
    for (int i = 0; i < nodes.size(); ++i)
        steps << step("submit", true);
    steps << step("wait", 1500);
    const HostRun run = playHost(steps, clusterFolder(),
                                 { QStringLiteral("--job-command"), QStringLiteral("sleep 20") });
    QStringList ids;
    for (int i = 0; i < nodes.size(); ++i)
        ids << jobOf(run, i);
    // Declared once the ids are known and ahead of the first check, so the jobs are cancelled on
    // any way out. Left running, they would hold the nodes that later tests need.
    const auto cancel = qScopeGuard([&ids] { engine(QStringLiteral("scancel"), ids); });
    QVERIFY2(run.exitCode == 0, qPrintable(run.dump()));
    QVERIFY2(run.clusterMessages().isEmpty(), qPrintable(run.dump()));
    QVERIFY2(!ids.contains(QString()), qPrintable(run.dump()));
    QSet<QString> used;
    for (const QString &id : ids) {
        QString last;
        const QString node = batchHostWithin(id, completionSeconds, &last);
        QVERIFY2(nodes.contains(node), qPrintable(last));
        used.insert(node);
    }
    // More than one node is enough. Asking for all of them would make the test depend on how the
    // scheduler spreads the jobs.
    QVERIFY2(used.size() > 1, qPrintable(QStringList(used.begin(), used.end()).join(' ')));
}

// A delay of 0 stands for a cut link. In the other row the link works, but an answer takes 16 s,
// one more than a query may last, so to the host both have to look the same.
void tst_Engines::shouldGiveNoQueueListWhileTheControllersLinkIsCut_data()
{
    QTest::addColumn<int>("delayMs"); // 0: cut

    QTest::newRow("cut") << 0;
    // Above the 15 s time limit of each Slurm query of the host.
    QTest::newRow("delayed beyond the time limit") << 16000;
}

// Asks for the queues while the controller cannot be reached in time, heals the link and asks
// again. The first request ends in a message and no answer, the second in an answer.
void tst_Engines::shouldGiveNoQueueListWhileTheControllersLinkIsCut()
{
    QFETCH(int, delayMs);
    const QJsonArray steps{
        command(setupCommand, plainList(3, QStringLiteral("submit"))),
        step("click", "getQueueListButtonDistributed"),
        step("wait", 2500),
        step("dump", "QelSimSetup"),
    };
    const std::unique_ptr<LinkFault> fault = controllersLinkFault(delayMs);
    QVERIFY(fault->isOn());
    // The request waits out scontrol's time limit, which the scenario waits for.
    QJsonArray waiting = steps;
    // Goes in at index 2, between the click and the wait already there. The request thus has 19.5
    // s in all, past the 15 s after which the host gives up, so its message is in before the
    // scenario ends.
    waiting.insert(2, step("wait", 17000));
    const HostRun cutOff = playHost(waiting);
    QVERIFY2(cutOff.exitCode == 0, qPrintable(cutOff.dump()));
    QCOMPARE(cutOff.returns(queuesAnswer), 0);
    QCOMPARE(cutOff.clusterMessages().size(), 1);
    QVERIFY2(cutOff.clusterMessages().first().contains(
                     QLatin1String("the controller \"submit\" does not answer: no answer")),
             qPrintable(cutOff.dump()));
    // The dialog waits for its watchdog.
    QCOMPARE(cutOff.widget(QStringLiteral("QelSimSetup")).value(QLatin1String("enabled")).toBool(),
             false);

    // Healed before the second scenario, which uses the steps without the added wait: the answer
    // then has to come within 2.5 s.
    fault->heal();
    // The nodes reach the controller over its link too: all of them answer
    // again before the tests after this one.
    QString last;
    QVERIFY2(nodesIdleWithin(completionSeconds, &last), qPrintable(last));
    const HostRun healed = playHost(steps);
    QVERIFY2(healed.clusterMessages().isEmpty(), qPrintable(healed.dump()));
    QCOMPARE(healed.returns(queuesAnswer), 1);
}

void tst_Engines::shouldTimeOutAndAnswerAgainWhenTheControllersLinkIsCutAndRestored_data()
{
    // The same two faults apply here, so the rows are taken over by calling the other function. A
    // row added there is run by this test as well.
    shouldGiveNoQueueListWhileTheControllersLinkIsCut_data();
}

// Like the test above, but within one host process and past the dialog's watchdog: the request
// fails, the box appears, and the same dialog then gets its queues over the restored link.
void tst_Engines::shouldTimeOutAndAnswerAgainWhenTheControllersLinkIsCutAndRestored()
{
    QFETCH(int, delayMs);
    const std::unique_ptr<LinkFault> fault = controllersLinkFault(delayMs);
    QVERIFY(fault->isOn());
    // The link comes back once the host has given up on the controller.
    const HostRun run = playHost(
            {
                    command(setupCommand, plainList(3, QStringLiteral("submit"))),
                    step("click", "getQueueListButtonDistributed"),
                    step("wait", 46000),
                    step("answer", "Ok"),
                    step("dump", "QelSimSetup"),
                    step("click", "getQueueListButtonDistributed"),
                    step("wait", 2500),
                    step("dump", "QelSimSetup"),
                    step("dump", "defaultQueueComboDistributed"),
            },
            clusterFolder(), {}, [&fault](const QJsonObject &event) {
                // The first cluster message says that the host has given up on the controller.
                // Healing then, and not after a fixed time, makes sure that the first request has
                // failed, and leaves the nodes the rest of the 46 s to come back before the
                // second.
                if (event.value(QLatin1String("event")).toString() == QLatin1String("cluster"))
                    fault->heal();
            });
    QVERIFY2(run.exitCode == 0, qPrintable(run.dump()));
    // The callback is the only place where this test heals the link, so a fault that is off proves
    // that the message came while the scenario ran.
    QVERIFY2(!fault->isOn(), qPrintable(run.dump()));
    const QList<QJsonObject> boxes = run.of(QStringLiteral("box"));
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first().value(QLatin1String("text")).toString(),
             QStringLiteral("Pvm Execution.\nWait for get queues request timed out.\n"));
    // Of the two requests just the second is answered. An answer to the first that came in late
    // would make it two.
    QCOMPARE(run.returns(queuesAnswer), 1);
    QVERIFY2(showsTheQueues(run), qPrintable(run.dump()));
    QString last;
    QVERIFY2(nodesIdleWithin(completionSeconds, &last), qPrintable(last));
}

// A slow controller is not a dead one: the answer comes late but within all time limits, and the
// dialog has to take it without a message or a time-out box. The test times the answer itself, to
// be sure that the delay was really in effect.
void tst_Engines::shouldTakeTheLateQueueListOfADelayedController()
{
    // scontrol ping and sinfo each take a few round trips, each within its
    // 15 s time limit, together well within the dialog's 45 s.
    constexpr int delayMs = 700;
    LinkDelay delay(delayMs);
    QVERIFY2(delay.isOn(), qPrintable(delay.said()));
    QElapsedTimer clock;
    clock.start();
    // Both stay at -1 if their event is not seen. A missing call fails the first half of the check
    // below, and a missing answer makes the difference negative, which fails the second.
    qint64 askedMs = -1;
    qint64 answeredMs = -1;
    const HostRun run = playHost(
            {
                    command(setupCommand, plainList(3, QStringLiteral("submit"))),
                    step("click", "getQueueListButtonDistributed"),
                    step("wait", 30000),
                    step("dump", "QelSimSetup"),
                    step("dump", "defaultQueueComboDistributed"),
            },
            clusterFolder(), {}, [&](const QJsonObject &event) {
                const QString kind = event.value(QLatin1String("event")).toString();
                if (kind == QLatin1String("call")
                    && event.value(QLatin1String("function")).toString()
                            == QLatin1String("ZedazoDeSetup_requestQueueData"))
                    askedMs = clock.elapsed();
                if (kind == QLatin1String("return")
                    && event.value(QLatin1String("command")).toString() == queuesAnswer)
                    answeredMs = clock.elapsed();
            });
    // Healed ahead of the checks, a failure of which would leave the function early.
    delay.heal();
    QVERIFY2(run.exitCode == 0, qPrintable(run.dump()));
    QVERIFY2(run.clusterMessages().isEmpty(), qPrintable(run.dump()));
    QVERIFY2(run.of(QStringLiteral("box")).isEmpty(), qPrintable(run.dump()));
    QCOMPARE(run.returns(queuesAnswer), 1);
    // Late: the delay was on the answer's way, over several round trips.
    QVERIFY2(askedMs >= 0 && answeredMs - askedMs >= 6 * delayMs,
             qPrintable(QStringLiteral("asked at %1 ms, answered at %2 ms\n%3")
                                .arg(askedMs)
                                .arg(answeredMs)
                                .arg(run.dump())));
    QVERIFY2(showsTheQueues(run), qPrintable(run.dump()));
    QString last;
    QVERIFY2(nodesIdleWithin(completionSeconds, &last), qPrintable(last));
}

// Cuts off the node a job runs on and follows, through the host's reports, how Slurm requeues the
// job and runs it elsewhere. A second host then submits while the node is still away, and its job
// must not land there. At the end the link is healed and the node set back to work for the tests
// that follow.
void tst_Engines::shouldPlaceTheNextJobOnANodeThatIsUpWhenOneIsCutOff()
{
    const QStringList nodes = clusterNodes();
    const QJsonArray list = setupList(3, QStringLiteral("submit"), { 2, "--time=5" },
                                      { uniqueName("qelsim-lost"), 1, "", "", 1, "", 0, "" });
    // The host lives through the node's failure (SlurmdTimeout) and the
    // job's requeue, and reports them as the controller does.
    const QJsonArray steps{ command(advancedCommand, list), step("button", "Ok"),
                            step("submit", true), step("wait", 100000) };
    const QStringList sleeping{ QStringLiteral("--job-command"), QStringLiteral("sleep 120") };
    QString id;
    QString lost;
    std::unique_ptr<LinkCut> cut;
    bool released = false;
    // The id is captured by reference, because it is filled in only while the host runs. The guard
    // is set up before that, so a job still sleeping is cancelled whichever check fails.
    const auto cancel = qScopeGuard([&id] {
        if (!id.isEmpty())
            engine(QStringLiteral("scancel"), { id });
    });
    // Drives the test from the host's own events. The submitted event gives the id; the first
    // RUNNING report names the node, which is then cut off; the first report with a restart lets
    // the requeued job start. Events of other kinds and of other jobs are passed over.
    const HostRun first = playHost(steps, clusterFolder(), sleeping, [&](const QJsonObject &event) {
        const QString kind = event.value(QLatin1String("event")).toString();
        if (kind == QLatin1String("submitted"))
            id = event.value(QLatin1String("job")).toString();
        if (kind != QLatin1String("job") || event.value(QLatin1String("job")).toString() != id)
            return;
        const QString state = event.value(QLatin1String("state")).toString();
        const int restarts = event.value(QLatin1String("restarts")).toInt();
        // Cut off, once it runs there, the node the host reports the job on.
        if (!cut && state == QLatin1String("RUNNING") && restarts == 0) {
            lost = event.value(QLatin1String("nodes")).toString();
            // The cut is made only if the text is the name of one known node. An empty text or a
            // list of nodes leaves cut unset, and the checks after the run fail with the host's
            // output.
            if (nodes.contains(lost))
                cut = std::make_unique<LinkCut>(lost, QString());
        }
        // Slurm holds a requeued job back (BeginTime) for two minutes.
        if (restarts > 0 && !released) {
            // Several reports can carry a restart count above 0, so the flag keeps the update to
            // one. Without that start time the job would stay held back for longer than the
            // scenario lasts.
            released = true;
            engine(QStringLiteral("scontrol"),
                   { QStringLiteral("update"), QStringLiteral("JobId=") + id,
                     QStringLiteral("StartTime=now") });
        }
    });
    QVERIFY2(!id.isEmpty(), qPrintable(first.dump()));
    QVERIFY2(nodes.contains(lost), qPrintable(first.dump()));
    QVERIFY2(cut && cut->isOn(), qPrintable(first.dump()));
    QVERIFY2(first.exitCode == 0, qPrintable(first.dump()));
    // What the host reported: the job running on the node, requeued with
    // what became of that node (down, in Slurm's words), then running on
    // another node, every report still after the job's submitted event.
    const QList<QJsonObject> reports = first.reportsOf(id);
    // The first report with a restart is the one that has to explain what happened: which node was
    // lost and why the job waits.
    const auto requeued = std::find_if(reports.begin(), reports.end(), [](const QJsonObject &r) {
        return r.value(QLatin1String("restarts")).toInt() > 0;
    });
    QVERIFY2(requeued != reports.end(), qPrintable(first.dump()));
    // Slurm may requeue the job before it marks the node down: then the node
    // is still in its state of before, marked as not responding ("mix*").
    const QJsonArray lostNodes = requeued->value(QLatin1String("lostNodes")).toArray();
    // An entry is the node's name and its state, separated by a space, so "n2 down*" splits into
    // n2 and down*. Any number of entries other than one gives an empty list, which the size check
    // below refuses before the parts are read.
    const QStringList lostReport = lostNodes.size() == 1
            ? lostNodes.first().toString().split(QLatin1Char(' '))
            : QStringList();
    QVERIFY2(lostReport.size() >= 2 && lostReport[0] == lost
                     && (lostReport[1].startsWith(QLatin1String("down"))
                         || lostReport[1].endsWith(QLatin1Char('*'))),
             qPrintable(first.dump()));
    QVERIFY2(!requeued->value(QLatin1String("reason")).toString().isEmpty(),
             qPrintable(first.dump()));
    // Searches from the requeued report on, not from the beginning, where it would find the job's
    // first run on the node that was lost.
    const auto rerun = std::find_if(requeued, reports.end(), [](const QJsonObject &r) {
        return r.value(QLatin1String("state")).toString() == QLatin1String("RUNNING");
    });
    QVERIFY2(rerun != reports.end(), qPrintable(first.dump()));
    const QString rerunOn = rerun->value(QLatin1String("nodes")).toString();
    QVERIFY2(nodes.contains(rerunOn) && rerunOn != lost, qPrintable(first.dump()));
    QString last;
    // Both forms that count as lost are accepted: a state that starts with down, and any state
    // with the asterisk by which Slurm marks a node that does not respond.
    QVERIFY2(nodeStateWithin(
                     lost,
                     [](const QString &state) {
                         return state.startsWith(QLatin1String("down"))
                                 || state.endsWith(QLatin1Char('*'));
                     },
                     completionSeconds, &last),
             qPrintable(last));

    // The next submission, while the node is still cut off, runs on one that
    // is up, and the host reports it there.
    const QJsonArray nextSteps{ command(advancedCommand, list), step("button", "Ok"),
                                step("submit", true), step("wait", 15000) };
    const HostRun next = playHost(nextSteps);
    const QString nextId = jobOf(next);
    const auto cancelNext =
            qScopeGuard([&nextId] { engine(QStringLiteral("scancel"), { nextId }); });
    QVERIFY2(next.clusterMessages().isEmpty(), qPrintable(next.dump()));
    QVERIFY2(!nextId.isEmpty(), qPrintable(next.dump()));
    // Slurm is asked where the job ran, and the host's reports are compared separately below, so a
    // wrong placement and a wrong report can be told apart.
    const QString placed = batchHostWithin(nextId, completionSeconds, &last);
    QVERIFY2(nodes.contains(placed) && placed != lost, qPrintable(last));
    QVERIFY2(completesWithin(nextId, completionSeconds, &last), qPrintable(last));
    QStringList reportedOn;
    // Reports from before the job was placed carry no node and are left out. At least one has to
    // name a node, or the second half of the check would pass without having seen anything.
    for (const QJsonObject &report : next.reportsOf(nextId)) {
        if (!report.value(QLatin1String("nodes")).toString().isEmpty())
            reportedOn << report.value(QLatin1String("nodes")).toString();
    }
    QVERIFY2(!reportedOn.isEmpty() && !reportedOn.contains(lost), qPrintable(next.dump()));

    // Healed, the node comes back for the tests after this one. The
    // controller takes a node it set down for not responding back when it
    // next hears it register, which it asks of down nodes only now and then
    // (a minute here alone, more than three on a loaded machine): the test
    // resumes it, as an administrator would.
    cut.reset();
    engine(QStringLiteral("scontrol"),
           { QStringLiteral("update"), QStringLiteral("NodeName=") + lost,
             QStringLiteral("State=RESUME") });
    QVERIFY2(nodeStateWithin(
                     lost, [](const QString &state) { return state == QLatin1String("idle"); },
                     completionSeconds, &last),
             qPrintable(last));
}

// Kills the PVM daemon of one node without a farewell and waits until the master has dropped that
// host. The dialog's list must then hold the others alone. The node is added again at the end,
// since the virtual machine is shared with other tests.
void tst_Engines::shouldListNoHostWhosePvmDaemonWasKilled()
{
    const QStringList nodes = clusterNodes();
    QString last;
    // All hosts have to be in the virtual machine first. If one was already missing, its absence
    // later would prove nothing about the daemon killed here.
    QVERIFY2(pvmHostsWithin(nodes, 60, &last), qPrintable(last));
    const QString victim = nodes.last();
    // The daemon of that node: the one pvmd in its namespace.
    QProcess pids;
    pids.start(QStringLiteral("ip"),
               { QStringLiteral("netns"), QStringLiteral("pids"), machine(victim).value(0) });
    QVERIFY(pids.waitForFinished(20000));
    qint64 daemon = 0;
    // Goes through the process ids of the node's network namespace and takes the one whose command
    // name is pvmd. The name read from /proc ends in a line break, hence the trimming, and the
    // empty piece after the last id is passed over.
    for (const QByteArray &pid : pids.readAllStandardOutput().split('\n')) {
        QFile comm(QStringLiteral("/proc/%1/comm").arg(QString::fromLatin1(pid.trimmed())));
        if (!pid.trimmed().isEmpty() && comm.open(QIODevice::ReadOnly)
            && comm.readAll().trimmed() == "pvmd")
            daemon = pid.trimmed().toLongLong();
    }
    // This check also protects the call below it: kill() with 0 as the id would send SIGKILL to
    // the whole process group of the test.
    QVERIFY2(daemon > 0, qPrintable(victim));
    QCOMPARE(::kill(pid_t(daemon), SIGKILL), 0);
    // Whatever happens, the node joins the virtual machine again.
    const auto rejoin = qScopeGuard([&victim, &nodes] {
        QString rejoined;
        pvmConsole(QStringLiteral("add %1\nquit\n").arg(victim).toLatin1(), 30000);
        if (!pvmHostsWithin(nodes, 60, &rejoined))
            qWarning("%s", qPrintable(rejoined));
    });
    // The master gives the lost daemon up (PVM's own time-outs, minutes):
    // its console does not answer meanwhile, then lists the others.
    QStringList others = nodes;
    others.removeAll(victim);
    // The limit is 400 s against 60 s elsewhere, as the master has to run into its own time-outs
    // before it drops the host.
    QVERIFY2(pvmHostsWithin(others, 400, &last), qPrintable(last));

    const HostRun run = playHost({
            command(setupCommand, plainList(2)),
            step("click", "getHostListButtonPvm"),
            step("wait", 1500),
            step("dump", "defaultRemoteHostCombo"),
    });
    QVERIFY2(run.clusterMessages().isEmpty(), qPrintable(run.dump()));
    QCOMPARE(run.returns(hostsAnswer), 1);
    const QStringList listed = run.sortedItems(QStringLiteral("defaultRemoteHostCombo"));
    QCOMPARE(listed, others);
}

// Halts the virtual machine of several nodes from the dialog and then clicks start. The host must
// not bring up a master of its own, which would know nothing of the other nodes; it answers the
// dialog and says what to run instead. The script then starts the cluster again.
void tst_Engines::shouldRefuseToStartTheMasterOfSeveralMachinesAfterStop()
{
    const QStringList nodes = clusterNodes();
    // Stop halts the virtual machine of every node; scripts/cluster brings
    // it back, whatever happens here.
    const QStringList start{ QStringLiteral("start"), QStringLiteral("--nodes"),
                             QString::number(nodes.size()) };
    QString said;
    // Tells the guard below whether the test got as far as its own restart. If a check fails
    // before that, the guard starts the cluster, so it does not stay halted.
    bool restarted = false;
    const auto restart = qScopeGuard([&] {
        if (!restarted && !clusterScript(start, &said))
            qWarning("scripts/cluster start: %s", qPrintable(said));
    });
    QString last;
    QVERIFY2(pvmHostsWithin(nodes, 60, &last), qPrintable(last));
    const HostRun run = playHost(afterStop("startButtonPvm", 1500));
    QVERIFY2(run.exitCode == 0, qPrintable(run.dump()));
    QCOMPARE(run.returns(stoppedAnswer), 1);
    // Start is answered (the dialog is usable again) and starts nothing: a
    // console here would start a master on this machine.
    QCOMPARE(run.returns(startedAnswer), 1);
    // Asks PVM itself and not the host: no host in the list means that the click started no
    // master.
    QVERIFY2(pvmHosts().isEmpty(), qPrintable(pvmHosts().join(QLatin1Char(' '))));
    QVERIFY2(run.clusterMessages()
                     == QStringList{ QStringLiteral(
                                             "ZedazoDeSetup_startConsole: the PVM master of the "
                                             "cluster of several machines in %1 does not run: "
                                             "start it again with scripts/cluster start")
                                             .arg(clusterFolder()) },
             qPrintable(run.dump()));
    QCOMPARE(run.widget(QStringLiteral("QelSimSetup")).value(QLatin1String("enabled")).toBool(),
             true);

    // Set before the call, so that a start that fails is reported by the check and not tried a
    // second time by the guard.
    restarted = true;
    QVERIFY2(clusterScript(start, &said), qPrintable(said));
    QVERIFY2(pvmHostsWithin(nodes, 60, &last), qPrintable(last));
}

// Without function names the program runs those of this run (see
// argumentsOfTheRun).
int main(int argc, char *argv[])
{
    // Exists before anything else, because the fixture and the tests run processes and read their
    // output through Qt. No graphical application is needed: the dialogs live in the host's
    // process.
    QCoreApplication app(argc, argv);
    const QStringList arguments = argumentsOfTheRun(app.arguments(), tst_Engines::staticMetaObject);
    // An empty list must not reach qExec(), which runs all the functions when none is named.
    // Returning 1 makes a run that fits no test show up as a failure and not as a pass that tested
    // nothing.
    if (arguments.isEmpty()) {
        qCritical("no test function runs on the cluster of %s%s", qPrintable(clusterFolder()),
                  qEnvironmentVariableIsEmpty("QELSIM_SLOW") ? "" : " with QELSIM_SLOW");
        return 1;
    }
    // Made only now: choosing the functions needs no more than the static meta-object of the
    // class.
    tst_Engines test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, arguments);
}

#include "tst_engines.moc"
