// SPDX-License-Identifier: BSD-3-Clause
// The plug-in library as a host sees it: loaded from its file, its three
// exports, the registration of its commands, and commands that must do
// nothing when their parameter is missing or of the wrong kind.

#include "ryx.h"
#include "ryxhost.h"

#include <QApplication>
#include <QLibrary>
#include <QWidget>
#include <QtTest>

namespace {

using VersionFunction = int (*)();
using RegisterFunction = void (*)(RyxRegistry *);
using RegisterRyxFunction = int (*)();

// Stands in for the host's registry and keeps what each registration announces. Entries are
// appended and never merged, so a language announced twice shows up twice and the tests can count
// registrations.
class RecordingRegistry : public RyxRegistry
{
public:
    int addCommandKind(const char *kind) override
    {
        // fromLatin1 copies the characters, so the record does not depend on how long the caller's
        // pointer lives.
        kinds.append(QString::fromLatin1(kind));
        return 1;
    }
    int addLanguage(const char *language) override
    {
        languages.append(QString::fromLatin1(language));
        return 1;
    }
    QStringList kinds;
    QStringList languages;
};

// Compared whole with ryxhost::commandNames(), so a missing, extra, repeated or moved command
// fails. The rows of the wrong-kind test are also built from it, so a command added here gets rows
// there as well.
const std::vector<std::string> tableOrder = {
    "zedazo_deSetup_call_dialog",
    "zedazo_deAdvancedSetup_call_dialog",
    "zedazo_deSetup_notifyClusterStarted",
    "zedazo_deSetup_notifyClusterStopped",
    "zedazo_deSetup_provideClusterHostData",
    "zedazo_deSetup_provideSimClusterQueuesData",
    "zedazo_deSetup_notifyDistributedCheckResult",
    "zedazo_deSetup_warningDialog",
};

// Matches the exact class name from the meta-object, as the dialogs' types are not declared here;
// a subclass would not match. Hidden widgets are found too, since topLevelWidgets() does not
// filter by visibility.
QList<QWidget *> dialogsOf(const char *className)
{
    QList<QWidget *> found;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (qstrcmp(w->metaObject()->className(), className) == 0)
            found.append(w);
    }
    return found;
}

bool anyWindowVisible()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->isVisible())
            return true;
    }
    return false;
}

// Any kind not named here, and not just "list", ends up as the one-element list. "none" must
// therefore be handled by the caller, or it would pass a list.
RYXValue parameterOfKind(const QString &kind)
{
    if (kind == "integer")
        return ryxhost::makeInteger(2);
    if (kind == "string")
        return ryxhost::makeString("node01");
    if (kind == "empty string")
        return ryxhost::makeString("");
    ListRYXValue list;
    list.add_string("node01");
    return list;
}

} // namespace

// Qt Test runs the slots in the order declared here, and the process keeps its state between them.
// The version slot expects an empty command table, and the slots up to
// shouldDoNothingBeforeThePluginObjectExists must come before the first m_register call.
// m_registry is shared as well: shouldAnnounceRyxOnEveryRegistration expects exactly one language
// after its first call, so no earlier slot may register with it.
class TestPlugin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void shouldAnswerVersion100();
    void shouldRegisterTheCommandTableInItsOrder();
    void shouldDoNothingBeforeThePluginObjectExists_data();
    void shouldDoNothingBeforeThePluginObjectExists();
    void shouldAnnounceRyxOnEveryRegistration();
    void shouldKeepOnePluginObjectAndItsDialogs();
    void shouldIgnoreParametersOfTheWrongKind_data();
    void shouldIgnoreParametersOfTheWrongKind();

private:
    // Destroying a QLibrary does not unload the library. The three pointers below are set in
    // initTestCase; if a check fails there, Qt Test runs none of the slots that call through them.
    QLibrary m_library{ QStringLiteral(QELSIM_PLUGIN_PATH) };
    VersionFunction m_version = nullptr;
    RegisterFunction m_register = nullptr;
    RegisterRyxFunction m_registerRyx = nullptr;
    RecordingRegistry m_registry;
};

// Loads the library and resolves its three plain exports, as a host does,
// so that every slot can run by itself. Loading alone registers nothing.
void TestPlugin::initTestCase()
{
    QVERIFY2(m_library.load(), qPrintable(m_library.errorString()));
    // resolve() returns an untyped pointer, null if the symbol is missing. The cast checks
    // nothing, so the aliases at the top must match the exported signatures.
    m_version = reinterpret_cast<VersionFunction>(m_library.resolve("GetLibraryVersion"));
    m_register = reinterpret_cast<RegisterFunction>(m_library.resolve("RegisterLibraryContents"));
    m_registerRyx = reinterpret_cast<RegisterRyxFunction>(
            m_library.resolve("qelsimdlgs_register_ryx_function"));
    QVERIFY(m_version);
    QVERIFY(m_register);
    QVERIFY(m_registerRyx);
    QVERIFY(ryxhost::commandNames().empty());
}

void TestPlugin::shouldAnswerVersion100()
{
    QCOMPARE(m_version(), 100);
    QVERIFY(ryxhost::commandNames().empty()); // asking the version registers nothing
}

void TestPlugin::shouldRegisterTheCommandTableInItsOrder()
{
    QCOMPARE(m_registerRyx(), 1);
    QCOMPARE(ryxhost::commandNames(), tableOrder);
    // A second registration must leave the same eight names, neither doubled nor reordered.
    QCOMPARE(m_registerRyx(), 1);
    QCOMPARE(ryxhost::commandNames(), tableOrder);
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

void TestPlugin::shouldDoNothingBeforeThePluginObjectExists_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("integerZero");

    // Each row names the kind of parameter passed with the command. integerZero marks the one
    // command, the advanced dialog, that is expected to answer the integer 0 instead of null.
    QTest::newRow("call dialog") << "zedazo_deSetup_call_dialog"
                                 << "list" << false;
    QTest::newRow("advanced dialog") << "zedazo_deAdvancedSetup_call_dialog"
                                     << "list" << true;
    QTest::newRow("cluster started") << "zedazo_deSetup_notifyClusterStarted"
                                     << "integer" << false;
    QTest::newRow("cluster stopped") << "zedazo_deSetup_notifyClusterStopped"
                                     << "integer" << false;
    QTest::newRow("host data") << "zedazo_deSetup_provideClusterHostData"
                               << "list" << false;
    QTest::newRow("queue data") << "zedazo_deSetup_provideSimClusterQueuesData"
                                << "list" << false;
    QTest::newRow("check result") << "zedazo_deSetup_notifyDistributedCheckResult"
                                  << "string" << false;
    QTest::newRow("warning") << "zedazo_deSetup_warningDialog"
                             << "string" << false;
}

void TestPlugin::shouldDoNothingBeforeThePluginObjectExists()
{
    QFETCH(QString, command);
    QFETCH(QString, kind);
    QFETCH(bool, integerZero);

    // The table alone, as a host that never called RegisterLibraryContents
    // would have it.
    QCOMPARE(m_registerRyx(), 1);
    const int handlesBefore = ryxhost::liveHandles();
    RYXValue result;
    QVERIFY(ryxhost::callCommand(command.toStdString(), { parameterOfKind(kind) }, &result));
    if (integerZero) {
        // Starts at -1 so that the 0 compared below has to come from the answer.
        int value = -1;
        QVERIFY(ryxhost::toInteger(result, &value));
        QCOMPARE(value, 0);
    } else {
        QVERIFY(ryxhost::isNull(result));
    }
    // Lets go of the answer before the count; a handle still held by result would look like a
    // leak.
    result = RYXValue();
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
    QCOMPARE(ryxhost::liveHandles(), handlesBefore);
}

void TestPlugin::shouldAnnounceRyxOnEveryRegistration()
{
    m_register(&m_registry);
    QCOMPARE(m_registry.languages, QStringList{ "RYX" });
    m_register(&m_registry);
    // A null registry must be tolerated and add nothing: three calls, but two entries.
    m_register(nullptr);
    QCOMPARE(m_registry.languages, QStringList({ "RYX", "RYX" }));
    QVERIFY(m_registry.kinds.isEmpty());
    QCOMPARE(ryxhost::commandNames(), tableOrder);
}

void TestPlugin::shouldKeepOnePluginObjectAndItsDialogs()
{
    m_register(&m_registry);
    // A reply before any dialog was opened creates the dialog, hidden.
    QVERIFY(ryxhost::callCommand("zedazo_deSetup_provideClusterHostData",
                                 { parameterOfKind("list") }));
    const QList<QWidget *> first = dialogsOf("QelSimSetup");
    // Also guards first.front() below, as a failed QCOMPARE leaves the function.
    QCOMPARE(first.size(), 1);
    QVERIFY(!first.front()->isVisible());

    m_register(&m_registry);
    QVERIFY(ryxhost::callCommand("zedazo_deSetup_provideSimClusterQueuesData",
                                 { parameterOfKind("list") }));
    // Compares pointers, so it fails if the second reply made another dialog or replaced the
    // first.
    QCOMPARE(dialogsOf("QelSimSetup"), first);
    QVERIFY(dialogsOf("QelAdvancedSimSetup").isEmpty());
}

void TestPlugin::shouldIgnoreParametersOfTheWrongKind_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("kind"); // "none" for no parameter at all

    const QStringList kinds = { "none", "integer", "string", "empty string", "list" };
    // A command without an entry yields an empty list from value() and so gets a row for every
    // kind, as notifyClusterStopped and notifyDistributedCheckResult do. "empty string" differs
    // from "string", so warningDialog is also tested with an empty text. That makes 8 x 5 - 6 = 34
    // rows.
    const QMap<QString, QStringList> rightKinds = {
        { "zedazo_deSetup_call_dialog", { "list" } },
        { "zedazo_deAdvancedSetup_call_dialog", { "list" } },
        { "zedazo_deSetup_notifyClusterStarted", { "integer" } },
        { "zedazo_deSetup_provideClusterHostData", { "list" } },
        { "zedazo_deSetup_provideSimClusterQueuesData", { "list" } },
        { "zedazo_deSetup_warningDialog", { "string" } },
    };
    for (const std::string &name : tableOrder) {
        const QString command = QString::fromStdString(name);
        for (const QString &kind : kinds) {
            if (rightKinds.value(command).contains(kind))
                continue;
            // Drops the first two parts of the name: "zedazo_deSetup_warningDialog" with "none"
            // becomes "warningDialog, none".
            const QByteArray row = (command.section('_', 2) + ", " + kind).toUtf8();
            QTest::newRow(row.constData()) << command << kind;
        }
    }
}

void TestPlugin::shouldIgnoreParametersOfTheWrongKind()
{
    QFETCH(QString, command);
    QFETCH(QString, kind);

    m_register(&m_registry); // the plug-in object exists
    const int handlesBefore = ryxhost::liveHandles();
    std::vector<RYXValue> params;
    if (kind != "none")
        params.push_back(parameterOfKind(kind));
    // Preset to a non-null value, so the null check below passes only if the call replaced it.
    // Here the advanced dialog must answer null too, not 0.
    RYXValue result = ryxhost::makeInteger(-1);
    QVERIFY(ryxhost::callCommand(command.toStdString(), params, &result));
    QVERIFY(ryxhost::isNull(result));
    // Checks visibility rather than existence, because an earlier slot leaves a hidden QelSimSetup
    // behind.
    QVERIFY(!anyWindowVisible());
    // Parameters and answer both hold values made after handlesBefore was taken, so both are
    // released before comparing.
    params.clear();
    result = RYXValue();
    QCOMPARE(ryxhost::liveHandles(), handlesBefore);
}

QTEST_MAIN(TestPlugin)
#include "tst_plugin.moc"
