// SPDX-License-Identifier: BSD-3-Clause
// Both dialogs across the host's save call that Ok makes: the host may close
// the dialog from inside its save callback, or delete it, at once or later
// from an event loop of its own; Ok touches nothing of a dialog that is gone.
// Run in the sanitizer build, a dialog used after its deletion fails here.

#include "dialogtesting.h"
#include "exports.h"
#include "fakehost.h"
#include "qeladvancedsimsetup.h"
#include "qelsimdlgsplugin.h"
#include "qelsimsetup.h"
#include "setuplist.h"
#include "widgettestmain.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

const QString saveCallback = QStringLiteral("zedazoDeSetup_save_from_dialog_cb");

class Registry : public RyxRegistry
{
public:
    int addCommandKind(const char *) override { return 1; }
    int addLanguage(const char *) override { return 1; }
};

enum class Dialog { Setup, Advanced };
enum class HostAct { Deletes, DeletesLaterInItsLoop, Closes };

// A dialog of the kind, loaded with `list`, of the test's own: the plug-in's
// two live as long as it does.
QDialog *makeDialog(Dialog kind, const SetupList &list)
{
    if (kind == Dialog::Setup) {
        auto *dialog = new QelSimSetup;
        dialog->loadFromRyxInvokeArgs(list.toRyx());
        return dialog;
    }
    auto *dialog = new QelAdvancedSimSetup;
    dialog->loadFromRyxInvokeArgs(list.toRyx());
    return dialog;
}

void act(HostAct what, QDialog *dialog)
{
    switch (what) {
    case HostAct::Deletes:
        delete dialog;
        break;
    case HostAct::DeletesLaterInItsLoop: {
        // A host that lets its event loop run inside the callback (a box of
        // its own, a wait) has the deferred deletion done there.
        dialog->deleteLater();
        QEventLoop loop;
        QTimer::singleShot(0, &loop, &QEventLoop::quit);
        loop.exec();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        break;
    }
    case HostAct::Closes:
        dialog->close();
        break;
    }
}

} // namespace

Q_DECLARE_METATYPE(Dialog)
Q_DECLARE_METATYPE(HostAct)

class TestSaveCall : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void okShouldOutliveWhatTheSaveCallbackDoesToTheDialog_data();
    void okShouldOutliveWhatTheSaveCallbackDoesToTheDialog();
    void nextCommandShouldMakeAFreshDialogWhenTheHostDeletedIt_data();
    void nextCommandShouldMakeAFreshDialogWhenTheHostDeletedIt();

private:
    Registry registry;
    FakeHost host;
};

void TestSaveCall::initTestCase()
{
    RegisterLibraryContents(&registry);
    QVERIFY(qelSimDlgsPlugin);
}

void TestSaveCall::cleanup()
{
    host.answerDuring(saveCallback, nullptr);
    host.clear();
    // The plug-in's two dialogs live as long as it does, hidden.
    DialogTesting::checkNoWindowLeft(
            { qelSimDlgsPlugin->simSetupDialog(), qelSimDlgsPlugin->advancedSimSetupDialog() });
    // What a failed row left of its own dialog goes before the next row.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QList<QPointer<QWidget>> dialogs;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (qobject_cast<QelSimSetup *>(window) || qobject_cast<QelAdvancedSimSetup *>(window))
            dialogs.append(window);
    }
    qDeleteAll(dialogs);
}

void TestSaveCall::okShouldOutliveWhatTheSaveCallbackDoesToTheDialog_data()
{
    QTest::addColumn<Dialog>("kind");
    QTest::addColumn<HostAct>("hostAct");

    const QList<QPair<const char *, Dialog>> dialogs = {
        { "setup dialog, shown", Dialog::Setup },
        { "advanced dialog, in exec()", Dialog::Advanced },
    };
    const QList<QPair<const char *, HostAct>> acts = {
        { "deleted in the callback", HostAct::Deletes },
        { "deleted later from the host's own loop", HostAct::DeletesLaterInItsLoop },
        { "closed in the callback", HostAct::Closes },
    };
    for (const auto &[dialogName, kind] : dialogs) {
        for (const auto &[actName, hostAct] : acts)
            QTest::addRow("%s, %s", dialogName, actName) << kind << hostAct;
    }
}

void TestSaveCall::okShouldOutliveWhatTheSaveCallbackDoesToTheDialog()
{
    QFETCH(Dialog, kind);
    QFETCH(HostAct, hostAct);

    SetupList list;
    list.jobName = QStringLiteral("job_one");
    const QPointer<QDialog> dialog = makeDialog(kind, list);
    int callbacks = 0;
    host.answerDuring(saveCallback, [&](const auto &) {
        ++callbacks;
        act(hostAct, dialog);
    });

    // The host shows the setup dialog and runs the advanced one with exec();
    // either way the user presses Ok.
    const auto pressOk = [&dialog] {
        DialogTesting::boxButton(dialog, QDialogButtonBox::Ok)->click();
    };
    if (kind == Dialog::Setup) {
        dialog->show();
        pressOk();
    } else {
        DialogTesting::ModalDriver driver(QelAdvancedSimSetup::staticMetaObject,
                                          [&](QWidget *) { pressOk(); });
        const int result = dialog->exec();
        QVERIFY(driver.ran());
        QVERIFY(!driver.leftOpen());
        // A dialog deleted inside its exec() is rejected, by Qt's own rule.
        if (hostAct != HostAct::Closes)
            QCOMPARE(result, int(QDialog::Rejected));
    }

    QCOMPARE(callbacks, 1);
    QCOMPARE(host.saved().size(), 1);
    QCOMPARE(host.saved().constFirst().jobName, QStringLiteral("job_one"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (hostAct == HostAct::Closes) {
        QVERIFY(dialog);
        QVERIFY(!dialog->isVisible());
        delete dialog;
    } else {
        QVERIFY(!dialog);
    }
}

void TestSaveCall::nextCommandShouldMakeAFreshDialogWhenTheHostDeletedIt_data()
{
    QTest::addColumn<Dialog>("kind");
    QTest::newRow("setup dialog") << Dialog::Setup;
    QTest::newRow("advanced dialog") << Dialog::Advanced;
}

void TestSaveCall::nextCommandShouldMakeAFreshDialogWhenTheHostDeletedIt()
{
    QFETCH(Dialog, kind);

    // The plug-in's own dialog, called up by its command, deleted by the
    // host in the save callback of its Ok; the plug-in keeps no pointer to
    // it, and its next command works on a fresh one.
    const char *const command = kind == Dialog::Setup ? "zedazo_deSetup_call_dialog"
                                                      : "zedazo_deAdvancedSetup_call_dialog";
    const auto pluginDialog = [kind]() -> QDialog * {
        if (kind == Dialog::Setup)
            return qelSimDlgsPlugin->simSetupDialog();
        return qelSimDlgsPlugin->advancedSimSetupDialog();
    };
    QPointer<QDialog> first;
    host.answerDuring(saveCallback, [&](const auto &) { delete first; });
    SetupList list;
    list.jobName = QStringLiteral("job_one");

    if (kind == Dialog::Setup) {
        FakeHost::command(command, { list.toRyx() });
        first = pluginDialog();
        QVERIFY(first->isVisible());
        DialogTesting::boxButton(first, QDialogButtonBox::Ok)->click();
    } else {
        DialogTesting::ModalDriver ok(QelAdvancedSimSetup::staticMetaObject, [&](QWidget *window) {
            first = static_cast<QDialog *>(window);
            DialogTesting::boxButton(window, QDialogButtonBox::Ok)->click();
        });
        QCOMPARE(FakeHost::intResult(FakeHost::command(command, { list.toRyx() })), 0);
        QVERIFY(ok.ran());
    }
    QVERIFY(!first);
    QCOMPARE(host.saved().size(), 1);

    list.jobName = QStringLiteral("job_two");
    if (kind == Dialog::Setup) {
        FakeHost::command(command, { list.toRyx() });
        QDialog *next = pluginDialog();
        QVERIFY(next->isVisible());
        DialogTesting::boxButton(next, QDialogButtonBox::Apply)->click();
        next->hide();
    } else {
        DialogTesting::ModalDriver ok(QelAdvancedSimSetup::staticMetaObject, [](QWidget *window) {
            DialogTesting::boxButton(window, QDialogButtonBox::Ok)->click();
        });
        QCOMPARE(FakeHost::intResult(FakeHost::command(command, { list.toRyx() })), 1);
        QVERIFY(ok.ran());
    }
    QCOMPARE(host.saved().size(), 2);
    QCOMPARE(host.saved().constLast().jobName, QStringLiteral("job_two"));
}

QELSIM_WIDGET_TEST_MAIN(TestSaveCall)

#include "tst_savecall.moc"
