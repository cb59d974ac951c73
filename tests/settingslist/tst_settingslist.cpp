// SPDX-License-Identifier: BSD-3-Clause
// The saved settings list as the host keeps it, in plain Qt values: what each
// setting reads as when it is there, missing, or of another kind.

#include "settingslist.h"

#include <QJsonValue>
#include <QtTest>

#include <cmath>
#include <limits>

using namespace SettingsList;

namespace {

// A settings list as the host keeps it once the plug-in saved it: every
// group whole, with a mark in each setting the rows read.
QVariantList savedList()
{
    const QVariantList distributed{ 0,     "/l",      "/r", "anna",  0,
                                    "a@b", 1,         "",   "short", QVariantList{ "short" },
                                    0,     "--mem=1G" };
    const QVariantList job{ "sim", 1, "", "", 1, "", 0, "touch done" };
    return { 3, QVariantList{ 1 }, QVariantList{ "", "", "", QVariantList() }, distributed, job };
}

// savedList() with the element at the place of `field` replaced.
QVariantList withElement(Field field, const QVariant &value)
{
    const Place place = placeOf(field);
    QVariantList list = savedList();
    if (place.index < 0) {
        list[place.group] = value;
        return list;
    }
    QVariantList group = list.at(place.group).toList();
    group[place.index] = value;
    list[place.group] = group;
    return list;
}

// savedList() with the list of group `group` replaced by `value`.
QVariantList withGroup(int group, const QVariant &value)
{
    QVariantList list = savedList();
    list[group] = value;
    return list;
}

// The job's group (4) with `length` elements: cut short, or longer.
QVariant jobGroupOfLength(int length)
{
    QVariantList group = savedList().at(4).toList();
    while (group.size() > length)
        group.removeLast();
    while (group.size() < length)
        group.append(QString());
    return group;
}

// What number() leaves in a value it does not read.
constexpr int untouched = 77;

} // namespace

class TestSettingsList : public QObject
{
    Q_OBJECT

private slots:
    void shouldReadEachSavedValueAsItsKindAllows_data();
    void shouldReadEachSavedValueAsItsKindAllows();
};

void TestSettingsList::shouldReadEachSavedValueAsItsKindAllows_data()
{
    QTest::addColumn<QVariantList>("list");
    QTest::addColumn<int>("field");
    QTest::addColumn<bool>("groupWhole");
    QTest::addColumn<bool>("isNumber");
    QTest::addColumn<int>("number"); // `untouched` when no number is read
    QTest::addColumn<QString>("text");

    const int intMin = std::numeric_limits<int>::min();
    const int intMax = std::numeric_limits<int>::max();

    // Numbers: an int as the host's runtime bridge makes it, and the forms
    // JSON gives a whole number (a qlonglong in Qt 6, a double in Qt 5).
    QTest::newRow("an int") << withElement(EmailNotificationState, 2) << int(EmailNotificationState)
                            << true << true << 2 << QString();
    QTest::newRow("a whole number from JSON")
            << withElement(EmailNotificationState, QJsonValue(2).toVariant())
            << int(EmailNotificationState) << true << true << 2 << QString();
    QTest::newRow("a whole double")
            << withElement(StartMode, 3.0) << int(StartMode) << true << true << 3 << QString();
    QTest::newRow("a qlonglong an int holds") << withElement(ExpireMode, qlonglong(-5))
                                              << int(ExpireMode) << true << true << -5 << QString();
    QTest::newRow("the least int as a double")
            << withElement(ExpireMode, double(intMin)) << int(ExpireMode) << true << true << intMin
            << QString();
    QTest::newRow("the greatest int as a qlonglong")
            << withElement(ExpireMode, qlonglong(intMax)) << int(ExpireMode) << true << true
            << intMax << QString();
    QTest::newRow("a setting of the whole list")
            << withElement(SimulationMode, 4) << int(SimulationMode) << true << true << 4
            << QString();

    // No numbers: each leaves the value it was to replace.
    QTest::newRow("a fraction") << withElement(StartMode, 2.5) << int(StartMode) << true << false
                                << untouched << QString();
    // Cut to an int, 2^32 + 2 would be 2, a checked box.
    QTest::newRow("a qlonglong past an int")
            << withElement(ResourceStringState, (qlonglong(1) << 32) + 2)
            << int(ResourceStringState) << true << false << untouched << QString();
    QTest::newRow("a double past an int")
            << withElement(ResourceStringState, 4294967298.0) << int(ResourceStringState) << true
            << false << untouched << QString();
    QTest::newRow("one past the greatest int as a double")
            << withElement(ResourceStringState, double(intMax) + 1) << int(ResourceStringState)
            << true << false << untouched << QString();
    QTest::newRow("not a number") << withElement(StartMode, std::nan("")) << int(StartMode) << true
                                  << false << untouched << QString();
    QTest::newRow("infinity") << withElement(StartMode, std::numeric_limits<double>::infinity())
                              << int(StartMode) << true << false << untouched << QString();
    QTest::newRow("a text of digits")
            << withElement(ShellCmdAtFinishState, QStringLiteral("2")) << int(ShellCmdAtFinishState)
            << true << false << untouched << QStringLiteral("2");
    QTest::newRow("a bool") << withElement(ShellCmdAtFinishState, true)
                            << int(ShellCmdAtFinishState) << true << false << untouched
                            << QString();
    QTest::newRow("a list") << withElement(ShellCmdAtFinishState, QVariantList{ 2 })
                            << int(ShellCmdAtFinishState) << true << false << untouched
                            << QString();
    QTest::newRow("JSON's null") << withElement(ShellCmdAtFinishState,
                                                QJsonValue(QJsonValue::Null).toVariant())
                                 << int(ShellCmdAtFinishState) << true << false << untouched
                                 << QString();
    QTest::newRow("an empty element")
            << withElement(ShellCmdAtFinishState, QVariant()) << int(ShellCmdAtFinishState) << true
            << false << untouched << QString();

    // Texts: only a QString is one.
    QTest::newRow("a text") << savedList() << int(Queue) << true << false << untouched
                            << QStringLiteral("short");
    QTest::newRow("a number where a text belongs")
            << withElement(Queue, 7) << int(Queue) << true << true << 7 << QString();
    QTest::newRow("bytes where a text belongs")
            << withElement(Queue, QByteArray("short")) << int(Queue) << true << false << untouched
            << QString();
    QTest::newRow("a list where a text belongs")
            << withElement(Queue, QVariantList{ "short" }) << int(Queue) << true << false
            << untouched << QString();

    // Groups: a setting inside a group that is short or no list reads as
    // missing; the group is whole only with all its elements.
    QTest::newRow("past the end of a short group")
            << withGroup(4, jobGroupOfLength(7)) << int(ShellCmdAtFinish) << false << false
            << untouched << QString();
    QTest::newRow("inside a short group") << withGroup(4, jobGroupOfLength(2)) << int(StartMode)
                                          << false << true << 1 << QString();
    QTest::newRow("in a group longer than its settings")
            << withGroup(4, jobGroupOfLength(9)) << int(ShellCmdAtFinish) << true << false
            << untouched << QStringLiteral("touch done");
    QTest::newRow("in a group that is no list")
            << withGroup(3, QStringLiteral("short")) << int(Queue) << false << false << untouched
            << QString();
    QTest::newRow("in a group of texts that is no plain list") << withGroup(
            3, QStringList{ "0", "/l", "/r", "anna", "0", "a@b", "1", "", "short", "", "0", "" })
                                                               << int(Queue) << false << false
                                                               << untouched << QString();
    QTest::newRow("in an empty list")
            << QVariantList() << int(JobName) << false << false << untouched << QString();
    QTest::newRow("a setting of an empty list")
            << QVariantList() << int(SimulationMode) << false << false << untouched << QString();
}

void TestSettingsList::shouldReadEachSavedValueAsItsKindAllows()
{
    QFETCH(QVariantList, list);
    QFETCH(int, field);
    QFETCH(bool, groupWhole);
    QFETCH(bool, isNumber);
    QFETCH(int, number);
    QFETCH(QString, text);

    const SavedReader reader(list);
    const Field setting = Field(field);
    QCOMPARE(reader.hasGroupOf(setting), groupWhole);
    int value = untouched;
    QCOMPARE(reader.number(setting, &value), isNumber);
    QCOMPARE(value, number);
    QCOMPARE(reader.text(setting), text);
}

QTEST_GUILESS_MAIN(TestSettingsList)
#include "tst_settingslist.moc"
