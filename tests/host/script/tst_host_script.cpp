// SPDX-License-Identifier: BSD-3-Clause
// The host's script part: runtime values as JSON and back, the JSON reader
// and its messages, the scenario reader, the input files, and the
// transcript's lines.

#include "hostfixtures.h"
#include "inputfile.h"
#include "jsonreader.h"
#include "jsonvalues.h"
#include "scenario.h"
#include "transcript.h"

#include <QCborArray>
#include <QCborMap>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <limits>

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

using namespace HostFixtures;

// Drives the parts between a JSON text and the runtime as Qt Test cases, mostly table driven: a
// slot ending in _data lays out rows of input and expected result, and the slot of the same name
// without the suffix runs once per row. The input goes through JsonReader, whose CBOR values
// JsonValues turns into runtime variants, while Scenario parses whole texts into steps and
// answers. Refusals are compared by their message, so the wording, positions and value paths in
// the tables are part of what is fixed here. Files and transcript output are exercised on
// temporary files and captured output, and initTestCase has to succeed before the rest runs.
Q_LOGGING_CATEGORY(otherCategory, "qelsim.other")

namespace {

// Gives the expected value through Qt's own JSON parser, so that the host's reader is measured
// against a second reader and not against itself.
QJsonValue json(const char *text)
{
    // Wrapped, so that a bare value parses too.
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray("[") + text + "]");
    // A text that does not parse leaves an empty array, and at(0) of that is an undefined value,
    // which then fails the comparison in the caller instead of crashing.
    return document.array().at(0);
}

} // namespace

// Qt Test finds the tests as private slots and runs them in the order declared. A new table needs
// the exact name of its test plus _data, or the test runs without rows and QFETCH finds nothing. A
// failed QVERIFY or QCOMPARE leaves just the current function, so the remaining rows still run.
class tst_HostScript : public QObject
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
    void shouldKeepMembersInOrderAndTheLastValueOfANameWrittenTwice_data();
    void shouldKeepMembersInOrderAndTheLastValueOfANameWrittenTwice();
    void shouldReadManyMembersAndDigitsAsFastAsPlainNames_data();
    void shouldReadManyMembersAndDigitsAsFastAsPlainNames();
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
};

void tst_HostScript::initTestCase()
{
    // A failure in initTestCase makes Qt Test skip the test functions, so a runtime that does not
    // start shows as one failure here and not as many further down.
    QVERIFY(initializeRuntime());
}

// The texts are written exactly as the compact writer gives them, without a space after a comma,
// because the test compares its output with the row's own text.
void tst_HostScript::shouldCarryValuesBothWays_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("integer") << "42";
    // The lowest 32-bit integer. Its counterpart 2147483648, one past the highest, is among the
    // refused values of the next table.
    QTest::newRow("negative integer") << "-2147483648";
    QTest::newRow("empty string") << "\"\"";
    QTest::newRow("string beyond ASCII") << "\"Grüße, €\"";
    QTest::newRow("empty list") << "[]";
    QTest::newRow("nested lists") << "[1,[\"a\",[2,[]]],\"\"]";
    // The four UTF-8 bytes are the one character U+1F600, which a QString holds as two units. It
    // has to come back as the same four bytes, neither split nor written as escapes.
    QTest::newRow("surrogate pair") << "\"\xf0\x9f\x98\x80\"";
}

// Takes a text to a runtime value and back to JSON, then compares twice: as a value with what Qt's
// parser makes of the text, and as written bytes with the text itself.
void tst_HostScript::shouldCarryValuesBothWays()
{
    QFETCH(QString, text);
    QVariant value;
    QString error;
    // The word "param" is the root of the path in a refusal; it plays no part in a conversion that
    // succeeds.
    QVERIFY2(JsonValues::toValue(read(text.toUtf8().constData()), QStringLiteral("param"), &value,
                                 &error),
             qPrintable(error));
    QCOMPARE(JsonValues::toJson(value), json(text.toUtf8().constData()));
    // The comparison of values above would not notice added spaces or needless escapes; this one
    // does.
    QCOMPARE(QString::fromUtf8(JsonValues::write(JsonValues::toJson(value))), text);
}

// A message starts with the path to the offending value: the root name, then one index from 0 for
// each list on the way down.
void tst_HostScript::shouldNameWhereAValueHasNoRuntimeKind_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    const QString noKind = QStringLiteral(
            " has no value in the script language (integers, strings and lists only)");
    QTest::newRow("fraction in a list") << "[1, 2.5]"
                                        << "param[1]: 2.5 is not an integer";
    // The path follows the nesting: element 1 of the outer list, element 1 of that, then element 0
    // of the innermost list, which makes param[1][1][0].
    QTest::newRow("true deep inside")
            << "[0, [1, [true]]]" << QStringLiteral("param[1][1][0]: true") + noKind;
    // A value that is not inside a list is named by the root alone, without an index.
    QTest::newRow("false") << "false" << QStringLiteral("param: false") + noKind;
    QTest::newRow("null") << "[null]" << QStringLiteral("param[0]: null") + noKind;
    QTest::newRow("object") << "[[], {\"a\": 1}]" << QStringLiteral("param[1]: an object") + noKind;
    // 2147483648 is 2^31, one more than the highest 32-bit integer, so this is the nearest refusal
    // above the range.
    QTest::newRow("beyond int") << "[2147483648]"
                                << "param[0]: 2147483648 is out of the integer range";
    // Numbers are quoted as written, past what a double holds exactly too.
    QTest::newRow("beyond 2^53") << "[23333333333333333]"
                                 << "param[0]: 23333333333333333 is out of the integer range";
    QTest::newRow("beyond 2^64")
            << "[-123456789012345678901234567890]"
            << "param[0]: -123456789012345678901234567890 is out of the integer range";
    // As a double this would be infinity, and the message could no longer quote what the file
    // says.
    QTest::newRow("huge exponent") << "[1e400]"
                                   << "param[0]: 1e400 is out of the integer range";
    QTest::newRow("trailing zeros") << "[2.50]"
                                    << "param[0]: 2.50 is not an integer";
    // Doubles next to 1 lie about 2.2e-16 apart, so this text would round to exactly 1 and pass as
    // whole. The decision has to come from the digits.
    QTest::newRow("fraction a double rounds away")
            << "[1.0000000000000001]"
            << "param[0]: 1.0000000000000001 is not an integer";
    // Too small for a double, where it would become 0 and count as an integer.
    QTest::newRow("tiny") << "[1e-400]"
                          << "param[0]: 1e-400 is not an integer";
}

// Checks the refusal and its full message. What the value holds after a refusal is left open.
void tst_HostScript::shouldNameWhereAValueHasNoRuntimeKind()
{
    QFETCH(QString, text);
    QFETCH(QString, message);
    QVariant value;
    QString error;
    QVERIFY(!JsonValues::toValue(read(text.toUtf8().constData()), QStringLiteral("param"), &value,
                                 &error));
    QCOMPARE(error, message);
}

// Whether a number is whole depends on its value and not on its spelling. A row that is not whole
// carries 0 in the last column.
void tst_HostScript::shouldReadWholeNumbersHoweverWritten_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("kind"); // a JsonReader::Number
    QTest::addColumn<qint64>("value");
    const int whole = int(JsonReader::Number::Whole);
    const int fraction = int(JsonReader::Number::Fraction);
    const int tooLarge = int(JsonReader::Number::TooLarge);
    QTest::newRow("plain") << "42" << whole << qint64(42);
    QTest::newRow("point zero") << "1.0" << whole << qint64(1);
    QTest::newRow("exponent") << "1e2" << whole << qint64(100);
    QTest::newRow("exponent with sign") << "25E+1" << whole << qint64(250);
    // Two of the digits move behind the point and both are zeros: 1200e-2 is 12. The last row is
    // its counterpart, 1201e-2 or 12.01, a fraction.
    QTest::newRow("negative exponent, whole") << "1200e-2" << whole << qint64(12);
    QTest::newRow("negative zero") << "-0" << whole << qint64(0);
    // The exponent itself does not fit 64 bits. Since the digits are all zero the result is 0
    // whatever the exponent, so its size must not lead to a refusal.
    QTest::newRow("zero with any exponent") << "0.000e99999999999999999999" << whole << qint64(0);
    QTest::newRow("largest") << "9223372036854775807" << whole
                             << std::numeric_limits<qint64>::max();
    // The negative range reaches one further than the positive one: the digits alone,
    // 9223372036854775808, are already too large for a qint64, so they cannot be read as a
    // positive qint64 and negated afterwards.
    QTest::newRow("smallest") << "-9223372036854775808" << whole
                              << std::numeric_limits<qint64>::min();
    QTest::newRow("past the largest") << "9223372036854775808" << tooLarge << qint64(0);
    QTest::newRow("past the smallest") << "-9223372036854775809" << tooLarge << qint64(0);
    // 10^19 would still fit an unsigned 64-bit integer, but not the signed one the result is
    // stored in.
    QTest::newRow("twenty digits") << "1e19" << tooLarge << qint64(0);
    QTest::newRow("half") << "0.5" << fraction << qint64(0);
    QTest::newRow("negative exponent, not whole") << "1201e-2" << fraction << qint64(0);
}

void tst_HostScript::shouldReadWholeNumbersHoweverWritten()
{
    QFETCH(QString, text);
    QFETCH(int, kind);
    QFETCH(qint64, value);
    const QCborValue number = read(text.toUtf8().constData());
    QVERIFY(JsonReader::isNumber(number));
    // The number keeps its spelling, for example 25E+1 and not 250, which lets the messages quote
    // a file as written.
    QCOMPARE(JsonReader::numberText(number), text);
    // The rows without a whole number expect 0 as well, so a refused number must not leave digits
    // read so far in the result.
    qint64 got = 0;
    QCOMPARE(int(JsonReader::wholeNumber(number, &got)), kind);
    QCOMPARE(got, value);
    // The same characters as a JSON string are not a number: nothing is converted on the strength
    // of looking like one.
    QCOMPARE(int(JsonReader::wholeNumber(QCborValue(text), &got)),
             int(JsonReader::Number::NotANumber));
}

// Lines and columns count from 1. A column points at the byte or escape where reading stopped, not
// at the start of the value around it, except where a row says otherwise below.
void tst_HostScript::shouldGiveLineAndColumnOfASyntaxError_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("message");
    const QString lone =
            QStringLiteral(": a text of the script language is UTF-8, which cannot hold it");
    QTest::newRow("two commas") << QByteArray("[1,\n  2,,\n]")
                                << "line 2, column 5: unexpected ','";
    QTest::newRow("lone high surrogate")
            << QByteArray("[\"a\\ud800b\"]")
            << QStringLiteral("line 1, column 4: a lone surrogate \\ud800") + lone;
    QTest::newRow("lone low surrogate")
            << QByteArray("{\"steps\":\n [\"\\uDC00\"]}")
            << QStringLiteral("line 2, column 4: a lone surrogate \\udc00") + lone;
    // An escape does follow the high surrogate, but for the letter A, so no pair comes about and
    // the position is that of the first half.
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
    // These three bytes follow the UTF-8 pattern, but would stand for U+D800, half of a surrogate
    // pair, which UTF-8 does not allow.
    QTest::newRow("surrogate in UTF-8")
            << QByteArray("[\"\xed\xa0\x80\"]") << "line 1, column 3: a string that is not UTF-8";
    // Two bytes for the slash, which fits in one. UTF-8 allows just the shortest form, so the
    // longer one is refused and not taken as a slash.
    QTest::newRow("overlong UTF-8")
            << QByteArray("[\"\xc0\xaf\"]") << "line 1, column 3: a string that is not UTF-8";
    QTest::newRow("control character")
            << QByteArray("[\"a\tb\"]")
            << "line 1, column 4: a control character in a string (write it as an escape)";
    QTest::newRow("unknown escape")
            << QByteArray("[\"\\x41\"]") << "line 1, column 3: an unknown escape \\x";
    QTest::newRow("short unicode escape")
            << QByteArray("[\"\\u41\"]") << "line 1, column 3: \\u takes four hex digits";
    // The text has five bytes, so column 6 is the place just past its end, where the closing quote
    // is missed.
    QTest::newRow("unclosed string")
            << QByteArray("[\"abc") << "line 1, column 6: a string without its closing quote";
    // The 0 is a complete number by itself, since JSON has no leading zeros. The reader therefore
    // expects the list to go on and stops at the 1.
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
    // A misspelt literal is reported at its first letter, column 2, and not where its spelling
    // goes wrong.
    QTest::newRow("misspelt literal") << QByteArray("[tru]") << "line 1, column 2: unexpected 't'";
    // The length is given because a QByteArray made from the bare literal would end at the NUL
    // byte, and the row would test an unclosed list.
    QTest::newRow("NUL byte") << QByteArray("[1,\0]", 5)
                              << "line 1, column 4: unexpected byte 0x00";
    // Numbers take far more memory than their text: past the allowance of a
    // small document the reader stops before it holds them.
    QByteArray zeros = "[0";
    // Makes a text of about 400 KB. Sixteen times that is some 6.4 MB, far below 64 MiB, so the
    // lower bound of the allowance is the one that applies.
    for (int i = 0; i < 200000; ++i)
        zeros += ",0";
    // The zeros stand in the even columns, so column 349526 is the 174,763rd of them. 64 MiB
    // shared among that many values is about 384 bytes for each; a change to what the reader
    // counts per value moves this column.
    QTest::newRow("values that need more memory than the budget")
            << zeros + ']'
            << "line 1, column 349526: the values up to here need more than the 64 MiB the host "
               "gives a file of this size (16 times its size, at least 64 MiB)";
    // The last bracket is the first one too many, so the column equals the number of brackets. The
    // text and column follow maxDepth, but the 1024 in the message is written out and has to be
    // changed together with it.
    QTest::newRow("too deep") << QByteArray(JsonReader::maxDepth + 1, '[')
                              << QStringLiteral("line 1, column %1: nested deeper than 1024 levels")
                                         .arg(JsonReader::maxDepth + 1);
}

void tst_HostScript::shouldGiveLineAndColumnOfASyntaxError()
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
    // Runs after each refused text, with the same variables, so a depth or error carried over from
    // the failed parse would show here. The limit itself is allowed; one more level is the "too
    // deep" row.
    QVERIFY2(JsonReader::parse(deep, &value, &error), qPrintable(error));
}

// A name written twice keeps its first place and takes its last value.
void tst_HostScript::shouldKeepMembersInOrderAndTheLastValueOfANameWrittenTwice_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("members"); // name=value, value as describe() gives it
    QTest::newRow("empty") << QByteArray("{}") << QStringList();
    QTest::newRow("in the order written")
            << QByteArray("{\"b\": 1, \"a\": 2, \"c\": 3}") << QStringList{ "b=1", "a=2", "c=3" };
    // b comes first with 1 and is written again after a. The result is b=3 before a=2: the value
    // is replaced where it stands, not appended.
    QTest::newRow("written twice")
            << QByteArray("{\"b\": 1, \"a\": 2, \"b\": 3}") << QStringList{ "b=3", "a=2" };
    // The replacement may change the kind as well: x goes from a number over a list to an object,
    // and stays ahead of y.
    QTest::newRow("written three times, another kind last")
            << QByteArray("{\"x\": 1, \"x\": [], \"y\": 0, \"x\": {}}")
            << QStringList{ "x=an object", "y=0" };
    QTest::newRow("the same name escaped")
            << QByteArray("{\"a\u00e9\": 1, \"a\xc3\xa9\": 2}") << QStringList{ "a\u00e9=2" };
    // Names of three and four bytes in UTF-8, and the empty name, which is an ordinary member too
    // and shows as "=3".
    QTest::newRow("names of other letters")
            << QByteArray("{\"\xe4\xb8\xad\": 1, \"\xf0\x9f\x98\x80\": 2, \"\": 3}")
            << QStringList{ QStringLiteral("\u4e2d=1"), QStringLiteral("\U0001f600=2"), "=3" };
}

// The members as read, and each of their values once more from within the
// object, so that a value in the wrong place shows.
void tst_HostScript::shouldKeepMembersInOrderAndTheLastValueOfANameWrittenTwice()
{
    QFETCH(QByteArray, text);
    QFETCH(QStringList, members);
    QCborValue value;
    QString error;
    // The object is put inside a list, so it is also read as an element and not as the document
    // itself.
    QVERIFY2(JsonReader::parse("[" + text + "]", &value, &error), qPrintable(error));
    const QCborMap object = value.toArray().at(0).toMap();
    // For anything but an object toMap() gives an empty map, which the "empty" row would take for
    // a success without this check.
    QVERIFY(value.toArray().at(0).isMap());
    QStringList got;
    for (auto it = object.begin(); it != object.end(); ++it) {
        got << it.key().toString() + QLatin1Char('=') + JsonValues::describe(it.value());
        // The iterator gives the values by place, value() finds them by name. Both have to agree,
        // or a value has ended up beside the wrong name.
        QCOMPARE(JsonValues::describe(object.value(it.key().toString())),
                 JsonValues::describe(it.value()));
    }
    QCOMPARE(got, members);
}

// Large inputs aimed at two places where the work can grow with the square of the size: finding a
// name written before among many members, and handling a long run of digits.
void tst_HostScript::shouldReadManyMembersAndDigitsAsFastAsPlainNames_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("error"); // what converting it to a runtime value says
    QByteArray members = "[{";
    for (int i = 0; i < 160000; ++i)
        members += "\"member" + QByteArray::number(i) + "\":\"x\",";
    // Closes the list of members without a trailing comma, which JSON does not allow.
    members += "\"last\":\"x\"}]";
    // The text parses, and the conversion then refuses the object. The expected error is therefore
    // that of the conversion and not a syntax error.
    QTest::newRow("160,000 members")
            << members
            << "list[0]: an object has no value in the script language (integers, strings and "
               "lists only)";
    const QByteArray zeros(1000000, '0');
    QTest::newRow("a million digits after the point")
            << "[0." + zeros + "1]"
            << "list[0]: 0." + QString::fromLatin1(zeros) + "1 is not an integer";
    // The exponent moves the point four places: 0.0001 becomes 1, followed by nothing but zeros,
    // so the value is the whole number -1 and no error is expected.
    QTest::newRow("a million digits, whole") << "[-0.0001" + zeros + "e4]" << QString();
}

// A reader that takes time growing with the square of the members or digits
// takes hundreds of times longer here than for plain names of the same size;
// one that grows linearly a few times at most. The best of a few rounds of
// each, side by side, so that a loaded machine slows both alike.
void tst_HostScript::shouldReadManyMembersAndDigitsAsFastAsPlainNames()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, error);
    QByteArray names = "[";
    // Stops within 16 bytes of the wanted size. An entry takes 7 bytes plus its digits, at most 13
    // with the six digits reached here, so at least 4 bytes remain for the last name and the
    // closing bracket.
    for (int i = 0; names.size() < text.size() - 16; ++i)
        names += "\"name" + QByteArray::number(i) + "\",";
    // Fills up to the exact size: the 3 taken off are the opening quote, the closing quote and the
    // bracket. With 10 bytes left, the name gets 7 letters.
    names += QByteArray(text.size() - names.size() - 3, 'n').prepend('"') + "\"]";
    QCOMPARE(names.size(), text.size());
    // Reads as the host reads a list; *message says what converting it said.
    auto read = [](const QByteArray &bytes, bool *parsed, QString *message) {
        // The time covers parsing and conversion together. Releasing the values is not in it, as
        // they are destroyed after the elapsed time has been taken.
        QElapsedTimer timer;
        timer.start();
        QCborValue json;
        QVariant value;
        *parsed = JsonReader::parse(bytes, &json, message);
        if (*parsed) {
            message->clear();
            // The returned success is not used: the message tells the outcome, empty when the
            // conversion worked, which is why it is cleared first.
            JsonValues::toValue(json, QStringLiteral("list"), &value, message);
        }
        return timer.nsecsElapsed();
    };
    qint64 best = std::numeric_limits<qint64>::max();
    qint64 bestPlain = best;
    for (int round = 0; round < 3; ++round) {
        bool parsed = false;
        QString message;
        // The smallest time is the one least disturbed by other work on the machine. Both minima
        // start at the highest qint64, so the first round always replaces them.
        best = std::min(best, read(text, &parsed, &message));
        QVERIFY2(parsed, qPrintable(message));
        QCOMPARE(message, error);
        bestPlain = std::min(bestPlain, read(names, &parsed, &message));
        QVERIFY2(parsed && message.isEmpty(), qPrintable(message));
    }
    qInfo("%lld bytes: %.1f ms, plain names of the same size %.1f ms", qint64(text.size()),
          best / 1e6, bestPlain / 1e6);
    // A factor and not a time limit, so the speed of the machine cancels out. With 10 ms for the
    // plain names, 60 ms passes and 200 ms fails.
    QVERIFY2(best < 20 * bestPlain,
             qPrintable(QStringLiteral("%1 times as long as plain names")
                                .arg(double(best) / double(bestPlain), 0, 'f', 1)));
}

// The fields are a list of pairs because a QJsonObject sorts its names: it would put args before
// event and lose the order given here.
void tst_HostScript::shouldWriteCompactJsonInTheGivenOrder()
{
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

// Has one step for each action in the list below, and command twice, with and without a parameter.
// A new action needs an entry in the text and in the list, at the same place.
void tst_HostScript::shouldReadEveryKindOfStep()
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
    const QList<A> actions = { A::Command, A::Command, A::Click,      A::Button, A::Type,
                               A::Choose,  A::Check,   A::Key,        A::Close,  A::Answer,
                               A::Wait,    A::Dump,    A::Screenshot, A::Submit };
    // Has to come before the loop: it leaves the test when the counts differ, so that at(i) stays
    // within the steps.
    QCOMPARE(scenario.steps.size(), actions.size());
    for (qsizetype i = 0; i < actions.size(); ++i) {
        QCOMPARE(scenario.steps.at(i).action, actions.at(i));
        // Steps are numbered from 1, as the messages name them, although the list is indexed from
        // 0.
        QCOMPARE(scenario.steps.at(i).number, int(i) + 1);
    }
    const QList<ScenarioStep> &s = scenario.steps;
    // Whether there is a parameter is asked before it is read; dereferencing one that is missing
    // is not allowed.
    QVERIFY(s[0].param);
    QCOMPARE(JsonValues::toJson(*s[0].param), json("[3, [\"a\"]]"));
    // A command without "param" has no parameter at all, which differs from one whose parameter is
    // an empty list or string.
    QVERIFY(!s[1].param);
    QCOMPARE(s[2].target, QStringLiteral("startButtonPvm"));
    QCOMPARE(s[3].dialogButton, QDialogButtonBox::Apply);
    // "button" and "answer" fill different fields, because QDialogButtonBox and QMessageBox each
    // have an enumeration of their own.
    QCOMPARE(s[9].boxButton, QMessageBox::No);
    // An empty text is a proper value for "type". A missing one is an error, as the table of
    // malformed scenarios shows.
    QCOMPARE(s[4].text, QString());
    QCOMPARE(s[5].text, QStringLiteral("gpu"));
    QCOMPARE(s[6].checked, false);
    QCOMPARE(s[7].key, QKeyCombination(Qt::Key_Escape));
    QCOMPARE(s[10].ms, 45500);
    QCOMPARE(s[12].target, QStringLiteral("shots/a.png"));
}

// Answers are kept by host function, as a list in the order written, whether the scenario gives a
// single object or an array.
void tst_HostScript::shouldReadAnswersAloneAndInOrder()
{
    Scenario scenario;
    QString error;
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
    // The single object has become a list of one, so whoever uses the answers has just one form to
    // handle.
    QCOMPARE(start.size(), 1);
    QVERIFY(start[0].during);
    QVERIFY(start[0].param);
    QCOMPARE(JsonValues::toJson(*start[0].param), QJsonValue(1));
    const QList<ScenarioAnswer> hosts =
            scenario.answers.value(QStringLiteral("ZedazoDeSetup_requestHostData"));
    QCOMPARE(hosts.size(), 2);
    // "after": 0 is a delay of no milliseconds and not the same as "during"; the two must stay
    // apart.
    QVERIFY(!hosts[0].during);
    QCOMPARE(hosts[0].afterMs, 0);
    QVERIFY(!hosts[1].param);
    QCOMPARE(hosts[1].afterMs, 1500);
}

// Covers the refusals of the scenario reader, with the place first: a step by its number from 1,
// an answer by its host function. Faults of the whole document have no such prefix.
void tst_HostScript::shouldNameTheStepOfAMalformedScenario_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message"); // the start of the message
    QTest::newRow("not an object") << "[]"
                                   << "a scenario is an object";
    QTest::newRow("no steps") << R"({"answers": {}})"
                              << "\"steps\" must be an array";
    QTest::newRow("unknown top member") << R"({"step": []})"
                                        << "unknown member \"step\"";
    QTest::newRow("syntax") << "{\"steps\": [\n{\"wait\": }]}"
                            << "line 2, column 10: ";
    QTest::newRow("step not an object") << R"({"steps": [{"wait": 1}, "click"]})"
                                        << "step 2: a step is an object";
    QTest::newRow("no action") << R"({"steps": [{"wait": 1}, {"press": "x"}]})"
                               << "step 2: no action (one of \"command\"";
    QTest::newRow("two actions") << R"({"steps": [{"click": "a", "dump": "a"}]})"
                                 << "step 1: two actions, \"click\" and \"dump\"";
    // Members are checked against the action they stand beside: "text" is fine with "type" or
    // "choose", but not with "click".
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
    // Qt reads a comma in a key text as a sequence of key presses, while a step takes one key.
    QTest::newRow("unknown key") << R"({"steps": [{"key": "Escape, Escape"}]})"
                                 << "step 1: \"Escape, Escape\" is not a key";
    // The message of the value conversion is kept and gets the step in front, so the path param[1]
    // still leads to the value.
    QTest::newRow("param of no kind") << R"({"steps": [{"command": "c", "param": [1, true]}]})"
                                      << "step 1: param[1]: true has no value";
    QTest::newRow("submit with a value") << R"({"steps": [{"submit": "now"}]})"
                                         << "step 1: \"submit\" takes true";
    QTest::newRow("answers not an object") << R"({"answers": [], "steps": []})"
                                           << "\"answers\" must be an object";
    QTest::newRow("unknown host function")
            << R"({"answers": {"startConsole": {"command": "c", "after": 0}}, "steps": []})"
            << "answer for \"startConsole\": no such host function";
    QTest::newRow("answer without after")
            << R"({"answers": {"PvmBridge_haltCluster": {"command": "c"}}, "steps": []})"
            << "answer for \"PvmBridge_haltCluster\": \"after\" must be";
    QTest::newRow("answer after later")
            << R"({"answers": {"PvmBridge_haltCluster": {"command": "c", "after": "later"}}, "steps": []})"
            << "answer for \"PvmBridge_haltCluster\": \"after\" must be";
    // Answers in an array are named by their index from 0, here [1] for the second. A single
    // object, as in the rows above, has no index.
    QTest::newRow("answer without command")
            << R"({"answers": {"PvmBridge_haltCluster": [{"command": "c", "after": 0}, {"after": 0}]}, "steps": []})"
            << "answer for \"PvmBridge_haltCluster\"[1]: \"command\" must name a command";
    // An empty array is refused, so a host function that is listed has at least one answer.
    QTest::newRow("empty answer list")
            << R"({"answers": {"PvmBridge_haltCluster": []}, "steps": []})"
            << "answer for \"PvmBridge_haltCluster\": an empty array";
    QTest::newRow("answer param of no kind")
            << R"({"answers": {"PvmBridge_haltCluster": {"command": "c", "after": 0, "param": {}}}, "steps": []})"
            << "answer for \"PvmBridge_haltCluster\".param: an object has no value";
}

void tst_HostScript::shouldNameTheStepOfAMalformedScenario()
{
    QFETCH(QString, text);
    QFETCH(QString, message);
    Scenario scenario;
    QString error;
    QVERIFY(!scenario.parse(text.toUtf8(), &error));
    // Compares just the start, so a row can leave out the tail of a message, such as the full list
    // of actions.
    QVERIFY2(error.startsWith(message), qPrintable(error));
}

// Parsing knows nothing of the plug-in's commands. They are checked in a second step, through a
// function that says whether a name is known.
void tst_HostScript::shouldNameTheStepThatCallsAnUnknownCommand()
{
    Scenario scenario;
    QString error;
    const QByteArray text =
            R"({"answers": {"PvmBridge_haltCluster": [{"command": "known", "after": 0},
                                                                    {"command": "unknown", "after": 0}]},
                                "steps": [{"command": "known"}, {"wait": 1}, {"command": "missing"}]})";
    // Succeeds although two of the commands do not exist: unknown names are not a matter of the
    // scenario's form.
    QVERIFY(scenario.parse(text, &error));
    // Makes such a function out of a list of names, so that each check below can leave out a
    // different command.
    auto knows = [](const QStringList &names) {
        return [names](const QString &name) { return names.contains(name); };
    };
    // The wait counts as a step too, so "missing" is in step 3 although it is the second command
    // among the steps.
    QCOMPARE(scenario.unknownCommand(knows({ QStringLiteral("known"), QStringLiteral("unknown") })),
             QStringLiteral("step 3: the plug-in has no command \"missing\""));
    // The steps are now fine and the fault is in an answer, given by its index from 0: "unknown"
    // is the second in its array, hence [1].
    QCOMPARE(scenario.unknownCommand(knows({ QStringLiteral("known"), QStringLiteral("missing") })),
             QStringLiteral("answer for \"PvmBridge_haltCluster\"[1]: the plug-in has no command "
                            "\"unknown\""));
    // An empty string means that the plug-in has the commands of both the steps and the answers.
    QCOMPARE(scenario.unknownCommand(knows({ QStringLiteral("known"), QStringLiteral("missing"),
                                             QStringLiteral("unknown") })),
             QString());
}

// The examples are looked up when the test runs, so a new JSON file in that folder becomes a row
// by itself. The folder is the one in the source tree, fixed when the test is built.
void tst_HostScript::shouldReadTheShippedExamplesAndDemo_data()
{
    QTest::addColumn<QString>("path");
    QDir examples(QStringLiteral(QELSIM_SOURCE_DIR "/examples"));
    for (const QString &name : examples.entryList({ QStringLiteral("*.json") }, QDir::Files))
        QTest::newRow(qPrintable(name)) << examples.filePath(name);
    QTest::newRow("built-in cluster")
            << QStringLiteral(QELSIM_SOURCE_DIR "/standin/host/app/demo/cluster.json");
}

// Tells the two kinds of shipped file apart by their outermost value: an array is a settings list,
// anything else has to parse as a scenario.
void tst_HostScript::shouldReadTheShippedExamplesAndDemo()
{
    QFETCH(QString, path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QCborValue value;
    QString error;
    QVERIFY2(JsonReader::parse(bytes, &value, &error), qPrintable(error));
    if (value.isArray()) {
        // A settings list: five elements, the last four lists.
        QVariant list;
        QVERIFY2(JsonValues::toValue(value, QStringLiteral("list"), &list, &error),
                 qPrintable(error));
        const QCborArray array = value.toArray();
        // The counts below are the shape a shipped settings list must have. The first element is
        // not looked at further, beyond having a value in the runtime.
        QCOMPARE(array.size(), 5);
        QCOMPARE(array[1].toArray().size(), 1);
        QCOMPARE(array[2].toArray().size(), 4);
        QCOMPARE(array[3].toArray().size(), 12);
        QCOMPARE(array[4].toArray().size(), 8);
        // A settings list is not a scenario, and the reader below would refuse it for not being an
        // object.
        return;
    }
    Scenario scenario;
    QVERIFY2(scenario.parse(bytes, &error), qPrintable(error));
    // The reader itself accepts a scenario without a description, as the texts in the tests above
    // have none. For the shipped files it is required.
    QVERIFY(!scenario.description.isEmpty());
}

// The message of a file that cannot be opened is the platform's own reason
// ("No such file or directory" on Linux), as QFile gives it.
const char ownReason[] = "(the reason QFile gives)";

// The kind is either a word the test knows how to set up or, for the devices, the path itself.
void tst_HostScript::shouldReadOnlyRegularFilesUpToTheLimit_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message"); // empty when the file is read
    QTest::newRow("regular") << "regular"
                             << "";
    QTest::newRow("resource") << "resource"
                              << "";
    QTest::newRow("just within the limit") << "at limit"
                                           << "";
    QTest::newRow("one byte beyond the limit") << "beyond limit"
                                               << "larger than 256 MiB, the most the host reads";
#if defined(_WIN32)
    // Windows' devices are names of their own, which the file API refuses.
    QTest::newRow("device") << "NUL" << ownReason;
#else
    // Reading this device never comes to an end, so the refusal cannot wait until the limit has
    // been reached.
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

void tst_HostScript::shouldReadOnlyRegularFilesUpToTheLimit()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString path = dir.filePath(QStringLiteral("input"));
    // The length of "[1,2]", the content of the regular file. The branches below replace it where
    // the file is of another size.
    qint64 size = 5;
    // The ending "limit" takes in both "at limit" and "beyond limit", which start as the same
    // small file and are then enlarged.
    if (kind == QLatin1String("regular") || kind.endsWith(QLatin1String("limit"))) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write("[1,2]"), qint64(5));
        // Holes read as zero bytes and take no room on the disk.
        if (kind != QLatin1String("regular")) {
            // The limit is inclusive: maxBytes is still read, maxBytes + 1 is refused.
            size = InputFile::maxBytes + (kind == QLatin1String("beyond limit") ? 1 : 0);
            QVERIFY(file.resize(size));
        }
    } else if (kind == QLatin1String("resource")) {
        // A resource is compiled into the program and not a file on disk, yet it has to be read
        // like a regular file. Its size is asked for, so the file can change without touching the
        // test.
        path = QStringLiteral(":/demo/cluster.json");
        size = QFileInfo(path).size();
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("input")));
#if !defined(_WIN32)
    } else if (kind == QLatin1String("pipe")) {
        // Nothing writes to this pipe, and a plain open for reading would wait for a writer. A
        // reader that does not tell the kind beforehand would hang here instead of failing.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
#endif
    } else if (kind != QLatin1String("missing")) {
        // What is left are the device names, which are used as the path. For "missing" the path
        // stays as it is and nothing is created there.
        path = kind;
    }
    if (message == QLatin1String(ownReason)) {
        QFile file(path);
        // Opens the same path with QFile to learn the platform's wording, and makes sure first
        // that the path really cannot be opened.
        QVERIFY(!file.open(QIODevice::ReadOnly));
        message = file.errorString();
        QVERIFY(!message.isEmpty());
    }
    QByteArray bytes;
    QString error;
    const bool read = InputFile::read(path, &bytes, &error);
    QCOMPARE(error, message);
    QCOMPARE(read, message.isEmpty());
    // A refused file leaves no bytes behind, not even those up to the limit.
    QCOMPARE(bytes.size(), read ? size : 0);
}

// Sends one event of each kind through a transcript and compares the written lines whole, which
// fixes the order of the members as well.
void tst_HostScript::shouldWriteEachEventOnItsOwnLine()
{
    CapturedOutput output;
    Transcript transcript(output.file());
    const QVariantList list = { 2, QStringLiteral("node01"), QVariantList() };
    transcript.loaded(100);
    transcript.registry(QStringLiteral("language"), "RYX");
    transcript.call(QStringLiteral("ZedazoDeSetup_startConsole"), { QString(), QString() });
    // The explicit QVariant makes the list one single argument, so it appears as a list within
    // args: [[2,"node01",[]]].
    transcript.call(QStringLiteral("zedazoDeSetup_save_from_dialog_cb"), { QVariant(list) });
    // An invalid QVariant, for a command that returned nothing, is written as null and not left
    // out.
    transcript.returned(QStringLiteral("zedazo_deSetup_call_dialog"), QVariant());
    transcript.returned(QStringLiteral("zedazo_deAdvancedSetup_call_dialog"), 1);
    // The line breaks in the text are escaped, so an event with a text of several lines still
    // takes one line.
    transcript.box(QStringLiteral("ZedAzo"),
                   QStringLiteral("Pvm Execution.\nWait for setup of cluster timed out.\n"),
                   { QStringLiteral("OK") });
    transcript.widget({ { QStringLiteral("name"), QStringLiteral("x") },
                        { QStringLiteral("visible"), true } });
    transcript.error(3, QStringLiteral("\"x\" is disabled"));
    transcript.close();
    // Written after close(), so it must leave no trace: the expected lines end with the error
    // event.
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

// Just debug messages of the default category become trace events, and just while the transcript
// exists.
void tst_HostScript::shouldTurnDefaultDebugLinesIntoTraceEvents()
{
    // Declared outside the inner block, so the captured file outlives the transcript that writes
    // to it.
    CapturedOutput output;
    {
        Transcript transcript(output.file());
        transcript.captureTrace();
        // The line break at the end belongs to the message and is kept as an escape in the event.
        qDebug("qelsimsetup loaddialog\n");
        qDebug("Help not implemented");
        // A debug message as well, but of a category of its own, which keeps it out of the
        // transcript.
        qCDebug(otherCategory, "not a trace");
        qInfo("not a trace either");
        // Has to come before the warning. Qt Test fails the test if an announced message does not
        // arrive, so this also shows that the warning is passed on and not swallowed while the
        // trace is captured.
        QTest::ignoreMessage(QtWarningMsg, "nor a warning");
        qWarning("nor a warning");
    }
    // The end of the block has destroyed the transcript, and with it the capture: this line must
    // neither reach the output nor touch the object that is gone.
    qDebug("after the transcript is gone");
    const QStringList expected = {
        R"({"event":"trace","text":"qelsimsetup loaddialog\n"})",
        R"({"event":"trace","text":"Help not implemented"})",
    };
    QCOMPARE(output.lines(), expected);
}

// Supplies main() with the application object and runs the slots. The include after it brings in
// the code moc generates for a Q_OBJECT class defined in a source file, and has to follow the
// class.
QTEST_MAIN(tst_HostScript)
#include "tst_host_script.moc"
