// SPDX-License-Identifier: BSD-3-Clause
// The stand-in runtime's own contract: values and their references, call
// frames, command tables, host functions, and reads that must fail safely.

#include "capturedstderr.h"
#include "ryx.h"
#include "ryxhost.h"

#include <QtTest>

#include <cstring>
#include <string>

namespace {

// A value that is not a string leaves the text empty, so an empty result does not prove an empty
// string. Where that matters the tests check kindOf() as well.
std::string bytesOf(const RYXValue &value)
{
    std::string bytes;
    ryxhost::toBytes(value, &bytes);
    return bytes;
}

// What the commands of the test table saw of their parameters.
struct Seen
{
    // The -1 defaults mark a read that failed, because the reads leave their output alone in that
    // case. For the text, empty means either a failed read or an empty string.
    int peek = -1;
    int integer = -1;
    std::string text;
    int listLength = -1;
};
// Command handlers take no arguments and return only a raw handle, so they leave what they saw
// here. init() does not clear these, so a test must call the command before it looks at them.
Seen outerSeen, innerSeen, afterNestedSeen;

// Tries parameter 0 as every kind in turn. At most one of the typed reads can succeed, and the
// others keep their defaults, so one function serves commands called with an integer, a string, a
// list or nothing.
Seen readParameters()
{
    Seen seen;
    seen.peek = ryxrun_peek_parm(0);
    ryxrun_get_int_parm(0, &seen.integer);
    RyxRawValue raw = 0;
    // A successful typed read hands over a handle that the caller has to free. The text is copied
    // into the std::string first, so nothing depends on the value after it is freed.
    if (ryxrun_get_typed_parm(0, RyxvalString, &raw)) {
        seen.text = ryxval_value_data(raw);
        ryxval_free_value(raw);
    }
    ListRYXValue list;
    if (ryxrun_get_list_parm(0, &list))
        seen.listLength = list.get_length();
    return seen;
}

// Reads its parameters before and after a nested call, so a test can see whether the inner call
// disturbed the outer frame. The result is ten times the integer read, 4 giving 40, which ties the
// returned value to this handler.
RyxRawValue outerCommand()
{
    outerSeen = readParameters();
    CallRYX("nest").add_arg("inner text").execute();
    afterNestedSeen = readParameters();
    return ryxval_create_raw_integer(outerSeen.integer * 10);
}

RyxRawValue innerCommand()
{
    innerSeen = readParameters();
    return 0;
}

// Calls a host function that the test binds to something that calls this command again. Neither
// side has a stop of its own; the runtime's depth limit ends the chain.
RyxRawValue recursiveCommand()
{
    CallRYX("again").execute();
    return ryxval_create_raw_integer(1);
}

// The order counts: shouldRegisterTablesOnceAndKeepTheirOrder() expects the names exactly as they
// stand here.
const RyxCommandEntry testEntries[] = {
    { "outer", 0, outerCommand, { 0, 0, 0, 0 } },
    { "inner", 0, innerCommand, { 0, 0, 0, 0 } },
    { "recursive", 0, recursiveCommand, { 0, 0, 0, 0 } },
};
// The last number is the count of testEntries and has to be changed together with the array.
const RyxCommandTable testTable = { "CmdOp", "RYX", testEntries, 3 };

} // namespace

class TestRyx : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void shouldBuildAndReadNestedValues();
    void shouldKeepCopiesApartWhenOneChanges();
    void shouldNeverLetAListContainItself();
    void shouldReleaseEveryReferenceExactlyOnce();
    void shouldTakeApartDeepNestingWithoutRecursion();

    void shouldWriteTextsIntoTheBufferTheyAreGiven_data();
    void shouldWriteTextsIntoTheBufferTheyAreGiven();
    void shouldKeepBytesExactlyAsAppended();
    void shouldRefuseBadHandlesAndReads();

    void shouldGiveEachNestedCallItsOwnParameters();
    void shouldFailParameterReadsOutsideAnyCall();
    void shouldFailParameterReadsOfTheWrongKindOrIndex();
    void shouldRegisterTablesOnceAndKeepTheirOrder();
    void shouldRefuseMalformedTables();
    void shouldAnswerUnknownNamesWithNothing();
    void shouldEndEndlessMutualRecursion();
    void shouldSayWhichCallItRefusesAndWhy();
};

// Qt Test calls this before every test function and every data row. Tests rely on it:
// shouldRefuseMalformedTables() expects no command names at all, although earlier tests registered
// testTable.
void TestRyx::init()
{
    ryxhost::reset();
}

void TestRyx::shouldBuildAndReadNestedValues()
{
    ListRYXValue inner;
    inner.add_int(7);
    inner.add_string("seven");
    ListRYXValue outer;
    outer.add_int(-3);
    outer.add_value(inner);
    outer.add_string("");

    QCOMPARE(outer.get_length(), 3);
    int number = 0;
    QVERIFY(outer.get_nth_int(0, &number));
    QCOMPARE(number, -3);
    ListRYXValue back;
    QVERIFY(outer.get_nth_list(1, &back));
    QCOMPARE(back.get_length(), 2);
    QVERIFY(back.get_nth_int(0, &number));
    QCOMPARE(number, 7);
    QCOMPARE(bytesOf(back.get_nth(1)), std::string("seven"));
    // The kind is checked next to the bytes because bytesOf() gives an empty text for a value that
    // is no string, too.
    QCOMPARE(ryxhost::kindOf(outer.get_nth(2)), ryxhost::Kind::String);
    QCOMPARE(bytesOf(outer.get_nth(2)), std::string());
    QCOMPARE(ryxhost::kindOf(RYXValue()), ryxhost::Kind::Null);
}

void TestRyx::shouldKeepCopiesApartWhenOneChanges()
{
    ListRYXValue original;
    original.add_int(1);
    // If the copy only shared the list, the next line would make both lengths 2. The original has
    // to stay at 1.
    ListRYXValue copy = original;
    copy.add_int(2);
    QCOMPARE(original.get_length(), 1);
    QCOMPARE(copy.get_length(), 2);

    // An element read out of a list is a copy too.
    ListRYXValue parent;
    parent.add_value(original);
    ListRYXValue element;
    QVERIFY(parent.get_nth_list(0, &element));
    element.add_string("x");
    // Read afresh from the parent: it still has one element, while the element changed above has
    // two.
    ListRYXValue again;
    QVERIFY(parent.get_nth_list(0, &again));
    QCOMPARE(again.get_length(), 1);
    QCOMPARE(element.get_length(), 2);
}

void TestRyx::shouldNeverLetAListContainItself()
{
    const int before = ryxhost::liveHandles();
    {
        ListRYXValue list;
        list.add_int(1);
        // Adding a list to itself stores it as it was before the call. The first time that is [1],
        // of length 1; the second time it is [1,[1]], of length 2. With the integer the list ends
        // at three elements.
        list.add_value(list);
        list.add_value(list);
        QCOMPARE(list.get_length(), 3);
        ListRYXValue first;
        QVERIFY(list.get_nth_list(1, &first));
        QCOMPARE(first.get_length(), 1);
        ListRYXValue second;
        QVERIFY(list.get_nth_list(2, &second));
        QCOMPARE(second.get_length(), 2);
    }
    // Compared after the block, when its values have been destroyed. A list that really held
    // itself would keep its own reference and the count would stay above the start.
    QCOMPARE(ryxhost::liveHandles(), before);
}

void TestRyx::shouldReleaseEveryReferenceExactlyOnce()
{
    const int before = ryxhost::liveHandles();
    {
        ListRYXValue list;
        list.add_string("a");
        RYXValue copy = list;
        // From here the handle is moved out, assigned back into the moved-from object and assigned
        // to itself. Each step has to leave the references balanced, or the count after the block
        // is off.
        RYXValue moved = std::move(copy);
        copy = moved;
        // Self-assignment goes wrong if the old reference is released before the new one is taken,
        // since both are the same value.
        copy = copy;
        const RyxRawValue raw = ryxval_create_raw_integer(5);
        // adopt() takes over the reference that came with the raw handle, so this block does not
        // free it by hand. The balanced count after the block confirms that.
        RYXValue adopted = ryxhost::adopt(raw);
        QCOMPARE(ryxhost::kindOf(adopted), ryxhost::Kind::Integer);
        // Shows that the counter moves at all; otherwise the comparison after the block would hold
        // for a counter that never changes.
        QVERIFY(ryxhost::liveHandles() > before);
    }
    QCOMPARE(ryxhost::liveHandles(), before);

    // A handle released by hand and then again, or released while a copy
    // lives, never takes the copy's reference with it.
    ListRYXValue keep;
    keep.add_int(9);
    RYXValue copy = keep;
    const RyxRawValue extra = ryxval_create_raw_integer(1);
    ryxval_free_value(extra);
    ryxval_free_value(extra);
    QCOMPARE(keep.get_length(), 1);
    QCOMPARE(ryxhost::kindOf(copy), ryxhost::Kind::List);
}

void TestRyx::shouldTakeApartDeepNestingWithoutRecursion()
{
    const int before = ryxhost::liveHandles();
    {
        ListRYXValue deepest;
        // Each pass wraps the list so far in a new one, 200000 levels in the end. Releasing that
        // with one function call per level could exhaust the stack, so the runtime has to take it
        // apart in a loop when the block ends.
        for (int depth = 0; depth < 200000; ++depth) {
            ListRYXValue next;
            next.add_value(deepest);
            deepest = std::move(next);
        }
        QCOMPARE(deepest.get_length(), 1);
    }
    QCOMPARE(ryxhost::liveHandles(), before);
}

// The size counts the terminating zero. With size 4 there is room for three bytes, so "abc" fits
// exactly and "abcd" is cut to "abc"; with size 1 only the terminator is written.
void TestRyx::shouldWriteTextsIntoTheBufferTheyAreGiven_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("size");
    QTest::addColumn<QByteArray>("written");

    QTest::newRow("fits") << QByteArray("node01") << 2048 << QByteArray("node01");
    QTest::newRow("exactly fills") << QByteArray("abc") << 4 << QByteArray("abc");
    QTest::newRow("one too long") << QByteArray("abcd") << 4 << QByteArray("abc");
    QTest::newRow("only the terminator fits") << QByteArray("abc") << 1 << QByteArray("");
    QTest::newRow("empty") << QByteArray("") << 16 << QByteArray("");
    QTest::newRow("longer than the usual buffer")
            << QByteArray(5000, 'x') << 2048 << QByteArray(2047, 'x');
}

void TestRyx::shouldWriteTextsIntoTheBufferTheyAreGiven()
{
    QFETCH(QByteArray, text);
    QFETCH(int, size);
    QFETCH(QByteArray, written);

    const RYXValue value = ryxhost::makeString(text.toStdString());
    // Eight bytes more than the size passed on, all '#', so a write past the end shows up as a
    // changed guard byte.
    QByteArray buffer(size + 8, '#');
    // The return value is the full length of the text, not the number of bytes written. A caller
    // can tell from it that a text was cut: "abcd" with size 4 writes "abc" and returns 4.
    QCOMPARE(ryxval_string_value(value.raw(), size, buffer.data()), int(text.size()));
    QCOMPARE(QByteArray(buffer.constData()), written);
    // Nothing is written past the size given.
    QCOMPARE(buffer.mid(size), QByteArray(8, '#'));
}

void TestRyx::shouldKeepBytesExactlyAsAppended()
{
    // The length is given because the text has a zero byte inside, where a plain literal would
    // end. The bytes after it include 0xff, which is never valid in UTF-8, so any decoding on the
    // way would show.
    const QByteArray bytes("a\0b\xff\xc3\xbc", 6);
    ListRYXValue list;
    ryxhost::addBytes(list, bytes.toStdString());
    QCOMPARE(QByteArray::fromStdString(bytesOf(list.get_nth(0))), bytes);

    const RYXValue number = ryxhost::makeInteger(-42);
    char buffer[16];
    // An integer read as text is written in decimal; the three characters are the minus sign and
    // two digits.
    QCOMPARE(ryxval_string_value(number.raw(), sizeof buffer, buffer), 3);
    QCOMPARE(QByteArray(buffer), QByteArray("-42"));
}

void TestRyx::shouldRefuseBadHandlesAndReads()
{
    // The same buffer goes through the refused reads below and has to hold "keep" at the end: a
    // refused read returns -1 and writes nothing, not even a terminator. An empty text, by
    // contrast, returns 0.
    char buffer[8] = "keep";
    QCOMPARE(ryxval_string_value(0, sizeof buffer, buffer), -1);
    QCOMPARE(ryxval_string_value(0xdeadbeef, sizeof buffer, buffer), -1);
    ListRYXValue list;
    QCOMPARE(ryxval_string_value(list.raw(), sizeof buffer, buffer), -1);
    const RYXValue text = ryxhost::makeString("abc");
    // A size of 0 leaves no room even for the terminator, so it is refused rather than treated as
    // a cut text.
    QCOMPARE(ryxval_string_value(text.raw(), 0, buffer), -1);
    QCOMPARE(ryxval_string_value(text.raw(), 8, nullptr), -1);
    QCOMPARE(QByteArray(buffer), QByteArray("keep"));

    QVERIFY(!ryxval_value_data(0));
    QVERIFY(!ryxval_value_data(list.raw()));
    // Freeing no handle or an unknown one has to return without effect.
    ryxval_free_value(0);
    ryxval_free_value(0xdeadbeef);

    list.add_int(1);
    // A null text and a null value are not added, so the length stays at the one integer.
    list.add_string(nullptr);
    list.add_value(RYXValue());
    QCOMPARE(list.get_length(), 1);

    int number = 77;
    // With one element only index 0 exists, so -1 and 1 both fall outside. A failed read leaves
    // the output untouched, which is why 77 survives.
    QVERIFY(!list.get_nth_int(-1, &number));
    QVERIFY(!list.get_nth_int(1, &number));
    QVERIFY(!list.get_nth_int(0, nullptr));
    QCOMPARE(number, 77);
    ListRYXValue sub;
    sub.add_int(5);
    // Element 0 is an integer. The failed read must not empty the list it was given, so sub keeps
    // its one element.
    QVERIFY(!list.get_nth_list(0, &sub));
    QCOMPARE(sub.get_length(), 1);
    QVERIFY(ryxhost::isNull(list.get_nth(3)));

    // A list read of something that is not a list.
    ListRYXValue notAList;
    QVERIFY(!ryxhost::toList(text, &notAList));
    QCOMPARE(notAList.get_length(), 0);
}

void TestRyx::shouldGiveEachNestedCallItsOwnParameters()
{
    QCOMPARE(ryxutil_initialize(0, 0, 0, 1, &testTable), 1);
    int depthInside = -1;
    // The host function runs inside the outer command, which makes the depth 2 at this point. It
    // passes its own arguments on, so the inner command finds "inner text" as its parameter 0.
    ryxhost::setFunction("nest", [&depthInside](const std::vector<RYXValue> &args) {
        depthInside = ryxhost::callDepth();
        ryxhost::callCommand("inner", args);
        return RYXValue();
    });

    RYXValue result;
    QVERIFY(ryxhost::callCommand("outer", { ryxhost::makeInteger(4) }, &result));
    QCOMPARE(outerSeen.peek, 1);
    QCOMPARE(outerSeen.integer, 4);
    QCOMPARE(innerSeen.text, std::string("inner text"));
    // The inner frame holds a string, so the integer read fails. A 4 here would mean that the
    // outer call's parameter shows through.
    QCOMPARE(innerSeen.integer, -1);
    QCOMPARE(depthInside, 2);
    // Back in the outer command its own parameter is in place again: the integer 4, and no text
    // left over from the inner call.
    QCOMPARE(afterNestedSeen.integer, 4);
    QCOMPARE(afterNestedSeen.text, std::string());
    int returned = 0;
    QVERIFY(ryxhost::toInteger(result, &returned));
    QCOMPARE(returned, 40);
    QCOMPARE(ryxhost::callDepth(), 0);
}

// With no call running there is no frame to read from. Each read reports failure and leaves its
// output as it was: 12, 99 and the list of one element.
void TestRyx::shouldFailParameterReadsOutsideAnyCall()
{
    int number = 12;
    RyxRawValue raw = 99;
    ListRYXValue list;
    list.add_int(1);
    QCOMPARE(ryxrun_peek_parm(0), 0);
    QCOMPARE(ryxrun_get_int_parm(0, &number), 0);
    QCOMPARE(ryxrun_get_typed_parm(0, RyxvalString, &raw), 0);
    QVERIFY(!ryxrun_get_list_parm(0, &list));
    QCOMPARE(number, 12);
    QCOMPARE(raw, RyxRawValue(99));
    QCOMPARE(list.get_length(), 1);
}

void TestRyx::shouldFailParameterReadsOfTheWrongKindOrIndex()
{
    QCOMPARE(ryxutil_initialize(0, 0, 0, 1, &testTable), 1);
    QVERIFY(ryxhost::callCommand("inner", { ryxhost::makeString("42") }));
    QCOMPARE(innerSeen.peek, 1);
    QCOMPARE(innerSeen.integer, -1); // a string is not an integer, whatever it says
    QCOMPARE(innerSeen.listLength, -1);
    QCOMPARE(innerSeen.text, std::string("42"));

    // A call without arguments still gets a frame of its own. Peeking gives 0 here, where the call
    // with one argument gave 1.
    QVERIFY(ryxhost::callCommand("inner", {}));
    QCOMPARE(innerSeen.peek, 0);
    QCOMPARE(innerSeen.text, std::string());

    ListRYXValue list;
    list.add_int(3);
    QVERIFY(ryxhost::callCommand("inner", { list }));
    QCOMPARE(innerSeen.listLength, 1);
    QCOMPARE(innerSeen.integer, -1);
}

void TestRyx::shouldRegisterTablesOnceAndKeepTheirOrder()
{
    QCOMPARE(ryxutil_initialize(0, 0, 0, 1, &testTable), 1);
    // Registering the same table again reports success but adds nothing, so the names below appear
    // once each.
    QCOMPARE(ryxutil_initialize(0, 0, 0, 1, &testTable), 1);
    const std::vector<std::string> expected = { "outer", "inner", "recursive" };
    QCOMPARE(ryxhost::commandNames(), expected);
    QVERIFY(ryxhost::hasCommand("inner"));
}

void TestRyx::shouldRefuseMalformedTables()
{
    QCOMPARE(ryxutil_initialize(0, 0, 0, 1, nullptr), 0);
    // The first entry is usable and the second has no handler. The table is refused as a whole:
    // the check for empty command names at the end also covers "fine".
    const RyxCommandEntry withoutHandler[] = {
        { "fine", 0, innerCommand, { 0, 0, 0, 0 } },
        { "broken", 0, nullptr, { 0, 0, 0, 0 } },
    };
    const RyxCommandTable broken = { "CmdOp", "RYX", withoutHandler, 2 };
    QCOMPARE(ryxutil_initialize(0, 0, 0, 1, &broken), 0);
    const RyxCommandTable negative = { "CmdOp", "RYX", testEntries, -1 };
    QCOMPARE(ryxutil_initialize(0, 0, 0, 1, &negative), 0);
    const RyxCommandTable missing = { "CmdOp", "RYX", nullptr, 3 };
    QCOMPARE(ryxutil_initialize(0, 0, 0, 1, &missing), 0);
    QVERIFY(ryxhost::commandNames().empty());
}

void TestRyx::shouldAnswerUnknownNamesWithNothing()
{
    RYXValue result = ryxhost::makeInteger(1);
    QVERIFY(!ryxhost::callCommand("nobody", {}, &result));
    // An unknown command leaves the result alone, so the integer put in before is still there.
    QCOMPARE(ryxhost::kindOf(result), ryxhost::Kind::Integer);
    // CallRYX has no separate failure flag in use here; an unknown name and a null name both give
    // a null value.
    QVERIFY(ryxhost::isNull(CallRYX("nobody").add_arg("x").execute()));
    QVERIFY(ryxhost::isNull(CallRYX(nullptr).execute()));
}

void TestRyx::shouldEndEndlessMutualRecursion()
{
    QCOMPARE(ryxutil_initialize(0, 0, 0, 1, &testTable), 1);
    int calls = 0;
    // The two sides call each other, so each round takes two levels. With the limit at 200 the
    // function runs on every second level, about 100 times. The checks below ask only for a count
    // above 10 and up to 200.
    ryxhost::setFunction("again", [&calls](const std::vector<RYXValue> &) {
        ++calls;
        ryxhost::callCommand("recursive", {});
        return RYXValue();
    });
    QVERIFY(ryxhost::callCommand("recursive", {}));
    QVERIFY(calls > 10);
    QVERIFY(calls <= 200);
    QCOMPARE(ryxhost::callDepth(), 0);
}

void TestRyx::shouldSayWhichCallItRefusesAndWhy()
{
    std::vector<std::string> told;
    // The handler collects each refusal, so the test can check the exact text and that it came
    // once. The same text is expected on standard error with a line end added.
    ryxhost::setRefusalHandler([&told](const std::string &message) { told.push_back(message); });
    int calls = 0;
    ryxhost::setFunction("deeper", [&calls](const std::vector<RYXValue> &) {
        ++calls;
        CallRYX("deeper").execute();
        return RYXValue();
    });
    const QByteArray written = capturedStderr([] { CallRYX("deeper").execute(); });
    const std::string message =
            "ryx: call of host function deeper refused: calls nest deeper than 200";
    // The function runs at depths 1 to 200, and the call that would be number 201 is refused. Only
    // that one is reported, because the calls above it simply return.
    QCOMPARE(calls, ryxhost::maxCallDepth);
    QCOMPARE(told, std::vector<std::string>{ message });
    QCOMPARE(written, QByteArray::fromStdString(message + "\n"));

    // A command refused at the limit is named as a command.
    told.clear();
    QCOMPARE(ryxutil_initialize(0, 0, 0, 1, &testTable), 1);
    // Fills the stack with host functions until the limit is reached and only then calls the
    // command, so the refused call is a command and not another host function.
    ryxhost::setFunction("again", [](const std::vector<RYXValue> &) {
        if (ryxhost::callDepth() < ryxhost::maxCallDepth)
            CallRYX("again").execute();
        else
            ryxhost::callCommand("recursive", {});
        return RYXValue();
    });
    capturedStderr([] { CallRYX("again").execute(); });
    QCOMPARE(told,
             std::vector<std::string>{
                     "ryx: call of command recursive refused: calls nest deeper than 200" });
}

QTEST_APPLESS_MAIN(TestRyx)
#include "tst_ryx.moc"
