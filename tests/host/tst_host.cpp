// SPDX-License-Identifier: BSD-3-Clause
// The stand-in host's own pieces: runtime values as JSON and back, the
// scenario reader and its messages, the transcript's lines, the host
// functions' answers, what the host sees of windows and widgets, and how a
// saved setup becomes sbatch's arguments.

#include "clusterdemo.h"
#include "enginecommand.h"
#include "hostbridge.h"
#include "inputfile.h"
#include "jsonreader.h"
#include "jsonvalues.h"
#include "localcluster.h"
#include "ryx.h"
#include "ryxhost.h"
#include "scenario.h"
#include "scenariorunner.h"
#include "shellwords.h"
#include "slurmjob.h"
#include "transcript.h"
#include "userinput.h"
#include "widgetdump.h"
#include "windowwatcher.h"

#include <QCborArray>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QTemporaryDir>
#include <QtTest>

#include <iterator>

#include <cstdio>
#include <limits>
#include <memory>
#include <optional>
#include <tuple>

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

Q_LOGGING_CATEGORY(otherCategory, "qelsim.other")

namespace {

// Gives the expected side of a comparison, parsed by Qt's own JSON parser and so independent of
// the reader under test. Text that does not parse leaves an empty array, and at(0) of that is an
// Undefined value, so a typing mistake in a test shows up as a failed comparison.
QJsonValue json(const char *text)
{
    // Wrapped, so that a bare value parses too.
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray("[") + text + "]");
    return document.array().at(0);
}

// The same as the host reads it.
QCborValue read(const char *text)
{
    // The brackets serve the same end as in json(): the caller passes a bare value, the parser is
    // given an array, and the first element is handed back.
    QCborValue document;
    QString error;
    // A failure is only logged, because a helper that returns a value cannot use QVERIFY. The
    // caller's own check has to notice that the value is not the expected one, and the logged
    // message then tells why.
    if (!JsonReader::parse(QByteArray("[") + text + "]", &document, &error))
        qWarning("%s", qPrintable(error));
    return document.toArray().at(0);
}

// Collects what a Transcript writes.
class CapturedOutput
{
public:
    // A temporary file is open for both writing and reading, so what the transcript wrote can be
    // read back through the same stream, and it disappears when it is closed. The transcript only
    // borrows the stream, so this object has to be declared before it and outlive it.
    CapturedOutput() : m_file(std::tmpfile()) { }
    ~CapturedOutput() { std::fclose(m_file); }
    std::FILE *file() const { return m_file; }
    QStringList lines() const
    {
        // Flushes what is still buffered before going back to the start. The loop below reads to
        // the end of the file, which leaves the stream at its end, so lines written after this
        // call are appended and a later call returns the whole output again.
        std::fflush(m_file);
        std::rewind(m_file);
        QByteArray all;
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, m_file)) > 0)
            all.append(buffer, qsizetype(n));
        // The output ends in a newline, so splitting leaves an empty last piece: "a\nb\n" gives
        // "a", "b" and "", and the last is dropped. An empty file splits into one empty piece and
        // comes back as an empty list. An empty line in the middle stays and would fail a
        // comparison.
        QStringList result = QString::fromUtf8(all).split(QLatin1Char('\n'));
        if (!result.isEmpty() && result.last().isEmpty())
            result.removeLast();
        return result;
    }

private:
    std::FILE *m_file;
};

// A command of a test table: its parameter comes back as its result.
QStringList commandsCalled;
RyxRawValue echoParameter()
{
    // The call is noted before the parameter is looked at, so a call without a usable parameter
    // counts too. The list is shared by all tests of the process.
    commandsCalled.append(QStringLiteral("test_echo"));
    int value = 0;
    // The parameter is looked for before it is fetched as an integer. When there is none, or it is
    // of another kind, the command answers with the raw value 0 below instead of a new integer.
    if (ryxrun_peek_parm(0) && ryxrun_get_int_parm(0, &value))
        return ryxval_create_raw_integer(value);
    return 0;
}
// A command that runs a modal dialog with one button, as the advanced job
// setup command does, and returns its result.
RyxRawValue runModalDialog()
{
    // The dialog lives on the stack and owns its button, so both are gone when the command
    // returns. The two object names are what the scenarios and the test's ending look for, so they
    // have to change together.
    QDialog dialog;
    dialog.setObjectName(QStringLiteral("modalDialog"));
    auto *button = new QPushButton(QStringLiteral("Done"), &dialog);
    button->setObjectName(QStringLiteral("doneButton"));
    QObject::connect(button, &QPushButton::clicked, &dialog, &QDialog::accept);
    // exec() runs an event loop of its own and comes back only when the dialog closes. Scenario
    // steps that follow the command therefore have to run inside that loop. The button's accept()
    // makes the result 1, while closing the window makes it 0.
    return ryxval_create_raw_integer(dialog.exec());
}
// Stands in for the advanced job dialog's command: saves the settings it
// got, as its OK does, and returns 1.
RyxRawValue acceptAdvancedSetup()
{
    commandsCalled.append(QStringLiteral("advanced"));
    ListRYXValue list;
    // The list is handed back unchanged through the save callback, while this command is still
    // running. The host therefore sees a save nested in the command, which is the case that must
    // not start a second advanced setup.
    if (ryxrun_peek_parm(0) && ryxrun_get_list_parm(0, &list)) {
        CallRYX save("zedazoDeSetup_save_from_dialog_cb");
        save.add_arg(list);
        save.execute();
    }
    return ryxval_create_raw_integer(1);
}
// A command that asks the host for its host data, as a cluster request does.
RyxRawValue askHost()
{
    // Re-enters the host from inside a command. With an answer that calls this same command during
    // the call, the two go on calling each other until the runtime refuses.
    CallRYX("ZedazoDeSetup_requestHostData").execute();
    return 0;
}
// The last entry bears the name of the real dialog's command, because the demo test expects the
// host to call it by that name. The others have names of their own that scenarios and answers use.
// The table below takes its count from this array, so a new entry needs no second change.
const RyxCommandEntry testEntries[] = {
    { "test_echo", 0, echoParameter, { 0, 0, 0, 0 } },
    { "test_modal", 0, runModalDialog, { 0, 0, 0, 0 } },
    { "test_ask_host", 0, askHost, { 0, 0, 0, 0 } },
    { "zedazo_deAdvancedSetup_call_dialog", 0, acceptAdvancedSetup, { 0, 0, 0, 0 } },
};
const RyxCommandTable testTable = { "CmdOp", "RYX", testEntries, std::size(testEntries) };

// The host's pieces around a runner that reports how it ends instead of
// ending the process.
struct RunnerFixture
{
    // The order of these members matters. Each is built from ones declared above it: the
    // transcript writes to the output's file, the bridge writes to the transcript, and the runner
    // refers to the bridge, the transcript and the watcher. Destruction goes the other way round,
    // so the file is closed last.
    CapturedOutput output;
    Transcript transcript{ output.file() };
    HostBridge functions{ transcript };
    WindowWatcher watcher;
    ScenarioRunner runner{ functions, transcript, watcher };
    // Stays -1 until the runner reports its end, which tells "still running" apart from the 0 of a
    // finished scenario and the 1 of a failed one.
    int code = -1;

    RunnerFixture()
    {
        // A test that has more to do at the end, such as closing a dialog, calls setEnding() again
        // before play() and then has to set the code itself.
        runner.setEnding([this](int c) { code = c; });
    }
    // The result says only that the scenario parsed and was started. How it went is told later by
    // the code and the transcript, so callers wait for the code with QTRY_COMPARE, which keeps the
    // event loop turning.
    bool play(const QByteArray &json, ScenarioRunner::End end = ScenarioRunner::End::AfterLastStep)
    {
        Scenario scenario;
        QString error;
        if (!scenario.parse(json, &error)) {
            qWarning("%s", qPrintable(error));
            return false;
        }
        // The answers are set before the start, since the first step may already call a host
        // function that needs one.
        functions.setAnswers(scenario.answers);
        runner.start(scenario.steps, end);
        return true;
    }
};

// Marks `folder` as scripts/cluster marks the folders it makes.
bool markAsClusterFolder(const QString &folder, const QString &named = QString())
{
    QFile marker(QDir(folder).filePath(QStringLiteral(".qelsim-cluster")));
    // The marker holds the folder's canonical path, so a folder reached through a link gets the
    // name of the real place. That path is empty for a folder that does not exist, so the folder
    // has to be made first. Passing another name writes a marker that does not belong to its
    // folder.
    const QString name = named.isEmpty() ? QFileInfo(folder).canonicalFilePath() : named;
    // The result is true only when the file was opened and bytes were accepted. The text is
    // flushed and the file closed as the marker object goes out of scope, so the marker is
    // complete for the caller.
    return marker.open(QIODevice::WriteOnly)
            && marker.write("qelsim-cluster " + QFile::encodeName(name) + '\n') > 0;
}

// The value goes in as the command's parameter and comes back as its result, so the "return" line
// in the transcript tells which answer ran. The delay is in milliseconds and is given only for
// answers that come after the call.
ScenarioAnswer echoAnswer(int value, bool during, int afterMs = 0)
{
    ScenarioAnswer answer;
    answer.command = QStringLiteral("test_echo");
    answer.param = ryxhost::makeInteger(value);
    answer.during = during;
    answer.afterMs = afterMs;
    return answer;
}

} // namespace

// Qt Test runs the private slots in the order of their declaration and takes a slot named like a
// test with "_data" added as the source of its rows. A test has to be declared here to run at all,
// and a data slot whose name does not match its test supplies nothing.
class tst_Host : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void shouldCarryValuesBothWays_data();
    void shouldCarryValuesBothWays();
    void shouldNameWhereAValueHasNoRuntimeKind_data();
    void shouldNameWhereAValueHasNoRuntimeKind();
    void shouldReadWholeNumbersHoweverWritten_data();
    void shouldReadWholeNumbersHoweverWritten();
    void shouldGiveLineAndColumnOfASyntaxError_data();
    void shouldGiveLineAndColumnOfASyntaxError();
    void shouldWriteCompactJsonInTheGivenOrder();

    void shouldReadEveryKindOfStep();
    void shouldReadAnswersAloneAndInOrder();
    void shouldNameTheStepOfAMalformedScenario_data();
    void shouldNameTheStepOfAMalformedScenario();
    void shouldNameTheStepThatCallsAnUnknownCommand();
    void shouldReadTheShippedExamplesAndDemo_data();
    void shouldReadTheShippedExamplesAndDemo();

    void shouldReadOnlyRegularFilesUpToTheLimit_data();
    void shouldReadOnlyRegularFilesUpToTheLimit();

    void shouldWriteEachEventOnItsOwnLine();
    void shouldTurnDefaultDebugLinesIntoTraceEvents();

    void shouldAnswerEachCallInOrderAndRepeatTheLast();
    void shouldStopAnsweringWhenTheHostEnds();

    void shouldRunStepsInsideAModalLoopAndEndAfterTheLast();
    void shouldEndWithAnErrorEventWhenAStepCannotBeDone();
    void shouldEndWithAnErrorEventWhenTheRuntimeRefusesACall();
    void shouldWaitForAPersonUntilEveryWindowIsClosed();

    void shouldReportEachBoxAndKnowTheWindowInFront();
    void shouldDumpWhatAPersonSees();
    void shouldClickTheIndicatorOfAStretchedCheckBox();
    void shouldTypeTextOverTheWholeLineEdit();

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
    void shouldRefuseASqueueOutputItCannotRead_data();
    void shouldRefuseASqueueOutputItCannotRead();
    void shouldFindTheJobOfASubmissionWithoutAnAnswer_data();
    void shouldFindTheJobOfASubmissionWithoutAnAnswer();
    void shouldRunTheAdvancedSetupWhenTheDemosSettingsAreSaved();
    void shouldHandOnAnEngineCommandsResultFromTheEventLoop_data();
    void shouldHandOnAnEngineCommandsResultFromTheEventLoop();
    void shouldDropAnEngineCommandsResultWhenItsOwnerIsGone();
    void shouldAnswerNothingWhenTheHostEndsWhileAnEngineRuns();
    void shouldSeeEverySubmissionThroughBeforeTheHostEnds_data();
    void shouldSeeEverySubmissionThroughBeforeTheHostEnds();
    void shouldUseOnlyAClusterFolderTheScriptMade_data();
    void shouldUseOnlyAClusterFolderTheScriptMade();
};

void tst_Host::initTestCase()
{
    // Runs once before the tests, and Qt Test runs none of them when it fails. The commands of
    // testTable, called by name from answers and scenarios below, depend on it.
    QVERIFY(ryxutil_initialize(0, 0, 0, 1, &testTable));
}

void tst_Host::shouldCarryValuesBothWays_data()
{
    // The texts are written just as the compact writer gives them, since the test compares the
    // written form with the text itself. A row such as "[1, 2]" would fail for its blank alone.
    // The negative integer is the smallest that 32 bits hold.
    QTest::addColumn<QString>("text");
    QTest::newRow("integer") << "42";
    QTest::newRow("negative integer") << "-2147483648";
    QTest::newRow("empty string") << "\"\"";
    QTest::newRow("string beyond ASCII") << "\"Grüße, €\"";
    QTest::newRow("empty list") << "[]";
    QTest::newRow("nested lists") << "[1,[\"a\",[2,[]]],\"\"]";
    // These four UTF-8 bytes are one character beyond the first 65536, which a QString holds as
    // two units. It shows that the pair is carried as one character and is not written back as two
    // escapes.
    QTest::newRow("surrogate pair") << "\"\xf0\x9f\x98\x80\"";
}

void tst_Host::shouldCarryValuesBothWays()
{
    QFETCH(QString, text);
    RYXValue value;
    QString error;
    // The text goes through the host's reader into a runtime value and back. The first comparison
    // sets the result against Qt's own reading of the text, and the second against the text
    // itself, so a loss that two conversions hide from each other still shows.
    QVERIFY2(JsonValues::toRyx(read(text.toUtf8().constData()), QStringLiteral("param"), &value,
                               &error),
             qPrintable(error));
    QCOMPARE(JsonValues::toJson(value), json(text.toUtf8().constData()));
    QCOMPARE(QString::fromUtf8(JsonValues::write(JsonValues::toJson(value))), text);
}

void tst_Host::shouldNameWhereAValueHasNoRuntimeKind_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    // Rows for kinds the language lacks share this ending. Rows for numbers do not, since a number
    // has a kind and is refused for its value.
    const QString noKind = QStringLiteral(
            " has no value in the script language (integers, strings and lists only)");
    QTest::newRow("fraction in a list") << "[1, 2.5]"
                                        << "param[1]: 2.5 is not an integer";
    // The path counts from 0 at each level. Element 1 of the outer list is [1, [true]], element 1
    // of that is [true], and its element 0 is the value refused, hence param[1][1][0].
    QTest::newRow("true deep inside")
            << "[0, [1, [true]]]" << QStringLiteral("param[1][1][0]: true") + noKind;
    QTest::newRow("false") << "false" << QStringLiteral("param: false") + noKind;
    QTest::newRow("null") << "[null]" << QStringLiteral("param[0]: null") + noKind;
    QTest::newRow("object") << "[[], {\"a\": 1}]" << QStringLiteral("param[1]: an object") + noKind;
    // This is 2 to the power of 31, one more than the largest 32-bit int, 2147483647.
    QTest::newRow("beyond int") << "[2147483648]"
                                << "param[0]: 2147483648 is out of the integer range";
    // Numbers are quoted as written, past what a double holds exactly too.
    QTest::newRow("beyond 2^53") << "[23333333333333333]"
                                 << "param[0]: 23333333333333333 is out of the integer range";
    QTest::newRow("beyond 2^64")
            << "[-123456789012345678901234567890]"
            << "param[0]: -123456789012345678901234567890 is out of the integer range";
    // Too large for a double as well, which ends near 1.8e308. The message can quote it only
    // because the reader keeps the number's own text.
    QTest::newRow("huge exponent") << "[1e400]"
                                   << "param[0]: 1e400 is out of the integer range";
    QTest::newRow("trailing zeros") << "[2.50]"
                                    << "param[0]: 2.50 is not an integer";
    // Neighbouring doubles just above 1 lie about 2.2e-16 apart, so this text turns into exactly 1
    // when it is converted. Refusing it requires judging the digits as written.
    QTest::newRow("fraction a double rounds away")
            << "[1.0000000000000001]"
            << "param[0]: 1.0000000000000001 is not an integer";
    // As a double this underflows to 0, which would pass for a whole number. The text shows that
    // it is a fraction.
    QTest::newRow("tiny") << "[1e-400]"
                          << "param[0]: 1e-400 is not an integer";
}

void tst_Host::shouldNameWhereAValueHasNoRuntimeKind()
{
    QFETCH(QString, text);
    QFETCH(QString, message);
    RYXValue value;
    QString error;
    // The name "param" is given by the caller and heads the path in the message. For a value that
    // is not inside a list the message has the name alone, as the row "false" shows.
    QVERIFY(!JsonValues::toRyx(read(text.toUtf8().constData()), QStringLiteral("param"), &value,
                               &error));
    QCOMPARE(error, message);
}

void tst_Host::shouldReadWholeNumbersHoweverWritten_data()
{
    QTest::addColumn<QString>("text");
    // The column holds the enumeration as an int, because int is a type Qt Test can carry and
    // print without a further declaration.
    QTest::addColumn<int>("kind"); // a JsonReader::Number
    QTest::addColumn<qint64>("value");
    const int whole = int(JsonReader::Number::Whole);
    const int fraction = int(JsonReader::Number::Fraction);
    const int tooLarge = int(JsonReader::Number::TooLarge);
    QTest::newRow("plain") << "42" << whole << qint64(42);
    QTest::newRow("point zero") << "1.0" << whole << qint64(1);
    QTest::newRow("exponent") << "1e2" << whole << qint64(100);
    QTest::newRow("exponent with sign") << "25E+1" << whole << qint64(250);
    // The exponent moves the point: 1200e-2 is 12.00 and so whole, while 1201e-2 in the last row
    // is 12.01 and a fraction. Neither the exponent's sign nor the presence of a point decides by
    // itself.
    QTest::newRow("negative exponent, whole") << "1200e-2" << whole << qint64(12);
    QTest::newRow("negative zero") << "-0" << whole << qint64(0);
    // With only zeros for digits the exponent makes no difference. This one does not even fit a
    // signed 64-bit number, so it must not be converted and found too large.
    QTest::newRow("zero with any exponent") << "0.000e99999999999999999999" << whole << qint64(0);
    QTest::newRow("largest") << "9223372036854775807" << whole
                             << std::numeric_limits<qint64>::max();
    QTest::newRow("smallest") << "-9223372036854775808" << whole
                              << std::numeric_limits<qint64>::min();
    // The two limits differ by one in size: 9223372036854775808 is refused, while the same digits
    // with a minus sign are the smallest value and are accepted above.
    QTest::newRow("past the largest") << "9223372036854775808" << tooLarge << qint64(0);
    QTest::newRow("past the smallest") << "-9223372036854775809" << tooLarge << qint64(0);
    // The value 1e19 would fit an unsigned 64-bit number but is past the signed limit of about
    // 9.22e18.
    QTest::newRow("twenty digits") << "1e19" << tooLarge << qint64(0);
    QTest::newRow("half") << "0.5" << fraction << qint64(0);
    QTest::newRow("negative exponent, not whole") << "1201e-2" << fraction << qint64(0);
}

void tst_Host::shouldReadWholeNumbersHoweverWritten()
{
    QFETCH(QString, text);
    QFETCH(int, kind);
    QFETCH(qint64, value);
    const QCborValue number = read(text.toUtf8().constData());
    QVERIFY(JsonReader::isNumber(number));
    QCOMPARE(JsonReader::numberText(number), text);
    // Starts at 0, the value that the refused rows expect, so a call that refuses a number must
    // not leave a partly computed one behind.
    qint64 got = 0;
    QCOMPARE(int(JsonReader::wholeNumber(number, &got)), kind);
    QCOMPARE(got, value);
    // The same characters as an ordinary string must not count as a number. The reader keeps the
    // text of its numbers, so this checks that the two stay distinguishable, as with "42" in
    // quotes. The variable still holds the earlier result and is not looked at again.
    QCOMPARE(int(JsonReader::wholeNumber(QCborValue(text), &got)),
             int(JsonReader::Number::NotANumber));
}

void tst_Host::shouldGiveLineAndColumnOfASyntaxError_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("message");
    const QString lone =
            QStringLiteral(": a text of the script language is UTF-8, which cannot hold it");
    // Lines and columns count from 1. The second line is two blanks, "2" and two commas, so the
    // first comma is in column 4 and the one that is not expected in column 5.
    QTest::newRow("two commas") << QByteArray("[1,\n  2,,\n]")
                                << "line 2, column 5: unexpected ','";
    QTest::newRow("lone high surrogate")
            << QByteArray("[\"a\\ud800b\"]")
            << QStringLiteral("line 1, column 4: a lone surrogate \\ud800") + lone;
    // The column is that of the backslash: a blank, the bracket and the quote come first on the
    // second line, which makes it 4. The message gives the escape in small letters although the
    // text has capitals.
    QTest::newRow("lone low surrogate")
            << QByteArray("{\"steps\":\n [\"\\uDC00\"]}")
            << QStringLiteral("line 2, column 4: a lone surrogate \\udc00") + lone;
    QTest::newRow("high surrogate before a letter")
            << QByteArray("[\"\\ud83d\\u0041\"]")
            << QStringLiteral("line 1, column 3: a lone surrogate \\ud83d") + lone;
    QTest::newRow("high surrogate at the end")
            << QByteArray("[\"\\ud83d\"]")
            << QStringLiteral("line 1, column 3: a lone surrogate \\ud83d") + lone;
    QTest::newRow("NUL escape") << QByteArray("[\"ok\",\n \"a\\u0000b\"]")
                                << "line 2, column 4: a NUL character \\u0000: a text of the "
                                   "script language ends at its first NUL, so it cannot hold one";
    QTest::newRow("NUL escape in a member name")
            << QByteArray("{\"\\u0000\": 1}")
            << "line 1, column 3: a NUL character \\u0000: a text of the script language ends "
               "at its first NUL, so it cannot hold one";
    QTest::newRow("not UTF-8") << QByteArray("[\"caf\xe9\"]")
                               << "line 1, column 6: a string that is not UTF-8";
    // These three bytes follow the UTF-8 bit pattern for U+D800, the same lone surrogate as above
    // but not escaped. UTF-8 excludes surrogates, so it is refused as an encoding mistake.
    QTest::newRow("surrogate in UTF-8")
            << QByteArray("[\"\xed\xa0\x80\"]") << "line 1, column 3: a string that is not UTF-8";
    // Two bytes that would decode to "/", which UTF-8 requires to be written in one. Longer forms
    // than needed are not valid.
    QTest::newRow("overlong UTF-8")
            << QByteArray("[\"\xc0\xaf\"]") << "line 1, column 3: a string that is not UTF-8";
    QTest::newRow("control character")
            << QByteArray("[\"a\tb\"]")
            << "line 1, column 4: a control character in a string (write it as an escape)";
    QTest::newRow("unknown escape")
            << QByteArray("[\"\\x41\"]") << "line 1, column 3: an unknown escape \\x";
    QTest::newRow("short unicode escape")
            << QByteArray("[\"\\u41\"]") << "line 1, column 3: \\u takes four hex digits";
    // The text has five characters, so column 6 is the place just after its end, where the closing
    // quote is missed.
    QTest::newRow("unclosed string")
            << QByteArray("[\"abc") << "line 1, column 6: a string without its closing quote";
    // A leading 0 is a complete number in JSON. The reader then expects the list to go on or to
    // end, and the digit 1 in column 3 does neither.
    QTest::newRow("leading zero") << QByteArray("[01]") << "line 1, column 3: ',' or ']' expected";
    QTest::newRow("bare point") << QByteArray("[1.]")
                                << "line 1, column 4: a digit expected after the point";
    QTest::newRow("plus sign") << QByteArray("[+1]") << "line 1, column 2: unexpected '+'";
    QTest::newRow("bare value") << QByteArray(" 5")
                                << "line 1, column 2: a JSON document is an object or an array";
    QTest::newRow("empty") << QByteArray("") << "line 1, column 1: the document ends too early";
    QTest::newRow("text after") << QByteArray("[] []")
                                << "line 1, column 4: unexpected text after the document";
    QTest::newRow("name not a string")
            << QByteArray("{1: 2}") << "line 1, column 2: a member name must be a string";
    QTest::newRow("no colon") << QByteArray("{\"a\" 2}")
                              << "line 1, column 6: ':' expected after a member name";
    QTest::newRow("misspelt literal") << QByteArray("[tru]") << "line 1, column 2: unexpected 't'";
    // The length is given because a QByteArray made from a plain literal would stop at the NUL,
    // and the reader would never see the byte.
    QTest::newRow("NUL byte") << QByteArray("[1,\0]", 5)
                              << "line 1, column 4: unexpected byte 0x00";
    // Numbers take far more memory than their text: past the allowance of a
    // small document the reader stops before it holds them.
    QByteArray zeros = "[0";
    // Together with the first zero and the closing bracket this makes 400003 bytes. Sixteen times
    // that is about 6.4 million bytes, less than 64 MiB, so the lower bound of the allowance
    // applies.
    for (int i = 0; i < 200000; ++i)
        zeros += ",0";
    // The zeros stand in the even columns, so column 349526 is the 174763rd value. That is where
    // the values read so far pass 64 MiB, at about 384 bytes each. The column depends on what the
    // reader counts for a value and has to be worked out anew when that changes.
    QTest::newRow("values that need more memory than the budget")
            << zeros + ']'
            << "line 1, column 349526: the values up to here need more than the 64 MiB the host "
               "gives a file of this size (16 times its size, at least 64 MiB)";
    // The first bracket beyond the limit is refused, so the column is the limit plus one. The
    // column follows maxDepth, but the 1024 in the message is written out here and has to be
    // changed along with it.
    QTest::newRow("too deep") << QByteArray(JsonReader::maxDepth + 1, '[')
                              << QStringLiteral("line 1, column %1: nested deeper than 1024 levels")
                                         .arg(JsonReader::maxDepth + 1);
}

void tst_Host::shouldGiveLineAndColumnOfASyntaxError()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, message);
    QCborValue value;
    QString error;
    QVERIFY(!JsonReader::parse(text, &value, &error));
    QCOMPARE(error, message);
    // As deep as allowed still reads.
    const QByteArray deep =
            QByteArray(JsonReader::maxDepth, '[') + QByteArray(JsonReader::maxDepth, ']');
    QVERIFY2(JsonReader::parse(deep, &value, &error), qPrintable(error));
}

void tst_Host::shouldWriteCompactJsonInTheGivenOrder()
{
    // The fields are a list of pairs because a QJsonObject sorts its members by name. The expected
    // text keeps "event" first and "args" before "text", and an event's line depends on that.
    const JsonValues::Fields fields = {
        { QStringLiteral("event"), QStringLiteral("x") },
        { QStringLiteral("args"),
          QJsonArray{ 1, QStringLiteral("a\"b\\c\nd\te\x01"), QJsonArray{} } },
        { QStringLiteral("text"), QStringLiteral("Grüße") },
        { QStringLiteral("none"), QJsonValue() },
        { QStringLiteral("flag"), false },
    };
    QCOMPARE(JsonValues::write(fields),
             QByteArray("{\"event\":\"x\",\"args\":[1,\"a\\\"b\\\\c\\nd\\te\\u0001\",[]],"
                        "\"text\":\"Gr\xc3\xbc\xc3\x9f"
                        "e\",\"none\":null,\"flag\":false}"));
}

void tst_Host::shouldReadEveryKindOfStep()
{
    Scenario scenario;
    QString error;
    const QByteArray text = R"({"steps": [
        {"command": "zedazo_deSetup_call_dialog", "param": [3, ["a"]]},
        {"command": "zedazo_deSetup_notifyClusterStopped"},
        {"click": "startButtonPvm"},
        {"button": "Apply"},
        {"type": "jobNameFieldAdvanced", "text": ""},
        {"choose": "defaultQueueComboDistributed", "text": "gpu"},
        {"check": "defaultEmailCheckBoxDistributed", "checked": false},
        {"key": "Escape"},
        {"close": "QelAdvancedSimSetup"},
        {"answer": "No"},
        {"wait": 45500},
        {"dump": "QelSimSetup"},
        {"screenshot": "shots/a.png"},
        {"submit": true}
    ]})";
    QVERIFY2(scenario.parse(text, &error), qPrintable(error));
    using A = ScenarioStep::Action;
    // This list runs parallel to the steps in the text above. A new kind of step has to be added
    // at the same place in both, and the checks further down refer to steps by their index.
    const QList<A> actions = { A::Command, A::Command, A::Click,      A::Button, A::Type,
                               A::Choose,  A::Check,   A::Key,        A::Close,  A::Answer,
                               A::Wait,    A::Dump,    A::Screenshot, A::Submit };
    QCOMPARE(scenario.steps.size(), actions.size());
    for (qsizetype i = 0; i < actions.size(); ++i) {
        QCOMPARE(scenario.steps.at(i).action, actions.at(i));
        // Steps are numbered from 1, as messages name them, while the list counts from 0.
        QCOMPARE(scenario.steps.at(i).number, int(i) + 1);
    }
    const QList<ScenarioStep> &s = scenario.steps;
    QVERIFY(s[0].param);
    QCOMPARE(JsonValues::toJson(*s[0].param), json("[3, [\"a\"]]"));
    // A command without "param" has no parameter at all, which is kept apart from one with an
    // empty list or an empty string.
    QVERIFY(!s[1].param);
    QCOMPARE(s[2].target, QStringLiteral("startButtonPvm"));
    // The words for "button" and "answer" turn into button codes of two different classes, the
    // buttons of a dialog and those of a message box, and so end up in fields of their own.
    QCOMPARE(s[3].dialogButton, QDialogButtonBox::Apply);
    QCOMPARE(s[9].boxButton, QMessageBox::No);
    // An empty text is a valid thing to type, since it clears a field. An empty name of a widget
    // is refused, as a row of the malformed scenarios shows.
    QCOMPARE(s[4].text, QString());
    QCOMPARE(s[5].text, QStringLiteral("gpu"));
    QCOMPARE(s[6].checked, false);
    QCOMPARE(s[7].key, QKeyCombination(Qt::Key_Escape));
    QCOMPARE(s[10].ms, 45500);
    QCOMPARE(s[12].target, QStringLiteral("shots/a.png"));
}

void tst_Host::shouldReadAnswersAloneAndInOrder()
{
    Scenario scenario;
    QString error;
    // The first function has a single answer without an array around it, and the second a list of
    // two. Both forms have to end up as a list. "after" is either the word "during" or a number of
    // milliseconds.
    const QByteArray text = R"({"answers": {
        "ZedazoDeSetup_startConsole": {"command": "zedazo_deSetup_notifyClusterStarted", "param": 1, "after": "during"},
        "ZedazoDeSetup_requestHostData": [
            {"command": "zedazo_deSetup_provideClusterHostData", "param": ["n1"], "after": 0},
            {"command": "zedazo_deSetup_notifyClusterStopped", "after": 1500}
        ]}, "steps": []})";
    QVERIFY2(scenario.parse(text, &error), qPrintable(error));
    QCOMPARE(scenario.answers.size(), 2);
    const QList<ScenarioAnswer> start =
            scenario.answers.value(QStringLiteral("ZedazoDeSetup_startConsole"));
    QCOMPARE(start.size(), 1);
    QVERIFY(start[0].during);
    QVERIFY(start[0].param);
    QCOMPARE(JsonValues::toJson(*start[0].param), QJsonValue(1));
    const QList<ScenarioAnswer> hosts =
            scenario.answers.value(QStringLiteral("ZedazoDeSetup_requestHostData"));
    QCOMPARE(hosts.size(), 2);
    QVERIFY(!hosts[0].during);
    QCOMPARE(hosts[0].afterMs, 0);
    QVERIFY(!hosts[1].param);
    QCOMPARE(hosts[1].afterMs, 1500);
}

void tst_Host::shouldNameTheStepOfAMalformedScenario_data()
{
    QTest::addColumn<QString>("text");
    // Only the start is compared, because some messages go on to list all the accepted words, and
    // such a list may grow without a change here.
    QTest::addColumn<QString>("message"); // the start of the message
    QTest::newRow("not an object") << "[]"
                                   << "a scenario is an object";
    QTest::newRow("no steps") << R"({"answers": {}})"
                              << "\"steps\" must be an array";
    QTest::newRow("unknown top member") << R"({"step": []})"
                                        << "unknown member \"step\"";
    // The syntax error is in the second line, where the brace after "wait": and a blank stands in
    // column 10. The position comes first in the message, in place of a step's number, because no
    // step has been read yet.
    QTest::newRow("syntax") << "{\"steps\": [\n{\"wait\": }]}"
                            << "line 2, column 10: ";
    QTest::newRow("step not an object") << R"({"steps": [{"wait": 1}, "click"]})"
                                        << "step 2: a step is an object";
    // A member that names no known action counts as a missing action and not as a stray member.
    // Stray members are reported only beside an action that was recognised, as in the row further
    // down.
    QTest::newRow("no action") << R"({"steps": [{"wait": 1}, {"press": "x"}]})"
                               << "step 2: no action (one of \"command\"";
    QTest::newRow("two actions") << R"({"steps": [{"click": "a", "dump": "a"}]})"
                                 << "step 1: two actions, \"click\" and \"dump\"";
    QTest::newRow("stray member") << R"({"steps": [{"click": "a", "text": "b"}]})"
                                  << "step 1: unknown member \"text\" beside \"click\"";
    QTest::newRow("type without text") << R"({"steps": [{"type": "a"}]})"
                                       << "step 1: \"type\" needs \"text\" (a string)";
    QTest::newRow("checked as text") << R"({"steps": [{"check": "a", "checked": "yes"}]})"
                                     << "step 1: \"check\" needs \"checked\" (a boolean)";
    QTest::newRow("empty object name") << R"({"steps": [{"click": ""}]})"
                                       << "step 1: \"click\" takes a non-empty string";
    QTest::newRow("negative wait") << R"({"steps": [{"wait": -5}]})"
                                   << "step 1: \"wait\" takes a whole number of milliseconds";
    QTest::newRow("fractional wait") << R"({"steps": [{"wait": 0.5}]})"
                                     << "step 1: \"wait\" takes a whole number";
    QTest::newRow("unknown dialog button") << R"({"steps": [{"button": "Close"}]})"
                                           << "step 1: \"button\" takes one of \"Ok\", \"Cancel\", "
                                              "\"Apply\", \"Help\", not \"Close\"";
    QTest::newRow("unknown box button")
            << R"({"steps": [{"answer": "Cancel"}]})"
            << "step 1: \"answer\" takes one of \"Ok\", \"Yes\", \"No\"";
    QTest::newRow("unknown window") << R"({"steps": [{"close": "QDialog"}]})"
                                    << "step 1: \"close\" takes one of \"QelSimSetup\"";
    // Qt's text form of key sequences separates successive key presses by commas, so this
    // describes two presses. A step stands for a single one.
    QTest::newRow("unknown key") << R"({"steps": [{"key": "Escape, Escape"}]})"
                                 << "step 1: \"Escape, Escape\" is not a key";
    QTest::newRow("param of no kind") << R"({"steps": [{"command": "c", "param": [1, true]}]})"
                                      << "step 1: param[1]: true has no value";
    QTest::newRow("submit with a value") << R"({"steps": [{"submit": "now"}]})"
                                         << "step 1: \"submit\" takes true";
    QTest::newRow("answers not an object") << R"({"answers": [], "steps": []})"
                                           << "\"answers\" must be an object";
    QTest::newRow("unknown host function")
            << R"({"answers": {"startConsole": {"command": "c", "after": 0}}, "steps": []})"
            << "answer for \"startConsole\": no such host function";
    // A single answer is named by its function alone. An answer in a list also gets its index,
    // counted from 0, so the second one is called [1] below, while steps count from 1.
    QTest::newRow("answer without after")
            << R"({"answers": {"PvmBridge_haltCluster": {"command": "c"}}, "steps": []})"
            << "answer for \"PvmBridge_haltCluster\": \"after\" must be";
    QTest::newRow("answer after later")
            << R"({"answers": {"PvmBridge_haltCluster": {"command": "c", "after": "later"}}, "steps": []})"
            << "answer for \"PvmBridge_haltCluster\": \"after\" must be";
    QTest::newRow("answer without command")
            << R"({"answers": {"PvmBridge_haltCluster": [{"command": "c", "after": 0}, {"after": 0}]}, "steps": []})"
            << "answer for \"PvmBridge_haltCluster\"[1]: \"command\" must name a command";
    QTest::newRow("empty answer list")
            << R"({"answers": {"PvmBridge_haltCluster": []}, "steps": []})"
            << "answer for \"PvmBridge_haltCluster\": an empty array";
    // The path to a refused parameter starts at the answer here, and at "param" for a step. Both
    // go on in the same way into nested lists.
    QTest::newRow("answer param of no kind")
            << R"({"answers": {"PvmBridge_haltCluster": {"command": "c", "after": 0, "param": {}}}, "steps": []})"
            << "answer for \"PvmBridge_haltCluster\".param: an object has no value";
}

void tst_Host::shouldNameTheStepOfAMalformedScenario()
{
    QFETCH(QString, text);
    QFETCH(QString, message);
    Scenario scenario;
    QString error;
    QVERIFY(!scenario.parse(text.toUtf8(), &error));
    QVERIFY2(error.startsWith(message), qPrintable(error));
}

void tst_Host::shouldNameTheStepThatCallsAnUnknownCommand()
{
    Scenario scenario;
    QString error;
    const QByteArray text =
            R"({"answers": {"PvmBridge_haltCluster": [{"command": "known", "after": 0},
                                                                    {"command": "unknown", "after": 0}]},
                                "steps": [{"command": "known"}, {"wait": 1}, {"command": "missing"}]})";
    // Parsing accepts names of commands it cannot know. Whether they exist is a separate question,
    // put to a function that the caller supplies.
    QVERIFY(scenario.parse(text, &error));
    auto knows = [](const QStringList &names) {
        // The returned function keeps its own copy of the names, because the list passed in is a
        // temporary of the calling expression.
        return [names](const QString &name) { return names.contains(name); };
    };
    // Each call leaves a different name out: first only "missing", which is in step 3, then only
    // "unknown", which is the second answer and so has index 1. With both known the result is an
    // empty string, the sign that nothing is missing.
    QCOMPARE(scenario.unknownCommand(knows({ QStringLiteral("known"), QStringLiteral("unknown") })),
             QStringLiteral("step 3: the plug-in has no command \"missing\""));
    QCOMPARE(scenario.unknownCommand(knows({ QStringLiteral("known"), QStringLiteral("missing") })),
             QStringLiteral("answer for \"PvmBridge_haltCluster\"[1]: the plug-in has no command "
                            "\"unknown\""));
    QCOMPARE(scenario.unknownCommand(knows({ QStringLiteral("known"), QStringLiteral("missing"),
                                             QStringLiteral("unknown") })),
             QString());
}

void tst_Host::shouldReadTheShippedExamplesAndDemo_data()
{
    QTest::addColumn<QString>("path");
    QDir examples(QStringLiteral(QELSIM_SOURCE_DIR "/examples"));
    // Each example file becomes a row of its own, so a new one in that folder is tested without a
    // change here, and a failure names the file.
    for (const QString &name : examples.entryList({ QStringLiteral("*.json") }, QDir::Files))
        QTest::newRow(qPrintable(name)) << examples.filePath(name);
    QTest::newRow("built-in cluster")
            << QStringLiteral(QELSIM_SOURCE_DIR "/standin/host/app/demo/cluster.json");
}

void tst_Host::shouldReadTheShippedExamplesAndDemo()
{
    QFETCH(QString, path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QCborValue value;
    QString error;
    QVERIFY2(JsonReader::parse(bytes, &value, &error), qPrintable(error));
    // The kind of document decides what is checked: an array is a list of settings, an object a
    // scenario.
    if (value.isArray()) {
        // A setup parameter list: five elements, the last four lists.
        RYXValue list;
        QVERIFY2(JsonValues::toRyx(value, QStringLiteral("list"), &list, &error),
                 qPrintable(error));
        const QCborArray array = value.toArray();
        // The sizes are those savedJob() builds too: the mode, then lists of 1, 4, 12 and 8
        // elements. SlurmJob refuses a record whose job part has fewer elements, so the examples
        // and the code have to agree on them.
        QCOMPARE(array.size(), 5);
        QCOMPARE(array[1].toArray().size(), 1);
        QCOMPARE(array[2].toArray().size(), 4);
        QCOMPARE(array[3].toArray().size(), 12);
        QCOMPARE(array[4].toArray().size(), 8);
        return;
    }
    Scenario scenario;
    QVERIFY2(scenario.parse(bytes, &error), qPrintable(error));
    // Files that are scenarios need a description as well, which parsing alone does not demand:
    // the scenarios in the tests above have none and still parse.
    QVERIFY(!scenario.description.isEmpty());
}

// The message of a file that cannot be opened is the platform's own reason
// ("No such file or directory" on Linux), as QFile gives it.
const char ownReason[] = "(the reason QFile gives)";

void tst_Host::shouldReadOnlyRegularFilesUpToTheLimit_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message"); // empty when the file is read
    QTest::newRow("regular") << "regular"
                             << "";
    QTest::newRow("resource") << "resource"
                              << "";
    // The two rows differ by one byte, so they pin the limit as inclusive. A test with only a much
    // larger file would not notice a comparison that is off by one.
    QTest::newRow("just within the limit") << "at limit"
                                           << "";
    QTest::newRow("one byte beyond the limit") << "beyond limit"
                                               << "larger than 256 MiB, the most the host reads";
#if defined(_WIN32)
    // Windows' devices are names of their own, which the file API refuses.
    QTest::newRow("device") << "NUL" << ownReason;
#else
    // Reading this device never comes to an end, so its kind has to be checked and not only the
    // number of bytes a file claims to have.
    QTest::newRow("device") << "/dev/zero"
                            << "not a regular file";
#endif
    QTest::newRow("folder") << "folder"
                            << "not a regular file";
#if !defined(_WIN32)
    // A Windows named pipe lives in a namespace of its own, not among files.
    QTest::newRow("pipe") << "pipe"
                          << "not a regular file";
#endif
    QTest::newRow("missing") << "missing" << ownReason;
}

void tst_Host::shouldReadOnlyRegularFilesUpToTheLimit()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString path = dir.filePath(QStringLiteral("input"));
    // The length of "[1,2]". The rows for the limit and the resource put their own size in its
    // place.
    qint64 size = 5;
    // The second condition takes in both "at limit" and "beyond limit", which are made from the
    // same small file and then stretched.
    if (kind == QLatin1String("regular") || kind.endsWith(QLatin1String("limit"))) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write("[1,2]"), qint64(5));
        // Holes read as zero bytes and take no room on the disk.
        if (kind != QLatin1String("regular")) {
            size = InputFile::maxBytes + (kind == QLatin1String("beyond limit") ? 1 : 0);
            QVERIFY(file.resize(size));
        }
    } else if (kind == QLatin1String("resource")) {
        // The resource is compiled into the program, so its size is asked for and not written down
        // here.
        path = QStringLiteral(":/demo/cluster.json");
        size = QFileInfo(path).size();
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("input")));
#if !defined(_WIN32)
    } else if (kind == QLatin1String("pipe")) {
        // Opening a pipe for plain reading waits until something opens it for writing, and nothing
        // does here. A reader that did not look at the kind of file first would hang.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
#endif
    } else if (kind != QLatin1String("missing")) {
        // What is left are rows whose kind is itself a path, such as the device. "missing" is left
        // out of this branch, so its path stays that of a file in the new folder which was never
        // made.
        path = kind;
    }
    // The expected text is fetched by making the same failure happen here, because its wording
    // differs between platforms. The marker text itself is never compared with a message.
    if (message == QLatin1String(ownReason)) {
        QFile file(path);
        QVERIFY(!file.open(QIODevice::ReadOnly));
        message = file.errorString();
        QVERIFY(!message.isEmpty());
    }
    QByteArray bytes;
    QString error;
    const bool read = InputFile::read(path, &bytes, &error);
    // The message is compared first, so that a failure shows the reason given and not merely that
    // true was not false. The next lines require that reading succeeds exactly when there is no
    // message, and that a failed read leaves no bytes.
    QCOMPARE(error, message);
    QCOMPARE(read, message.isEmpty());
    QCOMPARE(bytes.size(), read ? size : 0);
}

void tst_Host::shouldWriteEachEventOnItsOwnLine()
{
    CapturedOutput output;
    Transcript transcript(output.file());
    // A list with a number, a string and an empty list, passed below as the single argument of a
    // call. It appears as [[2,"node01",[]]]: the outer brackets are the list of arguments, the
    // inner ones this value.
    ListRYXValue list;
    list.add_int(2);
    list.add_string("node01");
    list.add_value(ListRYXValue());
    transcript.loaded(100);
    transcript.registry(QStringLiteral("language"), "RYX");
    transcript.call(QStringLiteral("ZedazoDeSetup_startConsole"),
                    { ryxhost::makeString(""), ryxhost::makeString("") });
    transcript.call(QStringLiteral("zedazoDeSetup_save_from_dialog_cb"), { list });
    // A command without a result is written as null, which differs from the integer 1 of the next
    // line.
    transcript.returned(QStringLiteral("zedazo_deSetup_call_dialog"), RYXValue());
    transcript.returned(QStringLiteral("zedazo_deAdvancedSetup_call_dialog"),
                        ryxhost::makeInteger(1));
    transcript.box(QStringLiteral("ZedAzo"),
                   QStringLiteral("Pvm Execution.\nWait for setup of cluster timed out.\n"),
                   { QStringLiteral("OK") });
    transcript.widget({ { QStringLiteral("name"), QStringLiteral("x") },
                        { QStringLiteral("visible"), true } });
    transcript.error(3, QStringLiteral("\"x\" is disabled"));
    transcript.close();
    // Repeats the first event after close(). The expected list has "loaded" only once, so what
    // comes after the close is dropped.
    transcript.loaded(100);
    const QStringList expected = {
        R"({"event":"loaded","version":100})",
        R"({"event":"language","name":"RYX"})",
        R"({"event":"call","function":"ZedazoDeSetup_startConsole","args":["",""]})",
        R"({"event":"call","function":"zedazoDeSetup_save_from_dialog_cb","args":[[2,"node01",[]]]})",
        R"({"event":"return","command":"zedazo_deSetup_call_dialog","value":null})",
        R"({"event":"return","command":"zedazo_deAdvancedSetup_call_dialog","value":1})",
        R"({"event":"box","title":"ZedAzo","text":"Pvm Execution.\nWait for setup of cluster timed out.\n","buttons":["OK"]})",
        R"({"event":"widget","name":"x","visible":true})",
        R"({"event":"error","step":3,"message":"\"x\" is disabled"})",
    };
    QCOMPARE(output.lines(), expected);
}

void tst_Host::shouldTurnDefaultDebugLinesIntoTraceEvents()
{
    CapturedOutput output;
    {
        // The scope ends the transcript before the last qDebug() of the test, which shows that
        // capturing stops with it. The output is declared outside, since its file is still read
        // afterwards.
        Transcript transcript(output.file());
        transcript.captureTrace();
        qDebug("qelsimsetup loaddialog\n");
        qDebug("Help not implemented");
        // A debug line of a category other than the default one is not a trace, and neither is a
        // line of another level. Both conditions have to hold for a line to be captured.
        qCDebug(otherCategory, "not a trace");
        qInfo("not a trace either");
        // Qt Test fails a test whose announced message does not arrive. This therefore also checks
        // that the transcript passes messages it does not take on to the handler that was there
        // before.
        QTest::ignoreMessage(QtWarningMsg, "nor a warning");
        qWarning("nor a warning");
    }
    qDebug("after the transcript is gone");
    const QStringList expected = {
        R"({"event":"trace","text":"qelsimsetup loaddialog\n"})",
        R"({"event":"trace","text":"Help not implemented"})",
    };
    QCOMPARE(output.lines(), expected);
}

void tst_Host::shouldAnswerEachCallInOrderAndRepeatTheLast()
{
    CapturedOutput output;
    Transcript transcript(output.file());
    HostBridge functions(transcript);
    // The first call gets the answer 1 while it is still running. The second gets the answer 2
    // after 20 ms, and the third finds the list used up and gets the last answer again.
    functions.setAnswers({ { QStringLiteral("ZedazoDeSetup_requestHostData"),
                             { echoAnswer(1, true), echoAnswer(2, false, 20) } } });
    commandsCalled.clear();
    CallRYX("ZedazoDeSetup_requestHostData").execute();
    QCOMPARE(commandsCalled.size(), 1); // during the call
    CallRYX("ZedazoDeSetup_requestHostData").execute();
    QCOMPARE(commandsCalled.size(), 1); // later
    CallRYX("ZedazoDeSetup_requestHostData").add_arg("x").execute();
    // A function without an answer is written to the transcript like the others and nothing
    // follows from it.
    CallRYX("PvmBridge_haltCluster").execute(); // no answer
    // Waits with the event loop turning, which the delayed answers need. The commands are one
    // during the first call and one each for the second and third.
    QTRY_COMPARE(commandsCalled.size(), 3);
    // The calls stand in the order they were made. The returns of the two delayed answers come
    // after the last call, because nothing delayed runs before control is back in the event loop.
    const QStringList expected = {
        R"({"event":"call","function":"ZedazoDeSetup_requestHostData","args":[]})",
        R"({"event":"return","command":"test_echo","value":1})",
        R"({"event":"call","function":"ZedazoDeSetup_requestHostData","args":[]})",
        R"({"event":"call","function":"ZedazoDeSetup_requestHostData","args":["x"]})",
        R"({"event":"call","function":"PvmBridge_haltCluster","args":[]})",
        R"({"event":"return","command":"test_echo","value":2})",
        R"({"event":"return","command":"test_echo","value":2})",
    };
    QCOMPARE(output.lines(), expected);
}

void tst_Host::shouldStopAnsweringWhenTheHostEnds()
{
    CapturedOutput output;
    Transcript transcript(output.file());
    HostBridge functions(transcript);
    functions.setAnswers(
            { { QStringLiteral("PvmBridge_haltCluster"), { echoAnswer(7, false, 0) } } });
    commandsCalled.clear();
    CallRYX("PvmBridge_haltCluster").execute();
    // The answer was due after 0 ms but has not run, since no event loop has turned since the
    // call. Stopping has to drop answers that are already waiting as well as later ones.
    functions.stop();
    QTest::qWait(20);
    QVERIFY(commandsCalled.isEmpty());
}

void tst_Host::shouldRunStepsInsideAModalLoopAndEndAfterTheLast()
{
    RunnerFixture f;
    // The host would end the process here; the test notes what was running
    // and closes the dialog so that its own loop comes back.
    QString runningAtTheEnd;
    f.runner.setEnding([&](int code) {
        f.code = code;
        if (QWidget *modal = QApplication::activeModalWidget()) {
            runningAtTheEnd = modal->objectName();
            // The closing is put off to the next turn of the event loop, so that the runner's
            // ending returns before the dialog starts to go. The dialog is also the timer's
            // context, so nothing is called if it is gone by then.
            QTimer::singleShot(0, modal, &QWidget::close);
        }
    });
    // The first step opens a dialog and does not return. Steps 2 and 3 run inside its loop, and
    // the click lets the command return 1. Step 4 then writes 3, step 5 opens a second dialog, and
    // the wait is the last step inside that one.
    const QByteArray scenario =
            R"({"answers": {"PvmBridge_haltCluster": {"command": "test_echo", "param": 5, "after": 50}},
                                    "steps": [{"command": "test_modal"}, {"dump": "doneButton"},
                                              {"click": "doneButton"}, {"command": "test_echo", "param": 3},
                                              {"command": "test_modal"}, {"wait": 30}]})";
    QVERIFY(f.play(scenario));
    // The last step leaves a dialog running: the scenario ends all the same,
    // from inside the dialog's loop.
    QTRY_COMPARE(f.code, 0);
    // Shows that the end was reported while the second dialog was still open, and not after its
    // loop had come back.
    QCOMPARE(runningAtTheEnd, QStringLiteral("modalDialog"));
    // The fixture must not be destroyed while the dialog's loop is still running on top of it, so
    // the test waits for the dialog to go before it looks at the output.
    QTRY_VERIFY(!QApplication::activeModalWidget());
    // The second dialog's return comes after the end and is not written.
    const QStringList expected = {
        R"({"event":"widget","name":"doneButton","class":"QPushButton","visible":true,"enabled":true,"text":"Done"})",
        R"({"event":"return","command":"test_modal","value":1})",
        R"({"event":"return","command":"test_echo","value":3})",
    };
    QCOMPARE(f.output.lines(), expected);
}

void tst_Host::shouldEndWithAnErrorEventWhenAStepCannotBeDone()
{
    RunnerFixture f;
    f.runner.setEnding([&](int code) {
        f.code = code;
        if (QWidget *modal = QApplication::activeModalWidget())
            QTimer::singleShot(0, modal, &QWidget::close);
    });
    // The failing step comes while the dialog of step 1 is open. It ends the scenario, so step 3
    // never clicks the button and the only line is the error. The dialog's return comes after the
    // end and is not written.
    QVERIFY(f.play(
            R"({"steps": [{"command": "test_modal"}, {"click": "nowhere"}, {"click": "doneButton"}]})"));
    QTRY_COMPARE(f.code, 1);
    QTRY_VERIFY(!QApplication::activeModalWidget());
    const QStringList expected = {
        R"({"event":"error","step":2,"message":"no widget \"nowhere\" in a visible window"})",
    };
    QCOMPARE(f.output.lines(), expected);
}

void tst_Host::shouldEndWithAnErrorEventWhenTheRuntimeRefusesACall()
{
    // Each answer calls the command that asks again, until the runtime
    // refuses the call that would nest too deep.
    RunnerFixture f;
    // "steps" stands before "answers" here, so the order of the two members does not matter to the
    // reader.
    QVERIFY(f.play(R"({"steps": [{"command": "test_ask_host"}],
                       "answers": {"ZedazoDeSetup_requestHostData": {"command": "test_ask_host", "after": "during"}}})"));
    QTRY_COMPARE(f.code, 1);
    // The nested calls leave many other lines before the refusal. Filtering for errors shows that
    // the refusal is reported once, although it has to pass back through all the levels, and that
    // it names the step that started the chain.
    const QStringList errors = f.output.lines().filter(QStringLiteral(R"("event":"error")"));
    const QStringList expected = {
        R"({"event":"error","step":1,"message":"ryx: call of command test_ask_host refused: calls nest deeper than 200"})",
    };
    QCOMPARE(errors, expected);
}

void tst_Host::shouldWaitForAPersonUntilEveryWindowIsClosed()
{
    RunnerFixture f;
    // The visible window makes the first part meaningful: the runner would go on waiting for it,
    // so the code 1 can only come from the failing step.
    QWidget window;
    window.show();
    QVERIFY(f.play(R"({"steps": [{"dump": "nothing here"}]})",
                   ScenarioRunner::End::WhenWindowsClosed));
    QTRY_COMPARE(f.code, 1); // a failing step ends a demo too
    RunnerFixture g;
    QVERIFY(g.play(R"({"steps": []})", ScenarioRunner::End::WhenWindowsClosed));
    // Gives a runner that ends too early the time to do so. The code has to stay -1 as long as the
    // window is open, although there are no steps left, and becomes 0 only after the window is
    // closed.
    QTest::qWait(300);
    QCOMPARE(g.code, -1);
    window.close();
    QTRY_COMPARE(g.code, 0);
}

void tst_Host::shouldReportEachBoxAndKnowTheWindowInFront()
{
    WindowWatcher watcher;
    QWidget first, second;
    first.show();
    second.show();
    // The order is that in which the windows were shown and does not depend on which one has the
    // focus, which a test run cannot count on.
    QCOMPARE(watcher.frontWindow(), &second);
    first.show(); // already visible: no new Show, the order stays
    QCOMPARE(watcher.frontWindow(), &second);
    second.hide();
    QCOMPARE(watcher.frontWindow(), &first);

    QStringList seen;
    QWidget *frontDuringBox = nullptr;
    QMessageBox *openDuringBox = nullptr;
    // The texts are read while the signal is being delivered. The rest waits for the next turn of
    // the event loop, which is the box's own by then, and so tells what the watcher reports while
    // the box is open. Clicking No there lets exec() return.
    connect(&watcher, &WindowWatcher::boxShown, this, [&](QMessageBox *box) {
        seen = WindowWatcher::buttonTexts(box);
        QTimer::singleShot(0, box, [&, box] {
            frontDuringBox = watcher.frontWindow();
            openDuringBox = watcher.openBox();
            box->button(QMessageBox::No)->click();
        });
    });
    QMessageBox box(QMessageBox::Warning, QStringLiteral("ZedAzo"), QStringLiteral("Sure?"),
                    QMessageBox::Yes | QMessageBox::No, &first);
    // The ampersand marks a shortcut letter and a doubled one stands for itself, so "Save &&
    // &Quit" is seen as "Save & Quit". The new texts do not change which button it is: exec()
    // still returns No.
    box.button(QMessageBox::Yes)->setText(QStringLiteral("&Yes"));
    box.button(QMessageBox::No)->setText(QStringLiteral("Save && &Quit"));
    QCOMPARE(box.exec(), int(QMessageBox::No));
    QCOMPARE(seen, QStringList({ QStringLiteral("Yes"), QStringLiteral("Save & Quit") }));
    QCOMPARE(frontDuringBox, &box);
    QCOMPARE(openDuringBox, &box);
    // The box object still exists at this point, being a local variable, but it is no longer shown
    // and so neither counts as open nor as the window in front. The second window was hidden
    // earlier, which leaves the first.
    QCOMPARE(watcher.openBox(), nullptr);
    QCOMPARE(watcher.frontWindow(), &first);
}

void tst_Host::shouldDumpWhatAPersonSees()
{
    QWidget window;
    window.setWindowTitle(QStringLiteral("Setup"));
    auto *layout = new QVBoxLayout(&window);
    auto *edit = new QLineEdit(QStringLiteral("/scratch"), &window);
    auto *box = new QCheckBox(QStringLiteral("Notify"), &window);
    auto *combo = new QComboBox(&window);
    auto *stack = new QStackedWidget(&window);
    auto *hidden = new QPushButton(QStringLiteral("Check"), &window);
    // The casts give the entries one common type, which a braced list in a loop needs. The layout
    // takes the widgets in this order.
    for (QWidget *w :
         { static_cast<QWidget *>(edit), static_cast<QWidget *>(box), static_cast<QWidget *>(combo),
           static_cast<QWidget *>(stack), static_cast<QWidget *>(hidden) })
        layout->addWidget(w);
    box->setChecked(true);
    edit->setEnabled(false);
    edit->setToolTip(QStringLiteral("where files go"));
    stack->addWidget(new QWidget);
    stack->addWidget(new QWidget);
    // The page is given by its index from 0, so the second of the two pages is written as 1.
    stack->setCurrentIndex(1);
    // This widget is hidden by itself, while the others are merely inside a window that is not
    // shown yet. Only the first counts as not visible in the dump, though isVisible() would be
    // false for all of them.
    hidden->hide();

    // The name is handed in by the caller, so the widgets need no object names and all the lines
    // begin alike.
    auto line = [](const QWidget *w) {
        return QString::fromUtf8(JsonValues::write(WidgetDump::of(w, QStringLiteral("w"))));
    };
    // Before the window is shown, "visible" says what shows once it is.
    QCOMPARE(
            line(edit),
            QStringLiteral(
                    R"({"name":"w","class":"QLineEdit","visible":true,"enabled":false,"text":"/scratch","toolTip":"where files go"})"));
    QCOMPARE(
            line(box),
            QStringLiteral(
                    R"({"name":"w","class":"QCheckBox","visible":true,"enabled":true,"text":"Notify","checked":true})"));
    QCOMPARE(
            line(combo),
            QStringLiteral(
                    R"({"name":"w","class":"QComboBox","visible":true,"enabled":true,"items":[],"current":null})"));
    // A list without entries has null as its current text, and one whose first entry is empty has
    // "". Adding the entries makes the first of them current, so the second dump shows that the
    // two cases are told apart.
    combo->addItems({ QString(), QStringLiteral("long") });
    QCOMPARE(
            line(combo),
            QStringLiteral(
                    R"({"name":"w","class":"QComboBox","visible":true,"enabled":true,"items":["","long"],"current":""})"));
    QCOMPARE(
            line(stack),
            QStringLiteral(
                    R"({"name":"w","class":"QStackedWidget","visible":true,"enabled":true,"page":1})"));
    QCOMPARE(
            line(hidden),
            QStringLiteral(
                    R"({"name":"w","class":"QPushButton","visible":false,"enabled":true,"text":"Check"})"));
    // A window counts as visible only when it is shown itself, so here the value is false although
    // the widgets in it are dumped as visible.
    QCOMPARE(
            line(&window),
            QStringLiteral(
                    R"({"name":"w","class":"QWidget","visible":false,"enabled":true,"title":"Setup","modal":false})"));
}

void tst_Host::shouldClickTheIndicatorOfAStretchedCheckBox()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *box = new QCheckBox(QStringLiteral("e"), &window);
    layout->addWidget(box);
    // The layout stretches the box to nearly 600 pixels while its label is one letter. A check box
    // reacts only on its indicator and label, so a click in the middle of the widget, near 300,
    // would miss.
    window.resize(600, 80);
    window.show();
    int clicks = 0;
    connect(box, &QCheckBox::clicked, this, [&clicks] { ++clicks; });
    UserInput::click(box);
    QCOMPARE(clicks, 1);
    QVERIFY(box->isChecked());
    // A disabled box takes no clicks, so the count stays at 1. That shows the click goes through
    // the widget as a mouse event would and does not set the state directly.
    box->setEnabled(false);
    UserInput::click(box);
    QCOMPARE(clicks, 1);
}

void tst_Host::shouldTypeTextOverTheWholeLineEdit()
{
    QLineEdit edit(QStringLiteral("old text"));
    edit.show();
    QStringList edits;
    // textEdited is sent for edits by a user and not for setText(), so having entries in the list
    // shows that the text came in as input.
    connect(&edit, &QLineEdit::textEdited, this, [&edits](const QString &text) { edits << text; });
    UserInput::replaceText(&edit, QStringLiteral("Grüße 😀"));
    QCOMPARE(edit.text(), QStringLiteral("Grüße 😀"));
    // The first key replaces the whole selected text, so the first edit is "G" and neither an
    // empty field nor "old textG".
    QCOMPARE(edits.first(), QStringLiteral("G")); // typed, key by key
    // With nothing to type the old text still has to go, so clearing cannot be left to the first
    // key typed.
    UserInput::replaceText(&edit, QString());
    QCOMPARE(edit.text(), QString());
}

void tst_Host::shouldSplitResourceStringsAsAShellReadsWords_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("words");
    QTest::newRow("empty") << "" << QStringList();
    QTest::newRow("blanks only") << " \t\n " << QStringList();
    QTest::newRow("options") << "--mem=4G  --time=10\t-N 2"
                             << QStringList{ "--mem=4G", "--time=10", "-N", "2" };
    QTest::newRow("single quotes keep everything")
            << R"(--comment='a "b" \ $(x) ;')" << QStringList{ R"(--comment=a "b" \ $(x) ;)" };
    QTest::newRow("double quotes keep blanks")
            << R"(--comment="a  b")" << QStringList{ "--comment=a  b" };
    QTest::newRow("double quote escapes")
            << R"("\$HOME \" \\ \x")" << QStringList{ R"($HOME " \ \x)" };
    // Variables, command substitutions and patterns come out as typed. The text is only split into
    // words and is not given to a shell.
    QTest::newRow("no expansion") << "$HOME $(id) `id` ~ *"
                                  << QStringList{ "$HOME", "$(id)", "`id`", "~", "*" };
    QTest::newRow("operators are plain")
            << "a;b c|d e&&f >g" << QStringList{ "a;b", "c|d", "e&&f", ">g" };
    QTest::newRow("backslash keeps a blank") << R"(a\ b)" << QStringList{ "a b" };
    // A backslash before a newline removes both, so the parts on either side join into one word.
    // Without the backslash a newline separates words, as the last row shows.
    QTest::newRow("backslash newline joins") << "--mem=4\\\nG" << QStringList{ "--mem=4G" };
    // A pair of quotes makes a word even when nothing is between them, so it is not enough to ask
    // whether any characters were collected.
    QTest::newRow("empty quotes make a word") << "'' \"\"" << QStringList{ "", "" };
    QTest::newRow("quotes join with text") << "--x='a b'\"c\"d" << QStringList{ "--x=a bcd" };
    QTest::newRow("newline separates") << "-a\n-b" << QStringList{ "-a", "-b" };
}

void tst_Host::shouldSplitResourceStringsAsAShellReadsWords()
{
    QFETCH(QString, text);
    QFETCH(QStringList, words);
    // Starts with an entry so that a split which adds to the list, or which leaves it alone for an
    // empty text, fails.
    QStringList result{ QStringLiteral("left over") };
    QString error;
    QVERIFY2(ShellWords::split(text, &result, &error), qPrintable(error));
    QCOMPARE(result, words);
}

void tst_Host::shouldRefuseResourceStringsThatDoNotSplit_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    // Characters count from 1 and the opening quote is named: in --x='abc it is the fifth. In the
    // next row the quote after the backslash is escaped and closes nothing, so the one at
    // character 3 is still open.
    QTest::newRow("open single quote") << "--x='abc"
                                       << "the single quote at character 5 is not closed";
    QTest::newRow("open double quote") << "a \"b\\\""
                                       << "the double quote at character 3 is not closed";
    QTest::newRow("backslash at the end") << "--x=a\\"
                                          << "the backslash at the end escapes nothing";
}

void tst_Host::shouldRefuseResourceStringsThatDoNotSplit()
{
    QFETCH(QString, text);
    QFETCH(QString, message);
    QStringList words;
    QString error;
    QVERIFY(!ShellWords::split(text, &words, &error));
    QCOMPARE(error, message);
}

namespace {

// A saved setup parameter list in the distributed mode, with the job's
// fields as given.
QJsonArray savedJob(const QJsonArray &distributed, const QJsonArray &job)
{
    // The five parts are the mode, where 3 is the distributed one, then the parts for the other
    // settings, the distributed part and the job. SlurmJob finds its fields by their position, so
    // the order and the lengths are what counts.
    return QJsonArray{ 3, QJsonArray{ 1 }, QJsonArray{ "", "", "", QJsonArray() }, distributed,
                       job };
}

QJsonArray distributedPart(int mail, const QString &address, const QString &queue, int resources,
                           const QString &resourceString)
{
    // Twelve elements, read by index. The mapping rows use the mail setting at 4 with its address
    // at 5, the queue at 8, and the resource setting at 10 with its string at 11. The rest are
    // fillers that do not show up in the arguments.
    return QJsonArray{
        0,         "/l",          "/r", "anna", mail, address, 2, "", queue, QJsonArray{ queue },
        resources, resourceString
    };
}

} // namespace

void tst_Host::shouldMapTheSavedJobToSbatchArguments_data()
{
    QTest::addColumn<QJsonArray>("record");
    QTest::addColumn<QStringList>("dependencies");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("finish");

    // The job's command first, its folder and output last.
    const QStringList head{ "--parsable", "--wrap=run it" };
    const QStringList tail{ "--chdir=/j", "--output=/j/%j.out" };
    // The job's eight fields are its name, the kind of start with a time and a list of jobs, the
    // kind of expiry with its time, and the kind of finish with its command. The kinds 1, 1 and 0
    // switch the rest off, so the filled-in times, jobs and command leave no trace, and neither do
    // the address and resource string beside their 0.
    QTest::newRow("now, never, nothing checked")
            << savedJob(distributedPart(0, "a@b", "short", 0, "--mem=1G"),
                        { "sim1", 1, "2027-01-01 10:00", "['x']", 1, "2027-01-02", 0, "echo" })
            << QStringList() << QStringList()
            << head + QStringList{ "--job-name=sim1", "--partition=short" } + tail << QStringList();
    // The kind of start 2 uses the time. The typed " 2027-01-01 9:05 " is trimmed, gets a leading
    // zero and seconds, and becomes 2027-01-01T09:05:00. The quoted blanks in the resource string
    // keep --comment=x y a single argument.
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
    // A time that does not have the date form is passed on unchanged, since sbatch knows more
    // forms than the host does. The empty name and queue leave out their options and do not give
    // empty ones.
    QTest::newRow("a begin sbatch reads itself goes on as typed")
            << savedJob(distributedPart(0, "", "", 0, ""), { "", 2, "now+1hour", "", 1, "", 0, "" })
            << QStringList() << QStringList() << head + QStringList{ "--begin=now+1hour" } + tail
            << QStringList();
    // The kind of start 3 uses the list of jobs. Two names come with three ids, since several jobs
    // may share a name. The finish kind 2 makes a second job that waits for the id 77, which the
    // test passes as that of the main job. Mail without an address gives the type of mail but no
    // user.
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
    // Quotes, blanks, a substitution and a newline in one value. Where the field is used, each
    // text has to arrive as one argument with nothing split, quoted or replaced. The kinds of
    // start, expiry and finish leave the other four copies unused.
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

void tst_Host::shouldMapTheSavedJobToSbatchArguments()
{
    QFETCH(QJsonArray, record);
    QFETCH(QStringList, dependencies);
    QFETCH(QStringList, names);
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, finish);
    SlurmJob job;
    QString error;
    QVERIFY2(job.read(record, &error), qPrintable(error));
    // The names come from the record, and the ids that belong to them are looked up between this
    // call and arguments(). The test supplies them directly, so no queue is needed here.
    QCOMPARE(job.afterJobNames(), names);
    QCOMPARE(job.arguments(dependencies, QStringLiteral("/j"), QStringLiteral("run it")),
             arguments);
    QCOMPARE(job.finishArguments(QStringLiteral("77"), QStringLiteral("/j")), finish);
}

void tst_Host::shouldRefuseASavedJobThatDoesNotParse_data()
{
    QTest::addColumn<QJsonArray>("record");
    QTest::addColumn<QString>("message");
    // The part --comment= takes ten characters, so the quote is the eleventh. The message of the
    // splitter is carried over whole with the reason for it in front.
    QTest::newRow("open quote in the resource string")
            << savedJob(distributedPart(0, "", "", 2, "--comment='x"),
                        { "j", 1, "", "", 1, "", 0, "" })
            << "the resource string does not parse: the single quote at character 11 is not closed";
    // The resource setting is 0, so the string with the open quote is not even split. The record
    // goes on to be refused for its empty start time, which shows that reading got past the
    // string.
    QTest::newRow("an open quote unchecked is not used")
            << savedJob(distributedPart(0, "", "", 0, "--comment='x"),
                        { "j", 2, "", "", 1, "", 0, "" })
            << "the job starts at a time, but its start time is empty";
    QTest::newRow("jobs not a list")
            << savedJob(distributedPart(0, "", "", 0, ""), { "j", 3, "", "prep", 1, "", 0, "" })
            << "the jobs to wait for are not a list like ['j1','j2']: prep";
    // The string is split first, so the message shows the option as sbatch would get it, without
    // the quotes. The host gives --wrap itself, and a second one would compete with it.
    QTest::newRow("the resource string gives the job's command")
            << savedJob(distributedPart(0, "", "", 2, "--mem=1G --wrap='rm -rf ~'"),
                        { "j", 1, "", "", 1, "", 0, "" })
            << "the resource string gives \"--wrap=rm -rf ~\", but the job's command is the "
               "host's: leave it out";
    // Long options may be shortened as far as they stay unambiguous, so comparing only with the
    // full name would let this one through.
    QTest::newRow("the resource string gives the job's command, abbreviated")
            << savedJob(distributedPart(0, "", "", 2, "--wra id"), { "j", 1, "", "", 1, "", 0, "" })
            << "the resource string gives \"--wra\", but the job's command is the host's: leave "
               "it out";
    // The blank is trimmed before the check, so a field holding only white space counts as empty.
    QTest::newRow("empty expiry") << savedJob(distributedPart(0, "", "", 0, ""),
                                              { "j", 1, "", "", 2, " ", 0, "" })
                                  << "the job expires at a time, but its expiry time is empty";
    // The lists are counted from 0 like the array, so list 4 is the job's part, which has two of
    // its eight elements. The empty list 2 is not what the message complains about, although a
    // real record has four elements there.
    QTest::newRow("short job part")
            << QJsonArray{ 3, QJsonArray{ 1 }, QJsonArray(), distributedPart(0, "", "", 0, ""),
                           QJsonArray{ "j", 1 } }
            << "the saved settings lack their list 4 of 8 elements";
}

void tst_Host::shouldRefuseASavedJobThatDoesNotParse()
{
    QFETCH(QJsonArray, record);
    QFETCH(QString, message);
    SlurmJob job;
    QString error;
    QVERIFY(!job.read(record, &error));
    QCOMPARE(error, message);
}

namespace {

// squeue's JSON output holding these jobs: {id, name, user, submit time}.
QByteArray squeueOutput(const QList<std::tuple<qint64, QString, int, qint64>> &jobs)
{
    QJsonArray array;
    // The user name is derived from the number only to fill the field. The rows tell users apart
    // by user_id, the value that readQueue() is asked to match.
    for (const auto &[id, name, user, submitted] : jobs) {
        array.append(QJsonObject{ { "job_id", id },
                                  { "name", name },
                                  { "user_id", user },
                                  { "user_name", user == 0 ? "root" : "nobody" },
                                  { "submit_time", submitted },
                                  { "job_state", "PENDING" } });
    }
    // The empty "errors" list belongs to a good answer. An entry in it makes the whole output an
    // error, as a test further down shows.
    return QJsonDocument(QJsonObject{ { "meta", QJsonObject() },
                                      { "errors", QJsonArray() },
                                      { "jobs", array } })
            .toJson();
}

} // namespace

void tst_Host::shouldWaitOnlyForTheUsersOwnJobsOfTheNamesGiven_data()
{
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QStringList>("unknown");

    // Has to be the number that the test passes to readQueue(), which is written out there a
    // second time.
    constexpr int me = 1000;
    constexpr int other = 65534;
    QTest::newRow("another user's job of the same name is none of them")
            << squeueOutput({ { 3, "shared", other, 0 }, { 4, "shared", me, 0 } })
            << QStringList{ "shared" } << QStringList{ "4" } << QStringList();
    QTest::newRow("only another user has the name")
            << squeueOutput({ { 3, "shared", other, 0 } }) << QStringList{ "shared" }
            << QStringList() << QStringList{ "shared" };
    // Taken line by line, this name would put "99 y" at the start of a line and make 99 look like
    // an id. Read as JSON it stays one name, so only job 2 is found, and the name "x" belongs to
    // no job.
    QTest::newRow("a name holding a newline adds no id")
            << squeueOutput({ { 2, "x\n99 y", me, 0 }, { 99, "other", me, 0 } })
            << QStringList{ "x", "x\n99 y" } << QStringList{ "2" } << QStringList{ "x" };
    QTest::newRow("a name of digits is a name, not an id")
            << squeueOutput({ { 12, "a", me, 0 } }) << QStringList{ "12" } << QStringList()
            << QStringList{ "12" };
    // The ids of one name are sorted as numbers: sorted as text they would be 10, 100, 9. The
    // names keep the order in which they were given, so job 7 of the second name comes last
    // although its id is the smallest.
    QTest::newRow("each name's jobs in rising order of their ids") << squeueOutput(
            { { 10, "a", me, 0 }, { 100, "a", me, 0 }, { 9, "a", me, 0 }, { 7, "b", me, 0 } })
                                                                   << QStringList{ "a", "b" }
                                                                   << QStringList{ "9", "10", "100",
                                                                                   "7" }
                                                                   << QStringList();
    // Neither the other case nor the blank at the end matches, so a job whose name merely looks
    // alike is not waited for.
    QTest::newRow("names are matched whole and by case")
            << squeueOutput({ { 1, "prep", me, 0 }, { 2, "Prep", me, 0 }, { 3, "prep ", me, 0 } })
            << QStringList{ "prep" } << QStringList{ "1" } << QStringList();
    QTest::newRow("no jobs at all") << squeueOutput({}) << QStringList{ "a", "b" } << QStringList()
                                    << QStringList{ "a", "b" };
}

void tst_Host::shouldWaitOnlyForTheUsersOwnJobsOfTheNamesGiven()
{
    QFETCH(QByteArray, output);
    QFETCH(QStringList, names);
    QFETCH(QStringList, ids);
    QFETCH(QStringList, unknown);
    QList<QueuedJob> jobs;
    QString error;
    QVERIFY2(SlurmJob::readQueue(output, 1000, &jobs, &error), qPrintable(error));
    // Starts with an entry so that the list of unknown names has to be replaced, also when there
    // are none.
    QStringList missing{ "left over" };
    QCOMPARE(SlurmJob::idsNamed(jobs, names, &missing), ids);
    QCOMPARE(missing, unknown);
}

void tst_Host::shouldRefuseASqueueOutputItCannotRead_data()
{
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QString>("message");
    QTest::newRow("lines, not JSON")
            << QByteArray("12 prep\n13 prep\n") << "squeue wrote no job list";
    QTest::newRow("no job list") << QByteArray("{\"meta\": {}}") << "squeue wrote no job list";
    // The job list is present and empty, but the reported error comes first. Otherwise a
    // controller that is down would look like one without jobs.
    QTest::newRow("errors reported")
            << QByteArray("{\"errors\": [{\"error\": \"controller down\"}], \"jobs\": []}")
            << "squeue reported [{\"error\":\"controller down\"}]";
}

void tst_Host::shouldRefuseASqueueOutputItCannotRead()
{
    QFETCH(QByteArray, output);
    QFETCH(QString, message);
    QList<QueuedJob> jobs;
    QString error;
    QVERIFY(!SlurmJob::readQueue(output, 0, &jobs, &error));
    QCOMPARE(error, message);
}

void tst_Host::shouldFindTheJobOfASubmissionWithoutAnAnswer_data()
{
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("known");
    QTest::addColumn<QString>("id");

    // The earliest submit time that counts, in seconds. The test passes the same number to
    // submittedSince() written out, so the two have to be changed together.
    const qint64 since = 1797932360;
    const QStringList named{ "--parsable", "--wrap=run", "--job-name=sim", "--chdir=/j" };
    // Two jobs have the name. The older one is left out, and the one submitted in the very second
    // counts, while the next row shows that one second earlier does not.
    QTest::newRow("the job of that name submitted since")
            << squeueOutput({ { 4, "sim", 0, since - 100 }, { 5, "sim", 0, since } }) << named
            << QStringList() << "5";
    QTest::newRow("none since") << squeueOutput({ { 4, "sim", 0, since - 1 } }) << named
                                << QStringList() << "";
    QTest::newRow("another user's is not it")
            << squeueOutput({ { 6, "sim", 65534, since + 1 } }) << named << QStringList() << "";
    // Both jobs fit by name and time, but 5 was already handed out for an earlier submission, so
    // only 7 can be the one looked for.
    QTest::newRow("one already reported is not it")
            << squeueOutput({ { 5, "sim", 0, since }, { 7, "sim", 0, since + 3 } }) << named
            << QStringList{ "5" } << "7";
    // The option given last wins, as with sbatch. Job 5 has the first name and must not be taken
    // for it.
    QTest::newRow("the resource string's name is the job's")
            << squeueOutput({ { 5, "sim", 0, since }, { 8, "mine", 0, since } })
            << named + QStringList{ "--job-name=mine" } << QStringList() << "8";
    QTest::newRow("without a name sbatch calls it wrap")
            << squeueOutput({ { 9, "wrap", 0, since } }) << QStringList{ "--wrap=run" }
            << QStringList() << "9";
}

void tst_Host::shouldFindTheJobOfASubmissionWithoutAnAnswer()
{
    QFETCH(QByteArray, output);
    QFETCH(QStringList, args);
    QFETCH(QStringList, known);
    QFETCH(QString, id);
    QList<QueuedJob> jobs;
    QString error;
    QVERIFY2(SlurmJob::readQueue(output, 0, &jobs, &error), qPrintable(error));
    const QSet<QString> reported(known.cbegin(), known.cend());
    // The name is taken from the arguments and not from the saved record, so the resource string's
    // own --job-name and the default name are taken into account.
    QCOMPARE(SlurmJob::submittedSince(jobs, SlurmJob::nameOf(args), 1797932360, reported), id);
}

void tst_Host::shouldRunTheAdvancedSetupWhenTheDemosSettingsAreSaved()
{
    CapturedOutput output;
    QTemporaryDir base;
    // The folder is never made, so the submission at the end of the chain stops with a message and
    // no engine is needed for this test.
    const QString notSetUp = base.filePath(QStringLiteral("cluster"));
    {
        Transcript transcript(output.file());
        HostBridge functions(transcript);
        auto cluster = std::make_unique<LocalCluster>(transcript, notSetUp, QStringLiteral("true"));
        // The demo refers to the cluster object itself. Moving the pointer into the bridge on the
        // next line leaves that object where it is, so the reference stays good as long as the
        // bridge keeps it. The demo is declared last and is therefore destroyed first.
        ClusterDemo demo(functions, *cluster, transcript);
        functions.setCluster(std::move(cluster));
        const auto save = [](int mode) {
            QJsonArray record =
                    savedJob(distributedPart(0, "", "", 0, ""), { "j", 1, "", "", 1, "", 0, "" });
            record[0] = mode;
            RYXValue list;
            QString error;
            // The record is written as compact JSON and read back with the host's reader, which
            // yields the values toRyx() takes. A failed check in here leaves only this small
            // function, not the test.
            QVERIFY(JsonValues::toRyx(
                    read(QJsonDocument(record).toJson(QJsonDocument::Compact).constData()),
                    QStringLiteral("list"), &list, &error));
            CallRYX call("zedazoDeSetup_save_from_dialog_cb");
            call.add_arg(list);
            call.execute();
        };
        commandsCalled.clear();
        save(2); // not the distributed mode: no job
        QTest::qWait(20);
        QVERIFY(commandsCalled.isEmpty());
        save(3);
        QVERIFY(commandsCalled.isEmpty()); // never inside the save callback
        // The command is expected once the event loop turns, and not before, as the line above
        // checks. Its own save has mode 3 as well and would start it again without end if the host
        // did not tell that save from a person's.
        QTRY_COMPARE(commandsCalled, QStringList{ QStringLiteral("advanced") });
        QTest::qWait(20);
        QCOMPARE(commandsCalled.size(), 1); // the dialog's own save runs no second one
    }
    const QStringList lines = output.lines();
    QCOMPARE(lines.size(), 5); // two saves, the advanced dialog's save, its result, the submission
    QVERIFY(lines.at(2).startsWith(
            R"({"event":"call","function":"zedazoDeSetup_save_from_dialog_cb","args":[[3,)"));
    QCOMPARE(
            lines.at(3),
            QStringLiteral(
                    R"({"event":"return","command":"zedazo_deAdvancedSetup_call_dialog","value":1})"));
    // The raw string has a delimiter of its own, because the message holds a parenthesis followed
    // by a quote, which would end a plain one.
    QCOMPARE(
            lines.at(4),
            QStringLiteral(
                    R"x({"event":"cluster","about":"submit","message":"no submission: no Slurm configuration %1/slurm/slurm.conf (scripts/cluster start sets it up)"})x")
                    .arg(notSetUp));
}

void tst_Host::shouldHandOnAnEngineCommandsResultFromTheEventLoop_data()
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
    // The program ends only when its input does, so this also shows that the input is closed after
    // it is written. With nothing on standard error the message is taken from the output.
    QTest::newRow("input") << "cat" << QStringList() << QByteArray("conf\nquit\n") << 5000 << true
                           << 0 << "conf\nquit\n"
                           << "conf\nquit";
    // The limit of 300 ms passes long before the ten seconds are over. The message gives it in
    // seconds, and there is no exit code to report.
    QTest::newRow("time limit") << "sh" << QStringList{ "-c", "echo partial; sleep 10" }
                                << QByteArray() << 300 << false << -1 << QString()
                                << "sh gave no answer within 0.3 s";
#endif
    QTest::newRow("cannot start") << "/nonexistent/engine" << QStringList() << QByteArray() << 5000
                                  << false << -1 << QString()
                                  << "/nonexistent/engine cannot be started";
}

void tst_Host::shouldHandOnAnEngineCommandsResultFromTheEventLoop()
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
    std::optional<EngineResult> result;
    EngineCommand::start(&owner, program, arguments, QProcessEnvironment::systemEnvironment(),
                         input, limitMs, [&](const EngineResult &r) { result = r; });
    QVERIFY(!result); // never inside start(), a failure to start included
    QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 5000);
    QCOMPARE(result->ok, ok);
    // The exit code means something only if the program ran to its end. The -1 in the rows for the
    // time limit and the failed start is a filler for that case.
    if (ok || result->ran)
        QCOMPARE(result->exitCode, exitCode);
    // An empty expected output means that it is not checked, so the row with the time limit does
    // not settle what becomes of the part already written.
    if (!output.isEmpty())
        QCOMPARE(result->output, output);
    QVERIFY2(result->message().startsWith(message), qPrintable(result->message()));
    // The command deletes itself once it has ended.
    QTRY_VERIFY(owner.findChildren<EngineCommand *>().isEmpty());
}

void tst_Host::shouldDropAnEngineCommandsResultWhenItsOwnerIsGone()
{
    // A command that runs on every platform: this test program, listing its functions.
    const QString program = QCoreApplication::applicationFilePath();
    const QStringList arguments{ QStringLiteral("-functions") };
    bool called = false;
    {
        // The owner goes out of scope right after the start, with the program still running or
        // only just begun. The result must then not be handed on, since whatever the callback
        // refers to may be gone with the owner.
        QObject owner;
        EngineCommand::start(&owner, program, arguments, QProcessEnvironment::systemEnvironment(),
                             {}, 5000, [&](const EngineResult &) { called = true; });
    }
    QObject owner;
    // The second case keeps its owner and gives up the command by abandon(). The QPointer becomes
    // null when the command is deleted, which is how the test sees that it has finished cleaning
    // up.
    QPointer<EngineCommand> abandoned = EngineCommand::start(
            &owner, program, arguments, QProcessEnvironment::systemEnvironment(), {}, 5000,
            [&](const EngineResult &) { called = true; });
    abandoned->abandon();
    // Both have ended once the abandoned one has deleted itself.
    QTRY_VERIFY_WITH_TIMEOUT(!abandoned, 10000);
    QVERIFY(!called);
}

void tst_Host::shouldAnswerNothingWhenTheHostEndsWhileAnEngineRuns()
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
    // The file has to be executable to be found as a program. It is closed before it is run, so
    // the script is complete on disk.
    QVERIFY(console.setPermissions(console.permissions() | QFileDevice::ExeOwner));
    const QByteArray path = qgetenv("PATH");
    // The folder goes in front of the search path, so this script is found before an installed
    // program of that name. The old value is put back at the end, as the tests that follow share
    // the environment.
    qputenv("PATH", QFile::encodeName(folder.filePath(QStringLiteral("bin"))) + ':' + path);
    CapturedOutput output;
    {
        Transcript transcript(output.file());
        HostBridge functions(transcript);
        functions.setCluster(
                std::make_unique<LocalCluster>(transcript, folder.path(), QStringLiteral("true")));
        CallRYX("ZedazoDeSetup_startConsole").add_arg("").add_arg("").execute();
        QVERIFY(functions.cluster().isBusy());
        functions.stop();
        // Stopping makes the cluster idle at once and does not wait for the 0.3 seconds the
        // console takes.
        QVERIFY(!functions.cluster().isBusy());
        // Twice the time the script sleeps, so a late result would have arrived by now and would
        // show as a further line after the call.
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
    // A failed check returns only from this helper, though the test is marked as failed. The file
    // is closed before its mode is changed, because a program that is still open for writing
    // cannot be started on some systems.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n" + script);
    file.close();
    QVERIFY(file.setPermissions(file.permissions() | QFileDevice::ExeOwner));
}

} // namespace

void tst_Host::shouldSeeEverySubmissionThroughBeforeTheHostEnds_data()
{
    QTest::addColumn<QByteArray>("sbatch"); // how the main job's sbatch ends
    QTest::addColumn<QByteArray>("squeue");
    QTest::addColumn<QStringList>("events"); // event: job or message

    const QByteArray stalled = "echo 'sbatch: error: Batch job submission failed: Socket timed "
                               "out on send/recv operation' >&2; exit 1";
    // The two places are filled in when the script runs, with the current user's number and the
    // present time. The job therefore passes the checks for owner and submit time just as one that
    // sbatch had really handed over.
    const QByteArray holds = "printf '{\"errors\":[],\"jobs\":[{\"job_id\":77,\"name\":\"sim\","
                             "\"user_id\":%s,\"submit_time\":%s}]}' \"$(id -u)\" \"$(date +%s)\"";
    const QString failure = QStringLiteral(
            "sbatch: error: Batch job submission failed: Socket timed out on send/recv operation");
    const QString unknown =
            QStringLiteral("cluster: the outcome of the submission is unknown (%1): asking the "
                           "controller whether it holds the job")
                    .arg(failure);
    // The main job gets 42 and the follow-up job 43. The queue is of no use here and its script
    // fails, so the expected lines also show that it does not matter when sbatch answers.
    QTest::newRow("sbatch answers") << QByteArray("echo 42") << QByteArray("exit 1")
                                    << QStringList{ "submitted: 42", "submitted: 43" };
    // The error came from sbatch, but the job is in the queue under the right name, so its id 77
    // is taken and the follow-up job is submitted as usual.
    QTest::newRow("sbatch gave up, the controller holds the job")
            << stalled << holds
            << QStringList{ QStringLiteral(
                                    "cluster: the outcome is known: the controller holds the "
                                    "job, 77, although sbatch said \"%1\"")
                                    .arg(failure),
                            "submitted: 77", "submitted: 43" };
    // The controller answered and does not hold the job, so the failure is certain. It is reported
    // with the reason sbatch gave, and no follow-up job is submitted.
    QTest::newRow("sbatch gave up, the controller holds no such job")
            << stalled << QByteArray("printf '{\"errors\":[],\"jobs\":[]}'")
            << QStringList{ "cluster: " + failure };
    // Without an answer from the controller nobody can tell whether the job exists. The host asks
    // four times, says that the outcome stays unknown and submits nothing that would depend on it.
    QTest::newRow("sbatch gave up, the controller does not answer")
            << stalled
            << QByteArray("echo 'squeue: error: Unable to contact slurm controller' >&2; exit 1")
            << QStringList{ unknown,
                            QStringLiteral("cluster: the outcome of the submission stays unknown: "
                                           "the controller did not answer 4 times (squeue: error: "
                                           "Unable to contact slurm controller); no job after it "
                                           "was submitted") };
}

void tst_Host::shouldSeeEverySubmissionThroughBeforeTheHostEnds()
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
    // The follow-up job is recognised by "-finish" in its name, which finishArguments() adds, and
    // gets 43. The row's own script decides only about the main job. The sleep makes sure that the
    // submission is still under way when the scenario ends.
    writeProgram(folder.filePath(QStringLiteral("bin/sbatch")),
                 "sleep 0.3\ncase \"$*\" in *-finish*) echo 43; exit 0;; esac\n" + sbatch + "\n");
    writeProgram(folder.filePath(QStringLiteral("bin/squeue")), "sleep 0.1\n" + squeue + "\n");
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(folder.filePath(QStringLiteral("bin"))) + ':' + path);
    CapturedOutput output;
    {
        Transcript transcript(output.file());
        HostBridge functions(transcript);
        functions.setCluster(
                std::make_unique<LocalCluster>(transcript, folder.path(), QStringLiteral("true")));
        RYXValue list;
        QString error;
        // The job is called "sim", the name in the queue's answer above, and its finish kind 2
        // with a command asks for the follow-up job.
        QVERIFY(JsonValues::toRyx(
                read(QJsonDocument(savedJob(distributedPart(0, "", "", 0, ""),
                                            { "sim", 1, "", "", 1, "", 2, "echo done" }))
                             .toJson(QJsonDocument::Compact)
                             .constData()),
                QStringLiteral("list"), &list, &error));
        CallRYX call("zedazoDeSetup_save_from_dialog_cb");
        call.add_arg(list);
        call.execute();
        // The scenario ends with its submission: the host ends at once.
        WindowWatcher watcher;
        ScenarioRunner runner(functions, transcript, watcher);
        int code = -1;
        runner.setEnding([&](int c) {
            code = c;
            // The check sits inside the ending, since a moment later is too late: by the time the
            // runner reports the end, the submission and what follows from it must be over.
            QVERIFY(!functions.cluster().isBusy());
        });
        Scenario scenario;
        QVERIFY2(scenario.parse(R"({"steps": [{"submit": true}]})", &error), qPrintable(error));
        runner.start(scenario.steps, ScenarioRunner::End::AfterLastStep);
        // A message from the cluster does not make the scenario fail, so the code is 0 in all the
        // rows, also where no job was submitted.
        QTRY_COMPARE(code, 0);
    }
    qputenv("PATH", path);
    QStringList seen;
    for (const QString &line : output.lines()) {
        const QJsonObject event = QJsonDocument::fromJson(line.toUtf8()).object();
        const QString kind = event.value(QLatin1String("event")).toString();
        // Keeps only the lines about submissions and messages of the cluster, in their order, each
        // as its kind and its text. Calls and other events do not concern this test.
        if (kind == QLatin1String("submitted"))
            seen << kind + QStringLiteral(": ") + event.value(QLatin1String("job")).toString();
        else if (kind == QLatin1String("cluster"))
            seen << kind + QStringLiteral(": ") + event.value(QLatin1String("message")).toString();
    }
    QCOMPARE(seen, events);
}

void tst_Host::shouldUseOnlyAClusterFolderTheScriptMade_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("why"); // empty: used

    QTest::newRow("made and marked by the script") << "marked"
                                                   << "";
    // A folder that is missing is not refused: it means that no cluster has been set up, which is
    // a usual state with a message of its own when a job is submitted.
    QTest::newRow("not there: not set up") << "missing"
                                           << "";
    QTest::newRow("parent not there: not set up") << "missing parent"
                                                  << "";
    QTest::newRow("no marker") << "no marker"
                               << "it carries no marker of scripts/cluster";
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
    // The placeholder is filled with the base folder in the test, since that name is known only
    // when it runs.
    QTest::newRow("parent writable by others") << "open parent"
                                               << "its parent %1/open can be written by others";
}

void tst_Host::shouldUseOnlyAClusterFolderTheScriptMade()
{
#if defined(Q_OS_WIN)
    QSKIP("a cluster folder's owner and mode are checked on Unix only, where its cluster runs");
#endif
    QFETCH(QString, kind);
    QFETCH(QString, why);
    // A folder as scripts/cluster leaves it (ours, closed, marked), then
    // changed as each row says.
    QTemporaryDir base;
    // The folder for temporary files may itself be reached through a symbolic link on some
    // systems. Without the canonical path the other rows would then be refused for that link and
    // not for their own reason.
    const QString root = QFileInfo(base.path()).canonicalFilePath();
    // Access for the owner alone, which corresponds to mode 0700. The rows that open something to
    // others add to this value.
    const QFile::Permissions closed = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    const QString real = root + QStringLiteral("/real");
    QVERIFY(QDir().mkdir(real));
    QVERIFY(QFile::setPermissions(real, closed));
    // In the row "other marker" the file is in place and well formed but names the base folder.
    // This shows that the path in it is compared and that its presence alone is not enough.
    QVERIFY(markAsClusterFolder(real, kind == QLatin1String("other marker") ? root : QString()));
    QString folder = real;
    if (kind == QLatin1String("missing")) {
        folder = root + QStringLiteral("/none");
    } else if (kind == QLatin1String("missing parent")) {
        folder = root + QStringLiteral("/none/cluster");
    } else if (kind == QLatin1String("no marker")) {
        QVERIFY(QFile::remove(real + QStringLiteral("/.qelsim-cluster")));
    } else if (kind == QLatin1String("open to others")) {
        QVERIFY(QFile::setPermissions(real, closed | QFile::ReadOther | QFile::ExeOther));
    } else if (kind == QLatin1String("file")) {
        // The marker serves as the file here, as it is at hand and is not a folder.
        folder = real + QStringLiteral("/.qelsim-cluster");
    } else if (kind == QLatin1String("link")) {
        folder = root + QStringLiteral("/link");
        QVERIFY(QFile::link(real, folder));
    } else if (kind == QLatin1String("through a link")) {
        QVERIFY(QFile::link(root, root + QStringLiteral("/link")));
        // The link leads to the base folder, so this path ends at the same marked and closed
        // folder that the first row accepts. Only the way to it differs, and that has to be enough
        // for a refusal.
        folder = root + QStringLiteral("/link/real");
    } else if (kind == QLatin1String("open parent")) {
        const QString open = root + QStringLiteral("/open");
        QVERIFY(QDir().mkdir(open));
        // The parent lets others write, while the folder made in it is closed and marked like a
        // good one. Whoever may write the parent can rename the folder and put another in its
        // place, so its own mode does not settle the matter.
        QVERIFY(QFile::setPermissions(open, closed | QFile::WriteOther | QFile::ExeOther));
        folder = open + QStringLiteral("/real");
        QVERIFY(QDir().mkdir(folder));
        QVERIFY(QFile::setPermissions(folder, closed));
        QVERIFY(markAsClusterFolder(folder));
    }
    const QString refusal = LocalCluster::folderRefusal(folder);
    if (why.isEmpty()) {
        QVERIFY2(refusal.isEmpty(), qPrintable(refusal));
    } else {
        QVERIFY2(refusal.contains(why.arg(root)), qPrintable(refusal));
        // A refusal also has to name the setting by which another folder can be chosen, whatever
        // the reason was.
        QVERIFY2(refusal.contains(QLatin1String("QELSIM_CLUSTER_DIR")), qPrintable(refusal));
    }
}

// Makes the application object that the widgets and the event loops above need, then runs the test
// class. The include after it is needed because a class with Q_OBJECT is defined in a source file
// and not in a header.
QTEST_MAIN(tst_Host)
#include "tst_host.moc"
