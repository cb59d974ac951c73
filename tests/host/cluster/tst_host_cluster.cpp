// SPDX-License-Identifier: BSD-3-Clause
// The host's cluster part: how a saved setup becomes sbatch's arguments, the
// controller's queue read back, the cluster demo, the engines' commands, and
// the cluster folders the host trusts.

#include "callryx.h"
#include "clusterdemo.h"
#include "clusterfolder.h"
#include "enginecommand.h"
#include "hostbridge.h"
#include "hostfixtures.h"
#include "jsonvalues.h"
#include "localcluster.h"
#include "queuelistjob.h"
#include "runtimevalues.h"
#include "scenario.h"
#include "scenariorunner.h"
#include "shellwords.h"
#include "sbatchanswer.h"
#include "slurmclientconf.h"
#include "slurmjob.h"
#include "squeueanswer.h"
#include "transcript.h"
#include "windowwatcher.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#if !defined(_WIN32)
#include <csignal>
#include <signal.h>
#endif
#include <optional>
#include <tuple>

using namespace HostFixtures;

namespace {

// Marks `folder` as scripts/cluster marks the folders it makes.
bool markAsClusterFolder(const QString &folder, const QString &named = QString())
{
    // The marker sits directly in the cluster folder. The refusal tests below delete this file or
    // have it name another folder, so its name and text must stay the ones ClusterFolder looks
    // for.
    QFile marker(QDir(folder).filePath(QStringLiteral(".qelsim-cluster")));
    // The default is the canonical path, so a temporary folder that is reached through a symbolic
    // link is marked with its real path. canonicalFilePath gives an empty text for a folder that
    // does not exist, so the folder has to be made before it is marked.
    const QString name = named.isEmpty() ? QFileInfo(folder).canonicalFilePath() : named;
    // The marker is one line, "qelsim-cluster /path/of/folder". write returns -1 when it fails,
    // hence the test for more than 0, and the QFile closes the marker as it goes out of scope.
    return marker.open(QIODevice::WriteOnly)
            && marker.write("qelsim-cluster " + QFile::encodeName(name) + '\n') > 0;
}

} // namespace

class tst_HostCluster : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this slot by its name, once and before the first test; when it fails, no test
    // is run.
    void initTestCase();

    void shouldSplitResourceStringsAsAShellReadsWords_data();
    void shouldSplitResourceStringsAsAShellReadsWords();
    void shouldRefuseResourceStringsThatDoNotSplit_data();
    void shouldRefuseResourceStringsThatDoNotSplit();
    void shouldMapTheSavedJobToSbatchArguments_data();
    void shouldMapTheSavedJobToSbatchArguments();
    void shouldRefuseASavedJobThatDoesNotParse_data();
    void shouldRefuseASavedJobThatDoesNotParse();
    void shouldWaitOnlyForTheUsersOwnJobsOfTheNamesGiven_data();
    void shouldWaitOnlyForTheUsersOwnJobsOfTheNamesGiven();
    void shouldReadTheUsersJobsAsEitherSlurmWritesThem_data();
    void shouldReadTheUsersJobsAsEitherSlurmWritesThem();
    void shouldRefuseASqueueOutputItCannotRead_data();
    void shouldRefuseASqueueOutputItCannotRead();
    void shouldFindTheJobOfASubmissionWithoutAnAnswer_data();
    void shouldFindTheJobOfASubmissionWithoutAnAnswer();
    void shouldTakeTheJobNameAsSbatchItselfReadsIt_data();
    void shouldTakeTheJobNameAsSbatchItselfReadsIt();
    void shouldTakeOnlyAParsableJobIdForAJob_data();
    void shouldTakeOnlyAParsableJobIdForAJob();
    void shouldRunTheAdvancedSetupWhenTheDemosSettingsAreSaved();
    void shouldHandOnAnEngineCommandsResultFromTheEventLoop_data();
    void shouldHandOnAnEngineCommandsResultFromTheEventLoop();
    void shouldDropAnEngineCommandsResultWhenItsOwnerIsGone();
    void shouldEndACommandOfAFolderThatMayNotBeUsedWithAnError();
    void shouldAnswerNothingWhenTheHostEndsWhileAnEngineRuns();
    void shouldEndAQueueListWithOneResult_data();
    void shouldEndAQueueListWithOneResult();
    void shouldSeeEverySubmissionThroughBeforeTheHostEnds_data();
    void shouldSeeEverySubmissionThroughBeforeTheHostEnds();
    void shouldUseOnlyAClusterFolderTheScriptMade_data();
    void shouldUseOnlyAClusterFolderTheScriptMade();
    void shouldRunNothingMoreOfAClusterFolderOnceItIsLost_data();
    void shouldRunNothingMoreOfAClusterFolderOnceItIsLost();
    void shouldTakeNoJobOfTheSameIdTakenAtAnotherTimeForItsOwn();
    void shouldSeeTheSubmissionThroughAndEndByTheSignal_data();
    void shouldSeeTheSubmissionThroughAndEndByTheSignal();
};

// Several tests below call host functions through CallRYX and turn values into the runtime's own,
// so the runtime has to be up before any of them.
void tst_HostCluster::initTestCase()
{
    QVERIFY(initializeRuntime());
}

// A row gives a text and the words it must become. The rows cover quoting, escapes, joining and
// the things a real shell would act on but this splitter leaves as text.
void tst_HostCluster::shouldSplitResourceStringsAsAShellReadsWords_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("words");
    // An empty text gives no word at all, not one empty word. Compare the row with empty quotes,
    // where '' and "" give two empty words.
    QTest::newRow("empty") << "" << QStringList();
    QTest::newRow("blanks only") << " \t\n " << QStringList();
    QTest::newRow("options") << "--mem=4G  --time=10\t-N 2"
                             << QStringList{ "--mem=4G", "--time=10", "-N", "2" };
    // Nothing is special between single quotes, the backslash included: the text comes out as it
    // stands without the outer quotes, and its blanks do not split it.
    QTest::newRow("single quotes keep everything")
            << R"(--comment='a "b" \ $(x) ;')" << QStringList{ R"(--comment=a "b" \ $(x) ;)" };
    QTest::newRow("double quotes keep blanks")
            << R"(--comment="a  b")" << QStringList{ "--comment=a  b" };
    QTest::newRow("double quote escapes")
            << R"("\$HOME \" \\ \x")" << QStringList{ R"($HOME " \ \x)" };
    // The words go to sbatch without a shell, so variables, command substitutions, the tilde and
    // the star have to come out as the characters typed.
    QTest::newRow("no expansion") << "$HOME $(id) `id` ~ *"
                                  << QStringList{ "$HOME", "$(id)", "`id`", "~", "*" };
    // A shell would end the word at ; | & or >. Here blanks alone separate, so "a;b c" is the two
    // words "a;b" and "c".
    QTest::newRow("operators are plain")
            << "a;b c|d e&&f >g" << QStringList{ "a;b", "c|d", "e&&f", ">g" };
    QTest::newRow("backslash keeps a blank") << R"(a\ b)" << QStringList{ "a b" };
    // The C++ literal holds a backslash and then a newline. Both vanish and the word goes on, so 4
    // and G meet as --mem=4G; a newline without the backslash separates words, as the last row
    // shows.
    QTest::newRow("backslash newline joins") << "--mem=4\\\nG" << QStringList{ "--mem=4G" };
    QTest::newRow("empty quotes make a word") << "'' \"\"" << QStringList{ "", "" };
    // Quoted and bare parts without a blank between them form one word: --x= with a b, then c,
    // then d, gives "--x=a bcd".
    QTest::newRow("quotes join with text") << "--x='a b'\"c\"d" << QStringList{ "--x=a bcd" };
    QTest::newRow("newline separates") << "-a\n-b" << QStringList{ "-a", "-b" };
}

void tst_HostCluster::shouldSplitResourceStringsAsAShellReadsWords()
{
    QFETCH(QString, text);
    QFETCH(QStringList, words);
    // The list starts with a word in it, so a split that appended to the caller's list instead of
    // replacing its content would fail, even for the rows that expect no words.
    QStringList result{ QStringLiteral("left over") };
    QString error;
    QVERIFY2(ShellWords::split(text, &result, &error), qPrintable(error));
    QCOMPARE(result, words);
}

// These are the three ways a text can end too early. The messages count characters from 1, so that
// a user can find the place in the field.
void tst_HostCluster::shouldRefuseResourceStringsThatDoNotSplit_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("open single quote") << "--x='abc"
                                       << "the single quote at character 5 is not closed";
    // The C++ literal stands for a "b\" and its last quote is escaped, so it closes nothing. The
    // message names the opening quote, the third character, and not the place where the text ran
    // out.
    QTest::newRow("open double quote") << "a \"b\\\""
                                       << "the double quote at character 3 is not closed";
    QTest::newRow("backslash at the end") << "--x=a\\"
                                          << "the backslash at the end escapes nothing";
}

void tst_HostCluster::shouldRefuseResourceStringsThatDoNotSplit()
{
    QFETCH(QString, text);
    QFETCH(QString, message);
    QStringList words;
    QString error;
    QVERIFY(!ShellWords::split(text, &words, &error));
    QCOMPARE(error, message);
}

namespace {

// A saved settings list in the distributed mode, with the job's
// fields as given.
QJsonArray savedJob(const QJsonArray &distributed, const QJsonArray &job)
{
    // The record is a list of five elements: the mode first, where 3 is the distributed one, and
    // the distributed part and the job as elements 3 and 4, counted from 0. The elements between
    // are filler that SlurmJob::read accepts in these tests.
    return QJsonArray{ 3, QJsonArray{ 1 }, QJsonArray{ "", "", "", QJsonArray() }, distributed,
                       job };
}

// Builds the twelve elements of the distributed part. In `mail` and `resources` the value 2
// switches the thing on and 0 leaves it off; with 0 the address and the resource string may hold
// text and are still not used. The queue is given twice, as the chosen one and as the one entry of
// the list of queues.
QJsonArray distributedPart(int mail, const QString &address, const QString &queue, int resources,
                           const QString &resourceString)
{
    return QJsonArray{
        0,         "/l",          "/r", "anna", mail, address, 2, "", queue, QJsonArray{ queue },
        resources, resourceString
    };
}

} // namespace

// The job's eight elements are its name; when it starts (1 now, 2 at a time, 3 after other jobs),
// the start time and the jobs to wait for; whether it expires (1 never, 2 at a time) and when; and
// whether a command runs at the finish (0 no, 2 yes) and which. A row gives the arguments expected
// for the main job and for the job at its finish, the latter empty when there is none.
void tst_HostCluster::shouldMapTheSavedJobToSbatchArguments_data()
{
    QTest::addColumn<QJsonArray>("record");
    QTest::addColumn<QStringList>("dependencies");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("finish");

    // The job's command first, its folder and output last.
    const QStringList head{ "--parsable", "--wrap=run it" };
    // The order is part of the contract, as QCOMPARE compares the lists element by element:
    // `head`, then what the row expects, then `tail`. sbatch itself replaces %j by the job's id,
    // so the host has to leave it as it is.
    const QStringList tail{ "--chdir=/j", "--output=/j/%j.out" };
    // Every field holds something here, the start time, the jobs, the expiry, the address, the
    // resource string and the finish command, yet their switches are off (1, 1, 0, 0 and 0). Just
    // the name and the queue may reach sbatch.
    QTest::newRow("now, never, nothing checked")
            << savedJob(distributedPart(0, "a@b", "short", 0, "--mem=1G"),
                        { "sim1", 1, "2027-01-01 10:00", "['x']", 1, "2027-01-02", 0, "echo" })
            << QStringList() << QStringList()
            << head + QStringList{ "--job-name=sim1", "--partition=short" } + tail << QStringList();
    // The typed " 2027-01-01 9:05 " loses its outer blanks and is completed to
    // 2027-01-01T09:05:00, since a blank within the time is not how sbatch writes it. The expiry
    // is already in that form and stays. The resource string is split into words, so --comment='x
    // y' becomes the single argument "--comment=x y".
    QTest::newRow("at a time typed with a blank, expiry, mail, resources")
            << savedJob(distributedPart(2, "a@b", "long", 2, "--mem=1G --comment='x y'"),
                        { "sim2", 2, " 2027-01-01 9:05 ", "", 2, "2027-01-02T10:00:30", 0, "" })
            << QStringList() << QStringList()
            << head
                    + QStringList{ "--job-name=sim2",
                                   "--partition=long",
                                   "--begin=2027-01-01T09:05:00",
                                   "--deadline=2027-01-02T10:00:30",
                                   "--mail-user=a@b",
                                   "--mail-type=END,FAIL",
                                   "--mem=1G",
                                   "--comment=x y" }
                    + tail
            << QStringList();
    // As the runtime's values go: a text where a number belongs is no
    // number, a number where a text belongs no text.
    QTest::newRow("a value of the other kind reads as none")
            << savedJob(QJsonArray{ 0, "/l", "/r", "anna", "2", "a@b", 2, "", 7,
                                    QJsonArray{ "short" }, 0, "" },
                        { "sim3", 1, "", "", 1, "", 0, "" })
            << QStringList() << QStringList() << head + QStringList{ "--job-name=sim3" } + tail
            << QStringList();
    // A start that is no date and time is not refused but handed to sbatch unchanged, which knows
    // forms such as now+1hour. The empty name and queue show that an empty field gives no option,
    // rather than an option with an empty value.
    QTest::newRow("a begin sbatch reads itself goes on as typed")
            << savedJob(distributedPart(0, "", "", 0, ""), { "", 2, "now+1hour", "", 1, "", 0, "" })
            << QStringList() << QStringList() << head + QStringList{ "--begin=now+1hour" } + tail
            << QStringList();
    // The names come from the record and the ids from the caller, who has looked them up: two
    // names may stand for three jobs, so the counts need not agree. The ids are joined as
    // afterany:12:13:14. Mail is on without an address, which gives --mail-type alone. The finish
    // command becomes a second job, sim3-finish, that waits for 77, the id the test passes for the
    // main job.
    QTest::newRow("after jobs, ids given, shell command at finish")
            << savedJob(distributedPart(2, "", "short", 0, ""),
                        { "sim3", 3, "", " [ 'prep one' , 'mesh'] ", 1, "", 2, "touch done" })
            << QStringList{ "12", "13", "14" } << QStringList{ "prep one", "mesh" }
            << head
                    + QStringList{ "--job-name=sim3", "--partition=short",
                                   "--dependency=afterany:12:13:14", "--mail-type=END,FAIL" }
                    + tail
            << QStringList{
                   "--parsable",        "--wrap=touch done",        "--job-name=sim3-finish",
                   "--partition=short", "--dependency=afterany:77", "--chdir=/j",
                   "--output=/j/%j.out"
               };
    // The list form is the dialog's: Unicode white space is white space.
    QTest::newRow("after jobs, no-break spaces around the names")
            << savedJob(distributedPart(0, "", "", 0, ""),
                        { "sim4", 3, "", QStringLiteral("[\u00a0'j1',\u2003'j 2'\u00a0]"), 1, "", 0,
                          "" })
            << QStringList{ "5", "6" } << QStringList{ "j1", "j 2" }
            << head + QStringList{ "--job-name=sim4", "--dependency=afterany:5:6" } + tail
            << QStringList();
    // A word that is no option ends sbatch's options: the host's own that
    // follow it are still after the job's command, which sbatch then refuses
    // to give script arguments.
    QTest::newRow("a word of the resource string that is no option")
            << savedJob(distributedPart(0, "", "", 2, "--time 5 /home/a/run.sh --mem=1G"),
                        { "sim5", 1, "", "", 1, "", 0, "" })
            << QStringList() << QStringList()
            << head + QStringList{ "--job-name=sim5", "--time", "5", "/home/a/run.sh", "--mem=1G" }
                    + tail
            << QStringList();
    // The text holds quotes, a semicolon, command substitutions and a newline. As each value is
    // one element of an argument list and no shell reads it, it must arrive unchanged within its
    // own option. The same text in the start time, the jobs, the expiry and the finish command
    // must not appear at all, as those are switched off.
    const QString hostile = QStringLiteral("a'b\"c;d $(touch /tmp/x) `id`\ne");
    QTest::newRow("hostile texts stay single values")
            << savedJob(distributedPart(2, hostile, hostile, 0, ""),
                        { hostile, 1, hostile, hostile, 1, hostile, 0, hostile })
            << QStringList() << QStringList()
            << head
                    + QStringList{ "--job-name=" + hostile, "--partition=" + hostile,
                                   "--mail-user=" + hostile, "--mail-type=END,FAIL" }
                    + tail
            << QStringList();
}

// Follows the order the host needs: read the record, take the names to wait for, and only then ask
// for arguments, with the ids found for those names.
void tst_HostCluster::shouldMapTheSavedJobToSbatchArguments()
{
    QFETCH(QJsonArray, record);
    QFETCH(QStringList, dependencies);
    QFETCH(QStringList, names);
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, finish);
    SlurmJob job;
    // toVariantList turns the JSON into the plain values that read takes. A record that does not
    // fit is reported through the returned ClusterError, so its text is shown when the check
    // fails.
    const ClusterError error = job.read(record.toVariantList());
    QVERIFY2(!error.isError(), qPrintable(error.text));
    QCOMPARE(job.afterJobNames(), names);
    QCOMPARE(job.arguments(dependencies, QStringLiteral("/j"), QStringLiteral("run it")),
             arguments);
    // 77 stands for the id sbatch gave the main job. The rows without a finish command expect an
    // empty list here, which is how a caller can tell that no second job is to be submitted.
    QCOMPARE(job.finishArguments(QStringLiteral("77"), QStringLiteral("/j")), finish);
}

// Each row breaks one thing in an otherwise usable record, and expects the message the user is to
// see for it.
void tst_HostCluster::shouldRefuseASavedJobThatDoesNotParse_data()
{
    QTest::addColumn<QJsonArray>("record");
    QTest::addColumn<QString>("message");
    QTest::newRow("open quote in the resource string")
            << savedJob(distributedPart(0, "", "", 2, "--comment='x"),
                        { "j", 1, "", "", 1, "", 0, "" })
            << "the resource string does not parse: the single quote at character 11 is not closed";
    // The same broken resource string as above, but with its switch at 0: it must not be parsed,
    // so the error is the next one in the record, the empty start time of a job that starts at a
    // time.
    QTest::newRow("an open quote unchecked is not used")
            << savedJob(distributedPart(0, "", "", 0, "--comment='x"),
                        { "j", 2, "", "", 1, "", 0, "" })
            << "the job starts at a time, but its start time is empty";
    // The field has to be a bracketed list of quoted names. A bare word is refused instead of
    // being taken for one name, as a job that silently waited for nothing would start too early.
    QTest::newRow("jobs not a list")
            << savedJob(distributedPart(0, "", "", 0, ""), { "j", 3, "", "prep", 1, "", 0, "" })
            << "the jobs to wait for are not a list like ['j1','j2']: prep";
    // The words of the resource string come after the host's own --wrap in the arguments, so a
    // second --wrap there would compete with the job's command. The message shows the word as it
    // is after splitting, without its quotes.
    QTest::newRow("the resource string gives the job's command")
            << savedJob(distributedPart(0, "", "", 2, "--mem=1G --wrap='rm -rf ~'"),
                        { "j", 1, "", "", 1, "", 0, "" })
            << "the resource string gives \"--wrap=rm -rf ~\", but the job's command is the "
               "host's: leave it out";
    // sbatch accepts an option cut short as long as it is unambiguous, so --wra has to be caught
    // like --wrap. Its value is a word of its own here, and the message names just the option.
    QTest::newRow("the resource string gives the job's command, abbreviated")
            << savedJob(distributedPart(0, "", "", 2, "--wra id"), { "j", 1, "", "", 1, "", 0, "" })
            << "the resource string gives \"--wra\", but the job's command is the host's: leave "
               "it out";
    // The expiry time is a single blank: a time is trimmed before it is tested for being empty.
    QTest::newRow("empty expiry") << savedJob(distributedPart(0, "", "", 0, ""),
                                              { "j", 1, "", "", 2, " ", 0, "" })
                                  << "the job expires at a time, but its expiry time is empty";
    // The job part has two elements where eight are needed. The message counts from 0, so "list 4"
    // is the fifth element of the record.
    QTest::newRow("short job part")
            << QJsonArray{ 3, QJsonArray{ 1 }, QJsonArray(), distributedPart(0, "", "", 0, ""),
                           QJsonArray{ "j", 1 } }
            << "the saved settings lack their list 4 of 8 elements";
}

void tst_HostCluster::shouldRefuseASavedJobThatDoesNotParse()
{
    QFETCH(QJsonArray, record);
    QFETCH(QString, message);
    SlurmJob job;
    const ClusterError error = job.read(record.toVariantList());
    // All these rows are mistakes in the settings, so they share the code NotPossible; the text
    // tells them apart.
    QCOMPARE(error.code, ClusterError::NotPossible);
    QCOMPARE(error.text, message);
}

namespace {

// How a Slurm writes squeue's JSON: 22.05 bare numbers and the state as a
// text; 23 and later the submit time as {"set": true, "number": N} and the
// state as a list.
enum class SlurmForm { Bare, Set };

// A number as Slurm 23 and later write it.
QJsonObject setNumber(qint64 number)
{
    // The three members belong together: `number` counts only while `set` is true and `infinite`
    // is false. The tests below change one of them at a time.
    return QJsonObject{ { "set", true }, { "infinite", false }, { "number", number } };
}

// squeue's JSON output holding these jobs: {id, name, user, submit time}.
QByteArray squeueOutput(const QList<std::tuple<qint64, QString, int, qint64>> &jobs,
                        SlurmForm form = SlurmForm::Bare)
{
    // Writes the same jobs in either form, so that a row can be repeated for the newer Slurm by
    // adding SlurmForm::Set. Just the submit time and the state differ between the two forms here;
    // the user's id stays a bare number.
    const bool set = form == SlurmForm::Set;
    QJsonArray array;
    for (const auto &[id, name, user, submitted] : jobs) {
        // The user's name is "nobody" for every user but 0, so the users 1000 and 65534 of the
        // tests carry the same one. Whoever matched jobs by the user's name instead of the id
        // would mix them up.
        array.append(QJsonObject{
                { "job_id", id },
                { "name", name },
                { "user_id", user },
                { "user_name", user == 0 ? "root" : "nobody" },
                { "submit_time", set ? QJsonValue(setNumber(submitted)) : QJsonValue(submitted) },
                { "job_state",
                  set ? QJsonValue(QJsonArray{ "PENDING" }) : QJsonValue("PENDING") } });
    }
    return QJsonDocument(QJsonObject{ { "meta", QJsonObject() },
                                      { "errors", QJsonArray() },
                                      { "jobs", array } })
            .toJson();
}

} // namespace

// A row gives squeue's output, the names to wait for, the ids they must give, and the names for
// which the user has no job.
void tst_HostCluster::shouldWaitOnlyForTheUsersOwnJobsOfTheNamesGiven_data()
{
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QStringList>("unknown");

    // Has to be the user id that the test passes to SqueueAnswer::read, which keeps the jobs of
    // that user alone.
    constexpr int me = 1000;
    constexpr int other = 65534;
    QTest::newRow("another user's job of the same name is none of them")
            << squeueOutput({ { 3, "shared", other, 0 }, { 4, "shared", me, 0 } })
            << QStringList{ "shared" } << QStringList{ "4" } << QStringList();
    QTest::newRow("only another user has the name")
            << squeueOutput({ { 3, "shared", other, 0 } }) << QStringList{ "shared" }
            << QStringList() << QStringList{ "shared" };
    // The job 2 has a name with a newline in it. Taken line by line, its second line "99 y" would
    // look like a job 99. The whole name must match, so the answer is 2, and "x" alone is unknown.
    QTest::newRow("a name holding a newline adds no id")
            << squeueOutput({ { 2, "x\n99 y", me, 0 }, { 99, "other", me, 0 } })
            << QStringList{ "x", "x\n99 y" } << QStringList{ "2" } << QStringList{ "x" };
    // The job 12 is called "a". Asking for the name "12" must not find it by its id.
    QTest::newRow("a name of digits is a name, not an id")
            << squeueOutput({ { 12, "a", me, 0 } }) << QStringList{ "12" } << QStringList()
            << QStringList{ "12" };
    // The ids are sorted as numbers, 9, 10, 100, where sorting them as text would give 10, 100, 9.
    // The order of the names asked for comes first: the 7 of "b" stands last although it is the
    // smallest.
    QTest::newRow("each name's jobs in rising order of their ids") << squeueOutput(
            { { 10, "a", me, 0 }, { 100, "a", me, 0 }, { 9, "a", me, 0 }, { 7, "b", me, 0 } })
                                                                   << QStringList{ "a", "b" }
                                                                   << QStringList{ "9", "10", "100",
                                                                                   "7" }
                                                                   << QStringList();
    // "Prep" differs by case and "prep " by a blank at its end. Neither may be taken for "prep",
    // as names are compared without trimming.
    QTest::newRow("names are matched whole and by case")
            << squeueOutput({ { 1, "prep", me, 0 }, { 2, "Prep", me, 0 }, { 3, "prep ", me, 0 } })
            << QStringList{ "prep" } << QStringList{ "1" } << QStringList();
    QTest::newRow("no jobs at all") << squeueOutput({}) << QStringList{ "a", "b" } << QStringList()
                                    << QStringList{ "a", "b" };
}

void tst_HostCluster::shouldWaitOnlyForTheUsersOwnJobsOfTheNamesGiven()
{
    QFETCH(QByteArray, output);
    QFETCH(QStringList, names);
    QFETCH(QStringList, ids);
    QFETCH(QStringList, unknown);
    QList<QueuedJob> jobs;
    // Jobs of other users are dropped here already, so idsNamed and submittedSince work on the
    // user's own jobs and need no user id.
    const ClusterError error = SqueueAnswer::read(output, 1000, &jobs);
    QVERIFY2(!error.isError(), qPrintable(error.text));
    // Filled beforehand, so that idsNamed has to replace the list and not add to it, also when no
    // name is missing.
    QStringList missing{ "left over" };
    QCOMPARE(SqueueAnswer::idsNamed(jobs, names, &missing), ids);
    QCOMPARE(missing, unknown);
}

// The jobs column holds one text per job read. Both forms of Slurm's JSON have to give the same
// text, so the rows start from one job and change a single thing in it.
void tst_HostCluster::shouldReadTheUsersJobsAsEitherSlurmWritesThem_data()
{
    QTest::addColumn<QByteArray>("output");
    // Each job of the user 1000 read: id, name, submit time, state, nodes,
    // reason, restarts.
    QTest::addColumn<QStringList>("jobs");

    const auto answer = [](const QJsonArray &jobs) {
        return QJsonDocument(QJsonObject{ { "errors", QJsonArray() }, { "jobs", jobs } }).toJson();
    };
    // The job in the older form; the objects below are copies of it or of `set`, so that a row
    // differs from its neighbour by one value.
    const QJsonObject bare{ { "job_id", 42 },           { "name", "sim" },
                            { "user_id", 1000 },        { "submit_time", 1797932360 },
                            { "job_state", "RUNNING" }, { "nodes", "node1" },
                            { "state_reason", "None" }, { "restart_cnt", 1 } };
    const QString read = QStringLiteral("42|sim|1797932360|RUNNING|node1|None|1");
    QTest::newRow("22.05: bare numbers, the state a text")
            << answer({ bare }) << QStringList{ read };
    // The same job in the newer form: numbers become objects and the state a list of one. The id
    // stays a bare number, and the expected text is the same `read` as above.
    QJsonObject set = bare;
    set["user_id"] = setNumber(1000);
    set["submit_time"] = setNumber(1797932360);
    set["restart_cnt"] = setNumber(1);
    set["job_state"] = QJsonArray{ "RUNNING" };
    QTest::newRow("23: set numbers, the state a list") << answer({ set }) << QStringList{ read };
    // A state with flags is joined with commas in the order given, so NODE_FAIL and REQUEUED are
    // both kept in one text.
    QJsonObject flagged = set;
    flagged["job_state"] = QJsonArray{ "NODE_FAIL", "REQUEUED" };
    QTest::newRow("23: the state with its flags")
            << answer({ flagged })
            << QStringList{ "42|sim|1797932360|NODE_FAIL,REQUEUED|node1|None|1" };
    // `set` false makes the time 0, which stands for unknown in QueuedJob, and the rest of the job
    // is still read.
    QJsonObject unset = set;
    unset["submit_time"] = QJsonObject{ { "set", false }, { "infinite", false }, { "number", 0 } };
    QTest::newRow("23: a time not set is unknown")
            << answer({ unset }) << QStringList{ "42|sim|0|RUNNING|node1|None|1" };
    // The number is the one of the good row, so just the `infinite` flag can turn the result into
    // 0.
    QJsonObject infinite = set;
    infinite["submit_time"] =
            QJsonObject{ { "set", true }, { "infinite", true }, { "number", 1797932360 } };
    QTest::newRow("23: an infinite time is no time")
            << answer({ infinite }) << QStringList{ "42|sim|0|RUNNING|node1|None|1" };
    // The user 65534 is written as an object in one job and as a bare number in the other. Both
    // have to be recognised as another user, which leaves the middle job alone.
    QJsonObject others = set;
    others["job_id"] = 43;
    others["user_id"] = setNumber(65534);
    QJsonObject othersBare = bare;
    othersBare["job_id"] = 44;
    othersBare["user_id"] = 65534;
    QTest::newRow("another user's jobs, in either form, are none of them")
            << answer({ others, bare, othersBare }) << QStringList{ read };
    // A job without a user id is left out instead of being credited to the user asking.
    QJsonObject noUser = bare;
    noUser.remove("user_id");
    QTest::newRow("a job of no user is none of them") << answer({ noUser }) << QStringList();
    // The forms are told apart value by value and not once per answer. The same id twice also
    // gives two jobs, as read does not merge them.
    QTest::newRow("both forms in one answer") << answer({ bare, set }) << QStringList{ read, read };
}

void tst_HostCluster::shouldReadTheUsersJobsAsEitherSlurmWritesThem()
{
    QFETCH(QByteArray, output);
    QFETCH(QStringList, jobs);
    QList<QueuedJob> read;
    const ClusterError error = SqueueAnswer::read(output, 1000, &read);
    QVERIFY2(!error.isError(), qPrintable(error.text));
    QStringList seen;
    // One text per job, in the order of the `jobs` column, lets a single comparison cover all
    // fields, the number of jobs and their order.
    for (const QueuedJob &job : std::as_const(read))
        seen << QStringList{ job.id,    job.name,   QString::number(job.submitTime), job.state,
                             job.nodes, job.reason, QString::number(job.restarts) }
                        .join(QLatin1Char('|'));
    QCOMPARE(seen, jobs);
}

// An answer that cannot be relied on has to be an error. Read as an empty list, it would tell the
// host that the user has no jobs.
void tst_HostCluster::shouldRefuseASqueueOutputItCannotRead_data()
{
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QString>("message");
    QTest::newRow("lines, not JSON")
            << QByteArray("12 prep\n13 prep\n") << "squeue wrote no job list";
    QTest::newRow("no job list") << QByteArray("{\"meta\": {}}") << "squeue wrote no job list";
    // squeue's errors count even though a job list is there. The message carries them as compact
    // JSON, so the blanks of the input are gone in the expected text.
    QTest::newRow("errors reported")
            << QByteArray("{\"errors\": [{\"error\": \"controller down\"}], \"jobs\": []}")
            << "squeue reported [{\"error\":\"controller down\"}]";
    // The job in this answer belongs to the user 0, whom the test asks for, so it would be read if
    // the error beside it were passed over.
    QTest::newRow("errors reported as Slurm 23 does, beside its jobs")
            << QByteArray("{\"errors\": [{\"description\": \"down\", \"error_number\": 1}], "
                          "\"warnings\": [], \"jobs\": [{\"job_id\": 1, \"user_id\": 0}]}")
            << "squeue reported [{\"description\":\"down\",\"error_number\":1}]";
}

void tst_HostCluster::shouldRefuseASqueueOutputItCannotRead()
{
    QFETCH(QByteArray, output);
    QFETCH(QString, message);
    QList<QueuedJob> jobs;
    const ClusterError error = SqueueAnswer::read(output, 0, &jobs);
    QCOMPARE(error.code, ClusterError::BadAnswer);
    QCOMPARE(error.text, message);
}

// sbatch can fail to answer although the controller has taken the job. The rows check how such a
// job is found again: by its name, its submit time, its owner, and by not having been reported
// before.
void tst_HostCluster::shouldFindTheJobOfASubmissionWithoutAnAnswer_data()
{
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QString>("name"); // as sbatch read it
    QTest::addColumn<QStringList>("known");
    QTest::addColumn<QString>("id");

    // Has to be the time the test passes to submittedSince. The rows place their jobs around it.
    const qint64 since = 1797932360;
    const QString named = QStringLiteral("sim");
    // The limit itself counts: a job submitted exactly at `since` is the one, and the older job 4
    // of the same name is passed over.
    QTest::newRow("the job of that name submitted since")
            << squeueOutput({ { 4, "sim", 0, since - 100 }, { 5, "sim", 0, since } }) << named
            << QStringList() << "5";
    QTest::newRow("none since") << squeueOutput({ { 4, "sim", 0, since - 1 } }) << named
                                << QStringList() << "";
    QTest::newRow("another user's is not it")
            << squeueOutput({ { 6, "sim", 65534, since + 1 } }) << named << QStringList() << "";
    // Both jobs fit by name and time, but 5 was reported for an earlier submission. Without the
    // list of known ids the same job would be taken for two submissions.
    QTest::newRow("one already reported is not it")
            << squeueOutput({ { 5, "sim", 0, since }, { 7, "sim", 0, since + 3 } }) << named
            << QStringList{ "5" } << "7";
    // A resource string can rename the job, so the search goes by the name sbatch has read,
    // "mine", and not by the dialog's name "sim".
    QTest::newRow("the resource string's name is the job's")
            << squeueOutput({ { 5, "sim", 0, since }, { 8, "mine", 0, since } }) << "mine"
            << QStringList() << "8";
    QTest::newRow("without a name sbatch calls it wrap")
            << squeueOutput({ { 9, "wrap", 0, since } }) << "wrap" << QStringList() << "9";
    // Slurm 23 writes the submit time as {"set": true, "number": N}: read
    // as a bare number, it was 0 for every job, and no lost submission was
    // ever found.
    QTest::newRow("Slurm 23: the job of that name submitted since")
            << squeueOutput({ { 4, "sim", 0, since - 100 }, { 5, "sim", 0, since } },
                            SlurmForm::Set)
            << named << QStringList() << "5";
    QTest::newRow("Slurm 23: none since")
            << squeueOutput({ { 4, "sim", 0, since - 1 } }, SlurmForm::Set) << named
            << QStringList() << "";
    QTest::newRow("Slurm 23: another user's is not it")
            << squeueOutput({ { 6, "sim", 65534, since + 1 } }, SlurmForm::Set) << named
            << QStringList() << "";
}

void tst_HostCluster::shouldFindTheJobOfASubmissionWithoutAnAnswer()
{
    QFETCH(QByteArray, output);
    QFETCH(QString, name);
    QFETCH(QStringList, known);
    QFETCH(QString, id);
    QList<QueuedJob> jobs;
    const ClusterError error = SqueueAnswer::read(output, 0, &jobs);
    QVERIFY2(!error.isError(), qPrintable(error.text));
    // The ids reported already are handed over as a set. submittedSince answers with an empty text
    // when no job fits, which the rows expect as "".
    const QSet<QString> reported(known.cbegin(), known.cend());
    QCOMPARE(SqueueAnswer::submittedSince(jobs, name, 1797932360, reported), id);
}

// The resource string may name the job in any way sbatch accepts. The rows list the spellings, and
// the test asks the real sbatch about them, so that the host's reading of its output is checked
// against the program itself.
void tst_HostCluster::shouldTakeTheJobNameAsSbatchItselfReadsIt_data()
{
    QTest::addColumn<QStringList>("resources");
    QTest::addColumn<QString>("name");

    QTest::newRow("none: wrap") << QStringList() << "wrap";
    QTest::newRow("the dialog's") << QStringList{ "--mem=1G" } << "sim";
    QTest::newRow("-J NAME") << QStringList{ "-J", "other" } << "other";
    QTest::newRow("-JNAME") << QStringList{ "-Jother" } << "other";
    // H takes no value, so sbatch reads on in the same word and finds J with the value "other".
    QTest::newRow("clustered after a flag") << QStringList{ "-HJother" } << "other";
    QTest::newRow("--job-name NAME") << QStringList{ "--job-name", "other" } << "other";
    QTest::newRow("--job-name=NAME") << QStringList{ "--job-name=other" } << "other";
    QTest::newRow("--job abbreviated") << QStringList{ "--job", "other" } << "other";
    QTest::newRow("--job-n= abbreviated") << QStringList{ "--job-n=other" } << "other";
    QTest::newRow("--j= abbreviated") << QStringList{ "--j=other" } << "other";
    QTest::newRow("with blanks") << QStringList{ "-J", "a b  c" } << "a b  c";
    // Two names in different spellings: the later one wins, as it does over the dialog's own
    // --job-name, which the test puts before the resource words.
    QTest::newRow("the last one counts") << QStringList{ "-Jone", "--job=two" } << "two";
    // --comment takes the next word as its value whatever it looks like, so -Jother names nothing
    // here and the dialog's name stays. The next row is the same with the short option -p.
    QTest::newRow("an option's value, not a name")
            << QStringList{ "--comment", "-Jother" } << "sim";
    QTest::newRow("a short option's value, not a name") << QStringList{ "-p", "-Jother" } << "sim";
}

void tst_HostCluster::shouldTakeTheJobNameAsSbatchItselfReadsIt()
{
#if defined(Q_OS_WIN)
    QSKIP("sbatch runs on Unix only");
#endif
    // The rows need the real program, since its way of reading options is what they test; without
    // it the test is skipped and does not count as a failure.
    if (QStandardPaths::findExecutable(QStringLiteral("sbatch")).isEmpty())
        QSKIP("no sbatch here: the profile cluster of scripts/install-deps.sh installs it");
    QFETCH(QStringList, resources);
    QFETCH(QString, name);
    // A configuration whose controller is none: sbatch reads and prints the
    // options, then fails to reach it at once, as the host has it do.
    QTemporaryDir folder;
    QFile conf(folder.filePath(QStringLiteral("slurm.conf")));
    QVERIFY(conf.open(QIODevice::WriteOnly));
    // The controller's address is this machine at port 1, and the timeouts are one second, so
    // sbatch gives up quickly and no job reaches a real cluster.
    conf.write("ClusterName=reading\nSlurmctldHost=localhost(127.0.0.1)\nSlurmctldPort=1\n"
               "TCPTimeout=1\nMessageTimeout=1\n");
    conf.close();
    QStringList args{ "--parsable", "--wrap=run", "--job-name=sim" };
    args << resources << QStringLiteral("--chdir=") + folder.path();
    QProcess sbatch;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("SLURM_CONF"), conf.fileName());
    sbatch.setProcessEnvironment(environment);
    // The row without resource words stands for a job without any name, so the dialog's --job-name
    // has to go too. sbatch then falls back to "wrap".
    if (resources.isEmpty())
        args.removeAll(QStringLiteral("--job-name=sim"));
    // readingArguments turns the job's arguments into those of a run that has sbatch print the
    // options it has read. The name is taken from that print, which goes to standard error.
    sbatch.start(QStringLiteral("sbatch"), SbatchAnswer::readingArguments(args));
    QVERIFY(sbatch.waitForFinished(20000));
    const QString printed = QString::fromLocal8Bit(sbatch.readAllStandardError());
    // Failure is the expected end. An exit code of 0 would mean that some controller took the job,
    // and the configuration above did not apply.
    QVERIFY2(sbatch.exitCode() != 0, qPrintable(printed));
    QCOMPARE(SbatchAnswer::nameRead(printed), name);
}

// The id is used to wait for the job and to report it, so the whole output has to have the form
// --parsable gives: a number, and perhaps a semicolon and the cluster's name. Anything else gives
// an empty text.
void tst_HostCluster::shouldTakeOnlyAParsableJobIdForAJob_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("id");

    QTest::newRow("an id") << "42\n"
                           << "42";
    QTest::newRow("an id and its cluster") << "42;cluster1\n"
                                           << "42";
    QTest::newRow("sbatch's version (--version)") << "slurm-wlm 22.05.8\n"
                                                  << "";
    QTest::newRow("sbatch's usage (--usage)") << "Usage: sbatch [-N nnodes] [-n ntasks]\n"
                                              << "";
    // This is what sbatch prints without --parsable. The 42 in it is not picked out.
    QTest::newRow("an id among other words") << "Submitted batch job 42\n"
                                             << "";
    // One submission gives one id. With two lines it would be open which is the job, so neither is
    // taken.
    QTest::newRow("two ids") << "42\n43\n"
                             << "";
    QTest::newRow("nothing") << ""
                             << "";
    QTest::newRow("a negative number") << "-1"
                                       << "";
}

void tst_HostCluster::shouldTakeOnlyAParsableJobIdForAJob()
{
    QFETCH(QString, output);
    QFETCH(QString, id);
    QCOMPARE(SbatchAnswer::parsableId(output), id);
}

// Saves settings twice through the callback, once in another mode and once in the distributed one,
// and checks that only the second makes the demo open the advanced dialog and then submit. The
// transcript is checked after the bridge and the demo are gone.
void tst_HostCluster::shouldRunTheAdvancedSetupWhenTheDemosSettingsAreSaved()
{
    CapturedOutput output;
    QTemporaryDir base;
    // The folder is only named and not made, so the submission at the end has a known outcome:
    // there is no Slurm configuration in it.
    const QString notSetUp = base.filePath(QStringLiteral("cluster"));
    {
        Transcript transcript(output.file());
        auto cluster = std::make_unique<LocalCluster>(transcript, notSetUp, QStringLiteral("true"));
        // The bridge takes over the cluster, but the object itself stays where it is when the
        // pointer moves, so this reference remains valid as long as `functions` lives. The demo is
        // declared after the bridge and therefore destroyed before it.
        LocalCluster &local = *cluster;
        HostBridge functions(transcript, std::move(cluster));
        ClusterDemo demo(
                [&functions](const QString &command, const QVariant &param, QVariant *result) {
                    return functions.callCommand(command, param, result);
                },
                local);
        // Puts the mode into the record's first element and sends it through the save callback.
        // The values take the way JSON text, QVariant, runtime value, so the callback receives the
        // kind of list the dialog would give it.
        const auto save = [](int mode) {
            QJsonArray record =
                    savedJob(distributedPart(0, "", "", 0, ""), { "j", 1, "", "", 1, "", 0, "" });
            record[0] = mode;
            QVariant list;
            QString error;
            QVERIFY(JsonValues::toValue(
                    read(QJsonDocument(record).toJson(QJsonDocument::Compact).constData()),
                    QStringLiteral("list"), &list, &error));
            CallRYX call("zedazoDeSetup_save_from_dialog_cb");
            call.add_arg(RuntimeValues::toRyx(list));
            call.execute();
        };
        // The list of commands belongs to the whole test program, so calls noted by earlier tests
        // are dropped first.
        commandsCalled().clear();
        save(2); // not the distributed mode: no job
        // A short turn of the event loop, in which a command put off by the first save would show
        // up.
        QTest::qWait(20);
        QVERIFY(commandsCalled().isEmpty());
        save(3);
        QVERIFY(commandsCalled().isEmpty()); // never inside the save callback
        QTRY_COMPARE(commandsCalled(), QStringList{ QStringLiteral("advanced") });
        // The advanced dialog saves as well when it ends. The demo has to tell that save from the
        // user's, as otherwise each run of the dialog would start the next.
        QTest::qWait(20);
        QCOMPARE(commandsCalled().size(), 1); // the dialog's own save runs no second one
    }
    const QStringList lines = output.lines();
    QCOMPARE(lines.size(), 5); // two saves, the advanced dialog's save, its result, the submission
    // The third line is the advanced dialog's own save. The text stops after the mode 3, as the
    // rest of the record is not what is tested here.
    QVERIFY(lines.at(2).startsWith(
            R"({"event":"call","function":"zedazoDeSetup_save_from_dialog_cb","args":[[3,)"));
    QCOMPARE(
            lines.at(3),
            QStringLiteral(
                    R"({"event":"return","command":"zedazo_deAdvancedSetup_call_dialog","value":1})"));
    // The raw string needs the delimiter x, because the message ends in a bracket followed by a
    // quote, which would close a plain raw string. The %1 is filled with the path of the folder
    // that was not made.
    QCOMPARE(
            lines.at(4),
            QStringLiteral(
                    R"x({"event":"cluster","about":"submit","message":"no submission: no Slurm configuration %1/slurm/slurm.conf (scripts/cluster start sets it up)"})x")
                    .arg(notSetUp));
}

// A row gives a program with its input and time limit, and what must be heard from it. An empty
// `output` means that the output is not compared.
void tst_HostCluster::shouldHandOnAnEngineCommandsResultFromTheEventLoop_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("limitMs");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("message");

#if !defined(_WIN32)
    // The engines are Unix programs; on Windows only the one that cannot start.
    QTest::newRow("exit code, output and errors")
            << "sh" << QStringList{ "-c", "echo out; echo err >&2; exit 3" } << QByteArray() << 5000
            << false << 3 << "out\n"
            << "err";
    // cat ends when its input does, so this row also checks that the input channel is closed after
    // writing; left open, the command would run into its limit of 5 s.
    QTest::newRow("input") << "cat" << QStringList() << QByteArray("conf\nquit\n") << 5000 << true
                           << 0 << "conf\nquit\n"
                           << "conf\nquit";
    // The limit of 300 ms ends a program that would sleep for 10 s. The message gives the limit in
    // seconds, 0.3.
    QTest::newRow("time limit") << "sh" << QStringList{ "-c", "echo partial; sleep 10" }
                                << QByteArray() << 300 << false << -1 << QString()
                                << "sh gave no answer within 0.3 s";
#endif
    // A program that does not start is reported by the same result signal as the other failures,
    // so a caller has one place to handle them all.
    QTest::newRow("cannot start") << "/nonexistent/engine" << QStringList() << QByteArray() << 5000
                                  << false << -1 << QString()
                                  << "/nonexistent/engine cannot be started";
}

void tst_HostCluster::shouldHandOnAnEngineCommandsResultFromTheEventLoop()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, input);
    QFETCH(int, limitMs);
    QFETCH(bool, ok);
    QFETCH(int, exitCode);
    QFETCH(QString, output);
    QFETCH(QString, message);
    QObject owner;
    EngineCommand *command = EngineCommand::start(
            program, arguments, QProcessEnvironment::systemEnvironment(), input, limitMs, &owner);
    // A copy of all that the command tells, made inside the slot, as the command deletes itself
    // after its result and must not be asked later.
    struct Heard
    {
        ClusterError error;
        bool ran = false;
        int exitCode = -1;
        QString output;
        QString message;
    };
    // Empty until the result arrives, which tells "not heard yet" apart from a result that holds
    // an error.
    std::optional<Heard> result;
    connect(command, &ClusterJob::result, &owner, [&result, command](ClusterJob *job) {
        QCOMPARE(job, command);
        result = Heard{ command->failure(), command->ran(), command->exitCode(), command->output(),
                        command->message() };
    });
    // As the result comes from the event loop, a caller may connect after start() has returned and
    // still misses nothing.
    QVERIFY(!result); // never inside start(), a failure to start included
    QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 5000);
    // `ok` stands for the error code None; in the rows, an exit code of 3, a time limit and a
    // failed start all count as errors.
    QCOMPARE(result->error.code == ClusterError::None, ok);
    // The exit code means something just when the program ran to its end; the rows without one
    // hold -1, which is not compared then.
    if (ok || result->ran)
        QCOMPARE(result->exitCode, exitCode);
    if (!output.isEmpty())
        QCOMPARE(result->output, output);
    // Compared by its beginning, as a message may go on after the part that the row gives.
    QVERIFY2(result->message.startsWith(message), qPrintable(result->message));
    // The command deletes itself once it has ended.
    QTRY_VERIFY(owner.findChildren<EngineCommand *>().isEmpty());
}

// An owner can go away in two manners: it is destroyed while its command runs, or it lives on and
// abandons the command. In both the slot must not be called.
void tst_HostCluster::shouldDropAnEngineCommandsResultWhenItsOwnerIsGone()
{
    // A command that runs on every platform: this test program, listing its functions.
    const QString program = QCoreApplication::applicationFilePath();
    // This option of Qt Test prints the names of the tests and exits, so the program starts itself
    // here without running any test again.
    const QStringList arguments{ QStringLiteral("-functions") };
    bool called = false;
    {
        // The block ends right after the command has started, so the owner is destroyed while the
        // program may still be running.
        QObject owner;
        EngineCommand *command = EngineCommand::start(
                program, arguments, QProcessEnvironment::systemEnvironment(), {}, 5000, &owner);
        connect(command, &ClusterJob::result, &owner, [&called] { called = true; });
    }
    QObject owner;
    // The QPointer becomes null when the command is deleted, which is how the test sees the end of
    // a command that gives no result.
    QPointer<EngineCommand> abandoned = EngineCommand::start(
            program, arguments, QProcessEnvironment::systemEnvironment(), {}, 5000, &owner);
    connect(abandoned, &ClusterJob::result, &owner, [&called] { called = true; });
    abandoned->abandon();
    // Both have ended once the abandoned one has deleted itself.
    QTRY_VERIFY_WITH_TIMEOUT(!abandoned, 10000);
    QVERIFY(!called);
}

// FolderCommands looks at the folder before it runs a program. A refusal has to reach the caller
// in the same manner as a program's failure: a command is returned, and its result follows from
// the event loop.
void tst_HostCluster::shouldEndACommandOfAFolderThatMayNotBeUsedWithAnError()
{
#if defined(Q_OS_WIN)
    QSKIP("a cluster folder's marker, owner and mode are checked on Unix only, where its cluster "
          "runs");
#endif
    // A folder that scripts/cluster did not make (no marker), and a command
    // that would leave a file behind if it ran.
    QTemporaryDir folder;
    // The command would be this test program with -o, which makes Qt Test write its report to that
    // file. The file's absence later shows that nothing was started.
    const QString ran = folder.filePath(QStringLiteral("ran"));
    QStringList noted;
    // The second argument is called with messages about the folder. Here they are collected, so
    // that the test can check that there are none.
    ClusterFolder clusterFolder(
            folder.path(), [&noted](const QString &, const QString &message) { noted << message; });
    QObject owner;
    FolderCommands commands(&owner, clusterFolder);
    EngineCommand *command = commands.run(QCoreApplication::applicationFilePath(),
                                          { QStringLiteral("-o"), ran }, {}, {}, 5000);
    QVERIFY(command);
    std::optional<ClusterError> error;
    connect(command, &ClusterJob::result, &owner,
            [&error, command] { error = command->failure(); });
    QVERIFY(!error); // from the event loop, as every result
    QTRY_VERIFY_WITH_TIMEOUT(error.has_value(), 5000);
    // A code of its own tells a folder that may not be used apart from an engine that failed.
    QCOMPARE(error->code, ClusterError::FolderUnusable);
    QVERIFY2(error->text.contains(QLatin1String("it carries no marker of scripts/cluster")),
             qPrintable(error->text));
    QVERIFY(!QFile::exists(ran));
    QVERIFY(noted.isEmpty()); // refused, never taken: nothing was lost
    // Once abandoned, a command ends without a result.
    commands.abandon();
    // After abandon() run may give no command or one that ends silently. The test accepts both,
    // and asks just that nothing is heard and nothing stays busy.
    QPointer<EngineCommand> dropped = commands.run(QCoreApplication::applicationFilePath(),
                                                   { QStringLiteral("-o"), ran }, {}, {}, 5000);
    bool heard = false;
    if (dropped)
        connect(dropped, &ClusterJob::result, &owner, [&heard] { heard = true; });
    QTRY_VERIFY(!dropped);
    QVERIFY(!heard);
    QVERIFY(!commands.isBusy());
}

// Starts a slow console, stops the host at once and waits longer than the console takes. The
// transcript may then hold the call alone, without an answer that came too late.
void tst_HostCluster::shouldAnswerNothingWhenTheHostEndsWhileAnEngineRuns()
{
    // A PVM console that takes its time, in a cluster folder of its own.
    QTemporaryDir folder;
    QVERIFY(markAsClusterFolder(folder.path()));
    QVERIFY(QDir().mkpath(folder.filePath(QStringLiteral("pvm"))));
    QVERIFY(QDir().mkpath(folder.filePath(QStringLiteral("bin"))));
    QFile hosts(folder.filePath(QStringLiteral("pvm/hosts")));
    QVERIFY(hosts.open(QIODevice::WriteOnly));
    hosts.close();
    QFile console(folder.filePath(QStringLiteral("bin/pvm")));
    QVERIFY(console.open(QIODevice::WriteOnly));
    console.write("#!/bin/sh\nsleep 0.3\n");
    console.close();
    QVERIFY(console.setPermissions(console.permissions() | QFileDevice::ExeOwner));
    const QByteArray path = qgetenv("PATH");
    // The folder comes first on PATH, so this pvm is found before one that may be installed. The
    // old value is put back after the block.
    qputenv("PATH", QFile::encodeName(folder.filePath(QStringLiteral("bin"))) + ':' + path);
    CapturedOutput output;
    {
        Transcript transcript(output.file());
        HostBridge functions(
                transcript,
                std::make_unique<LocalCluster>(transcript, folder.path(), QStringLiteral("true")));
        CallRYX("ZedazoDeSetup_startConsole").add_arg("").add_arg("").execute();
        // The call returns while the console still runs, so the cluster is busy now; otherwise
        // stopping it would test nothing.
        QVERIFY(functions.cluster().isBusy());
        functions.stop();
        QVERIFY(!functions.cluster().isBusy());
        // 600 ms is twice the console's 0.3 s, so an answer given after the stop would have been
        // written by then.
        QTest::qWait(600);
    }
    qputenv("PATH", path);
    QCOMPARE(
            output.lines(),
            QStringList{ QStringLiteral(
                    R"({"event":"call","function":"ZedazoDeSetup_startConsole","args":["",""]})") });
}

namespace {

void writeProgram(const QString &path, const QByteArray &script)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n" + script);
    file.close();
    // A new file is not executable, so the owner's right to run it is added to the rights it has;
    // without it the engine could not be started.
    QVERIFY(file.setPermissions(file.permissions() | QFileDevice::ExeOwner));
}

// Sends `record` through the save callback, as the dialog does.
void saveThroughTheCallback(const QJsonArray &record)
{
    // The record goes through JSON text and the runtime's list, so numbers, texts and nested lists
    // arrive as they would from the dialog. Saving comes before submitting in the tests below,
    // since the submission uses the settings saved last.
    QVariant list;
    QString error;
    QVERIFY2(JsonValues::toValue(
                     read(QJsonDocument(record).toJson(QJsonDocument::Compact).constData()),
                     QStringLiteral("list"), &list, &error),
             qPrintable(error));
    CallRYX call("zedazoDeSetup_save_from_dialog_cb");
    call.add_arg(RuntimeValues::toRyx(list));
    call.execute();
}

// The events of `kind` among the transcript's lines.
QList<QJsonObject> eventsOf(const QStringList &lines, const QString &kind)
{
    // The events keep the order of the transcript. A line that is not a JSON object gives an empty
    // object, whose event matches no kind, so it is passed over.
    QList<QJsonObject> events;
    for (const QString &line : lines) {
        const QJsonObject event = QJsonDocument::fromJson(line.toUtf8()).object();
        if (event.value(QLatin1String("event")).toString() == kind)
            events << event;
    }
    return events;
}

// squeue's script that reports the job 42 of this user in `state`, taken
// by the controller at `submitTime`.
QByteArray squeueHolding(const QByteArray &state, qint64 submitTime)
{
    // The script's printf puts the result of id -u in place of %s when it runs, so the job belongs
    // to whoever runs the test. The submit time, in contrast, is fixed when the script is written,
    // and each answer repeats it.
    return "printf '{\"jobs\":[{\"job_id\":42,\"user_id\":%s,\"submit_time\":"
            + QByteArray::number(submitTime) + ",\"job_state\":\"" + state
            + "\",\"nodes\":\"node1\",\"state_reason\":\"None\",\"restart_cnt\":0}]}' "
              "\"$(id -u)\"\n";
}

// A cluster folder as scripts/cluster leaves it (closed, marked, with a
// Slurm configuration), and a folder for the engines' stand-ins, ahead on
// PATH while it lives.
struct FakeCluster
{
    // Removed with the struct, together with all that the test made in it. It has to be declared
    // before `folder`, which is computed from it, as members are initialised in the order of their
    // declaration.
    QTemporaryDir base;
    QTemporaryDir engines;
    // The canonical path, because ClusterFolder refuses a folder reached through a symbolic link,
    // and a system's temporary folder can be one. The folder itself does not exist until make() is
    // called.
    const QString folder = QFileInfo(base.path()).canonicalFilePath() + QStringLiteral("/cluster");
    // Taken before the constructor's body changes PATH, so the destructor can put the old value
    // back.
    const QByteArray path = qgetenv("PATH");

    FakeCluster() { qputenv("PATH", QFile::encodeName(engines.path()) + ':' + path); }
    ~FakeCluster() { qputenv("PATH", path); }
    FakeCluster(const FakeCluster &) = delete;
    FakeCluster &operator=(const FakeCluster &) = delete;

    // Makes the folder (anew, once it is gone).
    bool make() const
    {
        // Only names the file here. It is opened at the end of the chain below, when its folder
        // exists, and opening it for writing creates it empty.
        QFile conf(folder + QStringLiteral("/slurm/slurm.conf"));
        // The order matters: the folder has to exist before it is closed to others, and before it
        // is marked, as the marker holds its canonical path. The chain stops at the first step
        // that fails and make() returns false.
        return QDir().mkpath(folder + QStringLiteral("/slurm"))
                && QFile::setPermissions(folder,
                                         QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)
                && markAsClusterFolder(folder) && conf.open(QIODevice::WriteOnly);
    }
    QString engine(const char *name) const { return engines.filePath(QLatin1String(name)); }
};

int linesIn(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? int(file.readAll().count('\n')) : 0;
}

} // namespace

// A row gives the scripts for scontrol and sinfo and the one result that must follow: its code,
// queues and text. The job first asks whether the controller is up and then lists its partitions,
// so the rows fail at one step or the other.
void tst_HostCluster::shouldEndAQueueListWithOneResult_data()
{
    QTest::addColumn<bool>("configured"); // the folder has its Slurm configuration
    QTest::addColumn<QString>("hostPort"); // empty: the local controller
    QTest::addColumn<QByteArray>("scontrol");
    QTest::addColumn<QByteArray>("sinfo");
    QTest::addColumn<int>("code");
    QTest::addColumn<QStringList>("queues");
    QTest::addColumn<QString>("text");

    const QByteArray up = "echo 'Slurmctld(primary) at node1 is UP'";
    // The output holds an empty line and a name with blanks around it. The expected queues are
    // "short" and "long", so empty lines are dropped and names trimmed.
    const QByteArray partitions = "printf 'short\\n\\n  long \\n'";
    QTest::newRow("the local controller's partitions")
            << true << QString() << up << partitions << int(ClusterError::None)
            << QStringList{ "short", "long" } << QString();
    // The sinfo of this row prints lines of the configuration it was given, so the queues listed
    // show what the host wrote there: node9:7000 split into the host node9 and the port 7000.
    QTest::newRow("another controller, asked through a configuration of its own")
            << true << "node9:7000" << up << QByteArray("grep '^Slurmctld' \"$SLURM_CONF\"")
            << int(ClusterError::None) << QStringList{ "SlurmctldHost=node9", "SlurmctldPort=7000" }
            << QString();
    QTest::newRow("the controller is down")
            << true << QString() << QByteArray("echo 'Slurmctld(primary) at node1 is DOWN'; exit 1")
            << partitions << int(ClusterError::EngineFailed) << QStringList()
            << "the local controller does not answer: no answer (Slurmctld(primary) at node1 is "
               "DOWN)";
    // scontrol ends with 0 here but does not say UP. That is an answer that cannot be used,
    // BadAnswer, while the row above with exit code 1 is EngineFailed. The host without a port
    // shows that the port may be left out.
    QTest::newRow("ping says nothing of it being up")
            << true << "node9" << QByteArray("echo 'no controller'") << partitions
            << int(ClusterError::BadAnswer) << QStringList()
            << "the controller \"node9\" does not answer: no answer (no controller)";
    QTest::newRow("sinfo fails") << true << QString() << up
                                 << QByteArray("echo 'sinfo: error: gone' >&2; exit 1")
                                 << int(ClusterError::EngineFailed) << QStringList()
                                 << "sinfo failed for the local controller: no answer (sinfo: "
                                    "error: gone)";
    // A blank cannot be part of a host name. Both engines would answer well in this row, so the
    // refusal has to come from the check of the text.
    QTest::newRow("a submit host that is no host name")
            << true << "node 9" << up << partitions << int(ClusterError::NotPossible)
            << QStringList()
            << "the submit host \"node 9\" is not \"host\" or \"host:port\"; no answer";
    QTest::newRow("no Slurm configuration")
            << false << QString() << up << partitions << int(ClusterError::NotPossible)
            << QStringList()
            << "no Slurm configuration %1/slurm/slurm.conf: set the cluster up with "
               "scripts/cluster start; no answer";
}

void tst_HostCluster::shouldEndAQueueListWithOneResult()
{
#if defined(Q_OS_WIN)
    QSKIP("the engines' stand-ins are shell scripts, and sinfo and scontrol run on Unix only");
#endif
    QFETCH(bool, configured);
    QFETCH(QString, hostPort);
    QFETCH(QByteArray, scontrol);
    QFETCH(QByteArray, sinfo);
    QFETCH(int, code);
    QFETCH(QStringList, queues);
    QFETCH(QString, text);
    FakeCluster cluster;
    QVERIFY(cluster.make());
    // make() always creates the configuration, so the row without one removes it again.
    if (!configured)
        QVERIFY(QFile::remove(cluster.folder + QStringLiteral("/slurm/slurm.conf")));
    writeProgram(cluster.engine("scontrol"), scontrol + '\n');
    writeProgram(cluster.engine("sinfo"), sinfo + '\n');
    QStringList noted;
    // A message here would mean that the folder was lost during the job. None is expected, as the
    // failures of this test belong to the job's result.
    ClusterFolder folder(cluster.folder,
                         [&noted](const QString &, const QString &message) { noted << message; });
    QObject owner;
    FolderCommands commands(&owner, folder);
    SlurmClientConf confs(folder.path());
    // An empty text stands for the local controller and becomes nullopt. The job is a child of
    // `owner` and goes away by itself after its result, so the raw pointer is used just until
    // then.
    auto *job = new QueueListJob(
            commands, confs, hostPort.isEmpty() ? std::nullopt : std::optional(hostPort), &owner);
    int results = 0;
    ClusterError error;
    QStringList listed;
    // The queues are read inside the slot, while the job still exists. Counting instead of noting
    // a mere "heard" lets the test find a second result.
    connect(job, &ClusterJob::result, &owner, [&](ClusterJob *ended) {
        ++results;
        error = ended->failure();
        listed = job->queues();
    });
    job->start();
    QTRY_VERIFY2_WITH_TIMEOUT(results > 0, qPrintable(noted.join(QLatin1Char('\n'))), 20000);
    // Every job and command has ended and gone: no second result can come.
    QTRY_VERIFY(owner.findChildren<ClusterJob *>().isEmpty());
    QCOMPARE(results, 1);
    QCOMPARE(int(error.code), code);
    // arg() warns when the text has no place marker, so it is called just for the row whose
    // message names the folder.
    QCOMPARE(error.text, text.contains(QLatin1String("%1")) ? text.arg(cluster.folder) : text);
    QCOMPARE(listed, queues);
    QVERIFY2(noted.isEmpty(), qPrintable(noted.join(QLatin1Char('\n'))));
}

// A row gives how sbatch ends for the main job, what squeue answers, and the events that must
// follow. The saved job has a finish command, so a successful submission is followed by a second
// one, the job 43.
void tst_HostCluster::shouldSeeEverySubmissionThroughBeforeTheHostEnds_data()
{
    QTest::addColumn<QByteArray>("sbatch"); // how the main job's sbatch ends
    QTest::addColumn<QByteArray>("squeue");
    QTest::addColumn<QStringList>("events"); // event: job or message

    // This failure does not tell whether the controller has taken the job, as the connection timed
    // out. The host therefore has to ask the controller before it reports anything.
    const QByteArray stalled = "echo 'sbatch: error: Batch job submission failed: Socket timed "
                               "out on send/recv operation' >&2; exit 1";
    const QByteArray holds = "printf '{\"errors\":[],\"jobs\":[{\"job_id\":77,\"name\":\"sim\","
                             "\"user_id\":%s,\"submit_time\":%s}]}' \"$(id -u)\" \"$(date +%s)\"";
    const QString failure = QStringLiteral(
            "sbatch: error: Batch job submission failed: Socket timed out on send/recv operation");
    const QString unknown =
            QStringLiteral("cluster: the outcome of the submission is unknown (%1): asking the "
                           "controller whether it holds the job")
                    .arg(failure);
    // squeue would fail in this row, and the events hold no trace of it: sbatch's own answer, 42,
    // is enough, and the follow-up 43 comes after it.
    QTest::newRow("sbatch answers") << QByteArray("echo 42") << QByteArray("exit 1")
                                    << QStringList{ "submitted: 42", "submitted: 43" };
    // The controller's job 77 takes the place of the missing answer. The follow-up is submitted
    // too, as the id it has to wait for is now known.
    QTest::newRow("sbatch gave up, the controller holds the job")
            << stalled << holds
            << QStringList{ QStringLiteral(
                                    "cluster: the outcome is known: the controller holds the "
                                    "job, 77, although sbatch said \"%1\"")
                                    .arg(failure),
                            "submitted: 77", "submitted: 43" };
    const QByteArray holds23 =
            "printf '{\"errors\":[],\"warnings\":[],\"jobs\":[{\"job_id\":77,\"name\":\"sim\","
            "\"user_id\":%s,\"submit_time\":{\"set\":true,\"infinite\":false,\"number\":%s},"
            "\"job_state\":[\"PENDING\"]}]}' \"$(id -u)\" \"$(date +%s)\"";
    QTest::newRow("sbatch gave up, the controller holds the job, as Slurm 23 writes it")
            << stalled << holds23
            << QStringList{ QStringLiteral(
                                    "cluster: the outcome is known: the controller holds the "
                                    "job, 77, although sbatch said \"%1\"")
                                    .arg(failure),
                            "submitted: 77", "submitted: 43" };
    // The controller answers and has no such job, so sbatch's failure is the truth. It is reported
    // as it stands, and no follow-up is submitted.
    QTest::newRow("sbatch gave up, the controller holds no such job")
            << stalled << QByteArray("printf '{\"errors\":[],\"jobs\":[]}'")
            << QStringList{ "cluster: " + failure };
    // Without an answer the outcome cannot be known. After four attempts the host says so and
    // submits no follow-up, which would have no id to wait for.
    QTest::newRow("sbatch gave up, the controller does not answer")
            << stalled
            << QByteArray("echo 'squeue: error: Unable to contact slurm controller' >&2; exit 1")
            << QStringList{ unknown,
                            QStringLiteral("cluster: the outcome of the submission stays unknown: "
                                           "the controller did not answer 4 times (squeue: error: "
                                           "Unable to contact slurm controller); no job after it "
                                           "was submitted") };
}

// The scenario has a single step, the submission, so the host wants to end while sbatch still
// sleeps. The ending may come just when the cluster has finished, with its events all written.
void tst_HostCluster::shouldSeeEverySubmissionThroughBeforeTheHostEnds()
{
#if defined(Q_OS_WIN)
    QSKIP("the engines' stand-ins are shell scripts, and sbatch and squeue run on Unix only");
#endif
    QFETCH(QByteArray, sbatch);
    QFETCH(QByteArray, squeue);
    QFETCH(QStringList, events);
    // Engines that take their time, in a cluster folder of their own; the
    // follow-up job is always taken.
    QTemporaryDir folder;
    QVERIFY(markAsClusterFolder(folder.path()));
    QVERIFY(QDir().mkpath(folder.filePath(QStringLiteral("slurm"))));
    QVERIFY(QDir().mkpath(folder.filePath(QStringLiteral("bin"))));
    QFile conf(folder.filePath(QStringLiteral("slurm/slurm.conf")));
    QVERIFY(conf.open(QIODevice::WriteOnly));
    conf.close();
    // One script answers three kinds of call, told apart by the arguments. A call that starts with
    // --verbose asks for the options read: it prints a name on standard error and fails, as sbatch
    // does without a controller. The follow-up is known by -finish in its name and gives 43. What
    // remains is the main job, which ends as the row says.
    writeProgram(folder.filePath(QStringLiteral("bin/sbatch")),
                 "sleep 0.3\ncase \"$*\" in --verbose*) printf 'sbatch: defined options\\nsbatch: "
                 "job-name            : sim\\nsbatch: end of defined options\\n' >&2; exit 1;; "
                 "*-finish*) echo 43; exit 0;; esac\n"
                         + sbatch + "\n");
    writeProgram(folder.filePath(QStringLiteral("bin/squeue")), "sleep 0.1\n" + squeue + "\n");
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(folder.filePath(QStringLiteral("bin"))) + ':' + path);
    CapturedOutput output;
    {
        Transcript transcript(output.file());
        HostBridge functions(
                transcript,
                std::make_unique<LocalCluster>(transcript, folder.path(), QStringLiteral("true")));
        // The finish switch is 2 with the command "echo done", which makes the follow-up job
        // sim-finish that the script above looks for.
        saveThroughTheCallback(savedJob(distributedPart(0, "", "", 0, ""),
                                        { "sim", 1, "", "", 1, "", 2, "echo done" }));
        QString error;
        // The scenario ends with its submission: the host ends at once.
        WindowWatcher watcher;
        ScenarioRunner runner(functions, transcript, watcher);
        int code = -1;
        // Called when the scenario ends. The cluster must not be busy at that moment, as a process
        // that ended now would lose the rest of the submission.
        runner.setEnding([&](int c) {
            code = c;
            QVERIFY(!functions.cluster().isBusy());
        });
        Scenario scenario;
        QVERIFY2(scenario.parse(R"({"steps": [{"submit": true}]})", &error), qPrintable(error));
        runner.start(scenario.steps, ScenarioRunner::End::AfterLastStep);
        // `code` starts at -1, so 0 shows both that the ending was reached and that it was a
        // success.
        QTRY_COMPARE(code, 0);
    }
    qputenv("PATH", path);
    QStringList seen;
    // Reduces the transcript to the two kinds of event the rows list, in their order. The save
    // call and other events are left out.
    for (const QString &line : output.lines()) {
        const QJsonObject event = QJsonDocument::fromJson(line.toUtf8()).object();
        const QString kind = event.value(QLatin1String("event")).toString();
        if (kind == QLatin1String("submitted"))
            seen << kind + QStringLiteral(": ") + event.value(QLatin1String("job")).toString();
        else if (kind == QLatin1String("cluster"))
            seen << kind + QStringLiteral(": ") + event.value(QLatin1String("message")).toString();
    }
    QCOMPARE(seen, events);
}

// A row names a change to a good folder and a part of the refusal it must cause. An empty `why`
// means that the folder is not refused.
void tst_HostCluster::shouldUseOnlyAClusterFolderTheScriptMade_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("why"); // empty: used

    QTest::newRow("made and marked by the script") << "marked"
                                                   << "";
    // A folder that does not exist is no refusal: the cluster is just not set up yet, which is
    // reported elsewhere, at the submission.
    QTest::newRow("not there: not set up") << "missing"
                                           << "";
    QTest::newRow("parent not there: not set up") << "missing parent"
                                                  << "";
    QTest::newRow("no marker") << "no marker"
                               << "it carries no marker of scripts/cluster";
    // The marker is there, but holds the path of the folder above. A marker that came with a
    // copied or moved folder would not match either.
    QTest::newRow("marker naming another folder") << "other marker"
                                                  << "it carries no marker of scripts/cluster";
    QTest::newRow("open to others") << "open to others"
                                    << "others can reach or write it";
    QTest::newRow("a file") << "file"
                            << "it is not a folder";
    QTest::newRow("a symbolic link") << "link"
                                     << "it is a symbolic link";
    QTest::newRow("reached through a symbolic link")
            << "through a link"
            << "the way to it leads through a symbolic link";
    QTest::newRow("parent writable by others") << "open parent"
                                               << "its parent %1/open can be written by others";
}

void tst_HostCluster::shouldUseOnlyAClusterFolderTheScriptMade()
{
#if defined(Q_OS_WIN)
    QSKIP("a cluster folder's owner and mode are checked on Unix only, where its cluster runs");
#endif
    QFETCH(QString, kind);
    QFETCH(QString, why);
    // A folder as scripts/cluster leaves it (ours, closed, marked), then
    // changed as each row says.
    QTemporaryDir base;
    // The canonical path, so that a symbolic link on the way to the temporary folder cannot cause
    // a refusal of its own in the other rows.
    const QString root = QFileInfo(base.path()).canonicalFilePath();
    const QFile::Permissions closed = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    const QString real = root + QStringLiteral("/real");
    QVERIFY(QDir().mkdir(real));
    QVERIFY(QFile::setPermissions(real, closed));
    // For "other marker" the marker names `root` instead of the folder; an empty text makes it
    // name the folder itself.
    QVERIFY(markAsClusterFolder(real, kind == QLatin1String("other marker") ? root : QString()));
    QString folder = real;
    if (kind == QLatin1String("missing")) {
        folder = root + QStringLiteral("/none");
    } else if (kind == QLatin1String("missing parent")) {
        folder = root + QStringLiteral("/none/cluster");
    } else if (kind == QLatin1String("no marker")) {
        QVERIFY(QFile::remove(real + QStringLiteral("/.qelsim-cluster")));
    } else if (kind == QLatin1String("open to others")) {
        // Others may read and enter the folder but not write it; reaching it is already enough for
        // the refusal.
        QVERIFY(QFile::setPermissions(real, closed | QFile::ReadOther | QFile::ExeOther));
    } else if (kind == QLatin1String("file")) {
        // The marker file serves as the path that exists but is not a folder.
        folder = real + QStringLiteral("/.qelsim-cluster");
    } else if (kind == QLatin1String("link")) {
        // The link leads to the good folder, closed and marked. The refusal can come just from the
        // path being a link.
        folder = root + QStringLiteral("/link");
        QVERIFY(QFile::link(real, folder));
    } else if (kind == QLatin1String("through a link")) {
        // The link stands for the parent and the last part of the path is a real folder, so a
        // check of the folder alone would find nothing wrong.
        QVERIFY(QFile::link(root, root + QStringLiteral("/link")));
        folder = root + QStringLiteral("/link/real");
    } else if (kind == QLatin1String("open parent")) {
        // The folder inside is closed and marked as it should be, but whoever can write its parent
        // could replace it. So the parent's mode counts as well.
        const QString open = root + QStringLiteral("/open");
        QVERIFY(QDir().mkdir(open));
        QVERIFY(QFile::setPermissions(open, closed | QFile::WriteOther | QFile::ExeOther));
        folder = open + QStringLiteral("/real");
        QVERIFY(QDir().mkdir(folder));
        QVERIFY(QFile::setPermissions(folder, closed));
        QVERIFY(markAsClusterFolder(folder));
    }
    const QString refusal = ClusterFolder::refusalOf(folder);
    if (why.isEmpty()) {
        QVERIFY2(refusal.isEmpty(), qPrintable(refusal));
    } else {
        QVERIFY2(refusal.contains(why.arg(root)), qPrintable(refusal));
        // Each refusal also has to name the variable that chooses the folder, so that the user
        // knows what to set to use another one.
        QVERIFY2(refusal.contains(QLatin1String("QELSIM_CLUSTER_DIR")), qPrintable(refusal));
    }
}

// The folder is good when the host takes it and changes while a job is being watched. The rows are
// the three ways the same path stops being the folder that was taken.
void tst_HostCluster::shouldRunNothingMoreOfAClusterFolderOnceItIsLost_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("why");

    QTest::newRow("removed, as stop removes it") << "removed"
                                                 << "it is gone";
    // Path, mode and marker are right again afterwards, so checking those alone would find
    // nothing. The host has to remember which folder it took.
    QTest::newRow("made anew and marked, as a second start or another user would")
            << "made anew"
            << "it was made anew";
    QTest::newRow("opened to others") << "opened"
                                      << "others can reach or write it";
}

// Submits a job, waits until it is being watched, changes the folder, and waits for the message
// about the loss. From then on the number of engine runs must stand still, whatever is asked of
// the cluster.
void tst_HostCluster::shouldRunNothingMoreOfAClusterFolderOnceItIsLost()
{
#if defined(Q_OS_WIN)
    QSKIP("the engines' stand-ins are shell scripts, and sbatch and squeue run on Unix only");
#endif
    QFETCH(QString, change);
    QFETCH(QString, why);
    // A cluster folder as the script leaves it, and engines outside it that
    // log each run: squeue reports the job running, for as long as it is
    // asked.
    FakeCluster cluster;
    const QString &folder = cluster.folder;
    QVERIFY(cluster.make());
    const QString log = cluster.engine("runs");
    // Put in front of each script's own text: every run adds one line with the program's path to
    // the log.
    const QByteArray logged = "echo \"$0\" >> '" + QFile::encodeName(log) + "'\n";
    writeProgram(cluster.engine("sbatch"), logged + "echo 42\n");
    // The submit time is fixed here, two seconds ahead, as the submission begins only after this
    // line. The state stays RUNNING, so the host has a reason to go on asking.
    writeProgram(cluster.engine("squeue"),
                 logged + squeueHolding("RUNNING", QDateTime::currentSecsSinceEpoch() + 2));
    CapturedOutput output;
    Transcript transcript(output.file());
    HostBridge functions(
            transcript, std::make_unique<LocalCluster>(transcript, folder, QStringLiteral("true")));
    saveThroughTheCallback(
            savedJob(distributedPart(0, "", "", 0, ""), { "sim", 1, "", "", 1, "", 0, "" }));
    // An empty text means that the submission was begun; what becomes of it is written to the
    // transcript later.
    QCOMPARE(functions.cluster().submit().text, QString());
    // The first "job" event shows that the state of the job has been read once, so the watch is
    // running before the folder changes.
    QTRY_VERIFY2_WITH_TIMEOUT(!eventsOf(output.lines(), QStringLiteral("job")).isEmpty(),
                              qPrintable(output.lines().join(QLatin1Char('\n'))), 20000);

    // The folder and its marker stay, and just the mode changes, so this row is found by the check
    // of the mode.
    if (change == QLatin1String("opened")) {
        QVERIFY(QFile::setPermissions(folder,
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                              | QFile::ReadOther | QFile::ExeOther));
    } else {
        QVERIFY(QDir(folder).removeRecursively());
        // Makes the folder at the same path with a marker and a configuration as good as before;
        // for "removed" the path stays empty.
        if (change == QLatin1String("made anew"))
            QVERIFY(cluster.make());
    }
    // The next question to the controller finds the folder lost.
    QTRY_VERIFY2_WITH_TIMEOUT(!eventsOf(output.lines(), QStringLiteral("cluster")).isEmpty(),
                              qPrintable(output.lines().join(QLatin1Char('\n'))), 20000);
    const QList<QJsonObject> lost = eventsOf(output.lines(), QStringLiteral("cluster"));
    QCOMPARE(lost.first().value(QLatin1String("about")).toString(), QStringLiteral("folder"));
    const QString message = lost.first().value(QLatin1String("message")).toString();
    QVERIFY2(message.startsWith(QStringLiteral("the cluster folder %1 is no longer the one the "
                                               "host took (")
                                        .arg(folder))
                     && message.contains(why),
             qPrintable(message));
    // The runs up to the loss are the base for the comparison below. The cluster must not be busy
    // either, as an engine still running could add a line later.
    const int runs = linesIn(log);
    QVERIFY(!functions.cluster().isBusy());
    // Neither a later submission nor a question of the dialog runs anything,
    // and the loss is said once.
    QVERIFY2(functions.cluster().submit().text.startsWith(QStringLiteral("no submission: ")
                                                          + message),
             qPrintable(functions.cluster().submit().text));
    // The dialog's question for the queues would run scontrol or sinfo in a usable folder. The
    // fake cluster provides neither, and the loss must not be reported a second time.
    CallRYX("ZedazoDeSetup_requestQueueData").add_arg("").execute();
    // More than two turns of the job watch.
    QTest::qWait(4500);
    QCOMPARE(linesIn(log), runs);
    // Still one "cluster" event after two refused submissions and the question for the queues: the
    // loss is written once, and the later refusals go back to the caller.
    QCOMPARE(eventsOf(output.lines(), QStringLiteral("cluster")).size(), 1);
    QCOMPARE(eventsOf(output.lines(), QStringLiteral("submitted")).size(), 1);
}

void tst_HostCluster::shouldTakeNoJobOfTheSameIdTakenAtAnotherTimeForItsOwn()
{
#if defined(Q_OS_WIN)
    QSKIP("the engines' stand-ins are shell scripts, and sbatch and squeue run on Unix only");
#endif
    // The controller holds the job 42 running; then, as a cluster started
    // again would, a job 42 of the same user that it took later, completed.
    FakeCluster cluster;
    QVERIFY(cluster.make());
    // A switch for squeue's script: as long as this file does not exist it reports the host's own
    // job, and afterwards the other one.
    const QString other = cluster.engine("other");
    const qint64 taken = QDateTime::currentSecsSinceEpoch() + 2;
    writeProgram(cluster.engine("sbatch"), "echo 42\n");
    // Both answers hold the job 42 of the same user. They differ in the state and in the submit
    // time, which is 200 s later in the second, and just the time can tell that it is another job.
    writeProgram(cluster.engine("squeue"),
                 "if [ -e '" + QFile::encodeName(other) + "' ]; then\n"
                         + squeueHolding("COMPLETED", taken + 200) + "else\n"
                         + squeueHolding("RUNNING", taken) + "fi\n");
    CapturedOutput output;
    Transcript transcript(output.file());
    HostBridge functions(
            transcript,
            std::make_unique<LocalCluster>(transcript, cluster.folder, QStringLiteral("true")));
    saveThroughTheCallback(
            savedJob(distributedPart(0, "", "", 0, ""), { "sim", 1, "", "", 1, "", 0, "" }));
    QCOMPARE(functions.cluster().submit().text, QString());
    QTRY_VERIFY2_WITH_TIMEOUT(!eventsOf(output.lines(), QStringLiteral("job")).isEmpty(),
                              qPrintable(output.lines().join(QLatin1Char('\n'))), 20000);
    // Creating the empty file is enough, as the script tests for its existence and does not read
    // it.
    QFile switched(other);
    QVERIFY(switched.open(QIODevice::WriteOnly));
    switched.close();
    // Three answers without its own job: it is lost, and said so.
    QTRY_VERIFY2_WITH_TIMEOUT(!eventsOf(output.lines(), QStringLiteral("cluster")).isEmpty(),
                              qPrintable(output.lines().join(QLatin1Char('\n'))), 30000);
    // One "job" event, RUNNING, is all that may be there. A COMPLETED among them would be the end
    // of the other job, reported for the host's own.
    const QList<QJsonObject> jobs = eventsOf(output.lines(), QStringLiteral("job"));
    QVERIFY2(jobs.size() == 1
                     && jobs.first().value(QLatin1String("state")).toString()
                             == QLatin1String("RUNNING"),
             qPrintable(output.lines().join(QLatin1Char('\n'))));
    const QList<QJsonObject> lost = eventsOf(output.lines(), QStringLiteral("cluster"));
    QCOMPARE(lost.size(), 1);
    // The message gives the last state known of the host's own job and nothing of the answer that
    // replaced it.
    QCOMPARE(lost.first().value(QLatin1String("message")).toString(),
             QStringLiteral("the controller no longer holds the job 42, which had not ended (last "
                            "reported RUNNING): it is lost"));
}

// The three signals that commonly ask a program to end. On Windows the table stays without rows,
// and the test skips itself.
void tst_HostCluster::shouldSeeTheSubmissionThroughAndEndByTheSignal_data()
{
    QTest::addColumn<int>("signal");
    // Windows has none of these signals.
#if !defined(Q_OS_WIN)
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGHUP") << int(SIGHUP);
#endif
}

// Runs the real host program, as a signal to the test's own process would end the test. The host
// has to finish the submission under way, write its event, and then die by the very signal it was
// sent.
void tst_HostCluster::shouldSeeTheSubmissionThroughAndEndByTheSignal()
{
#if defined(Q_OS_WIN)
    QSKIP("Windows has no such signals, and sbatch runs on Unix only");
#else
    QFETCH(int, signal);
    // The host plays a scenario that submits and then waits; the signal
    // comes while sbatch runs.
    FakeCluster cluster;
    QVERIFY(cluster.make());
    const QString started = cluster.engine("started");
    // The 2 s of sleep are the time in which the signal has to arrive. The id is printed after
    // them, so an event with 42 shows that the host waited.
    writeProgram(cluster.engine("sbatch"),
                 "touch '" + QFile::encodeName(started) + "'\nsleep 2\necho 42\n");
    writeProgram(cluster.engine("squeue"), "exit 1\n");
    const QString scenario = cluster.engine("scenario.json");
    QFile file(scenario);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The scenario opens the advanced dialog with a job, accepts it, which saves the settings,
    // submits, and then waits for 60 s. That is longer than the 30 s this test waits for the end,
    // so the host cannot pass by reaching the end of its scenario.
    file.write(QJsonDocument(
                       QJsonObject{
                               { QStringLiteral("steps"),
                                 QJsonArray{
                                         QJsonObject{
                                                 { QStringLiteral("command"),
                                                   QStringLiteral(
                                                           "zedazo_deAdvancedSetup_call_dialog") },
                                                 { QStringLiteral("param"),
                                                   savedJob(distributedPart(0, "", "", 0, ""),
                                                            { "sim", 1, "", "", 1, "", 0, "" }) } },
                                         QJsonObject{ { QStringLiteral("button"),
                                                        QStringLiteral("Ok") } },
                                         QJsonObject{ { QStringLiteral("submit"), true } },
                                         QJsonObject{ { QStringLiteral("wait"), 60000 } } } } })
                       .toJson());
    file.close();
    QProcess host;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QELSIM_CLUSTER_DIR"), cluster.folder);
    host.setProcessEnvironment(environment);
    // The host inherits how the signal is handled: as by default, whatever
    // the shell that started the test ignores.
    struct sigaction plain = {};
    // Keeps the test's own handling of the signal, to be put back as soon as the host has started.
    struct sigaction before = {};
    // A signal that is ignored stays ignored in a program started from there, as nohup does with
    // SIGHUP. With the default set here, the host starts from a known state.
    plain.sa_handler = SIG_DFL;
    sigemptyset(&plain.sa_mask);
    QCOMPARE(::sigaction(signal, &plain, &before), 0);
    host.start(QStringLiteral(QELSIM_HOST_PATH),
               { QStringLiteral("--cluster"), QStringLiteral("local"), scenario });
    // Waits until the program has been started, so the handling can be restored without changing
    // what the host inherited. The result is checked after that, since a failing QVERIFY returns
    // at once.
    const bool running = host.waitForStarted(10000);
    ::sigaction(signal, &before, nullptr);
    QVERIFY(running);
    // Ends a host that still runs when a check below returns early; otherwise it would go on with
    // its scenario while its folders are removed.
    const auto ended = qScopeGuard([&host] {
        if (host.state() != QProcess::NotRunning) {
            host.kill();
            host.waitForFinished();
        }
    });
    // Waits for sbatch to start, or for the host to end before that, so that a host that failed
    // early is reported at once and not after 30 s.
    QTRY_VERIFY2_WITH_TIMEOUT(QFile::exists(started) || host.state() == QProcess::NotRunning,
                              qPrintable(host.readAllStandardError()), 30000);
    QVERIFY2(host.state() == QProcess::Running, qPrintable(host.readAllStandardError()));
    // Sent to the host alone and not to its process group, so sbatch goes on and can still give
    // its answer.
    QCOMPARE(::kill(pid_t(host.processId()), signal), 0);
    QVERIFY(host.waitForFinished(30000));
    const QString errors = QString::fromLocal8Bit(host.readAllStandardError());
    // Ended by the signal (a shell sees 128 + N), after sbatch's job was written.
    QCOMPARE(host.exitStatus(), QProcess::CrashExit);
    // For a program ended by a signal QProcess gives the signal's number as the exit code on Unix,
    // so 15 would be seen for SIGTERM.
    QCOMPARE(host.exitCode(), signal);
    const QStringList lines = QString::fromUtf8(host.readAllStandardOutput())
                                      .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Exactly one submission with the id 42 has to be in the transcript on standard output,
    // written before the host ended.
    const QList<QJsonObject> submitted = eventsOf(lines, QStringLiteral("submitted"));
    QVERIFY2(submitted.size() == 1
                     && submitted.first().value(QLatin1String("job")).toString()
                             == QLatin1String("42"),
             qPrintable(lines.join(QLatin1Char('\n')) + QLatin1Char('\n') + errors));
    // The host also says on standard error which signal ends it, by its number.
    QVERIFY2(errors.contains(QStringLiteral("qelsimhost: ending on signal %1").arg(signal)),
             qPrintable(errors));
#endif
}

// Defines main for this program, which runs the slots of the class. The .moc file below has to be
// included, as the class with Q_OBJECT stands in a source file and not in a header.
QTEST_MAIN(tst_HostCluster)
#include "tst_host_cluster.moc"
