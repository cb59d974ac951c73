// SPDX-License-Identifier: BSD-3-Clause
// The shipped plug-in, loaded from its file as a host does, in a process
// whose ryxval_string_value returns a status instead of the text's length:
// an unchanged Ok of either dialog sends back every text and list exactly as
// they came, byte for byte, however long and whatever their bytes.

#include "rawvalues.h"
#include "ryx.h"
#include "ryxhost.h"
#include "setuplist.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLibrary>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

// Where nothing can be linked ahead of the runtime (a DLL binds its imports
// to the DLL they name), the plug-in reads through the stand-in's own
// ryxval_string_value and list reads: the round trips are the same, the
// status-returning reads and the junk of failed reads are not.
#if defined(QELSIM_INTERPOSED_RUNTIME)
extern "C" int statusStringValueCalls();
#endif

namespace {

using RegisterFunction = void (*)(RyxRegistry *);

class SilentRegistry : public RyxRegistry
{
public:
    int addCommandKind(const char *) override { return 1; }
    int addLanguage(const char *) override { return 1; }
};

// The settings lists of the cases, as the host sends them.
RYXValue hostList(const QString &variant)
{
    SetupList list;
    list.tempLocalDir = QString::fromUtf8("/home/jürgen/qel");
    list.tempLocalDirDistributed = QString::fromUtf8("/home/jürgen/qel");
    list.resourceString = QString(5000, QLatin1Char('r'));
    if (variant == QLatin1String("undecodable bytes"))
        return RawValues::withStrings(list.toRyx(),
                                      [](const QByteArray &b) { return b + "-caf\xe9"; });
    if (variant == QLatin1String("texts over 32767 characters")) {
        // 20000 emoji: 40000 UTF-16 units, 80000 bytes, in every text; the
        // jobs list stays one the dialog accepts.
        const QByteArray emoji = QByteArray("\xf0\x9f\x98\x80").repeated(20000);
        list.startAfterJobs.clear();
        return RawValues::withStrings(
                list.toRyx(), [&](const QByteArray &b) { return b.isEmpty() ? b : b + emoji; });
    }
    if (variant == QLatin1String("5000 jobs to wait for")) {
        QStringList jobs;
        for (int i = 0; i < 5000; ++i)
            jobs << QStringLiteral("'job%1'").arg(i);
        list.startMode = 3;
        list.startAfterJobs = QLatin1Char('[') + jobs.join(QLatin1Char(',')) + QLatin1Char(']');
    }
    return list.toRyx();
}

QDialog *topLevelDialog(const char *className)
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (qstrcmp(w->metaObject()->className(), className) == 0)
            return qobject_cast<QDialog *>(w);
    }
    return nullptr;
}

} // namespace

class TestRoundTrip : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void shouldReadThroughAStatusReturningRuntime();
    void shouldSendBackAnUnchangedOkExactly_data();
    void shouldSendBackAnUnchangedOkExactly();
    void shouldAskForTheQueuesOfTheSubmitHostAsItCame();
    void shouldSendNothingAFailedReadLeftBehind_data();
    void shouldSendNothingAFailedReadLeftBehind();

private:
    void pressOkUnchanged(const QString &command, const RYXValue &host, QString *warned);
    QLibrary m_library{ QStringLiteral(QELSIM_PLUGIN_PATH) };
    SilentRegistry m_registry;
    std::vector<RYXValue> m_saved;
};

void TestRoundTrip::initTestCase()
{
    QVERIFY2(m_library.load(), qPrintable(m_library.errorString()));
    const auto registerContents =
            reinterpret_cast<RegisterFunction>(m_library.resolve("RegisterLibraryContents"));
    QVERIFY(registerContents);
    registerContents(&m_registry);
    ryxhost::setFunction("zedazoDeSetup_save_from_dialog_cb",
                         [this](const std::vector<RYXValue> &args) {
                             m_saved = args;
                             return RYXValue();
                         });
}

void TestRoundTrip::shouldReadThroughAStatusReturningRuntime()
{
#if !defined(QELSIM_INTERPOSED_RUNTIME)
    QSKIP("no status-returning ryxval_string_value can be linked ahead of the runtime here");
#endif
    const RYXValue text = ryxhost::makeString(std::string(5000, 'x'));
    char buffer[2048];
    QCOMPARE(ryxval_string_value(text.raw(), sizeof buffer, buffer), 0);
    QCOMPARE(qstrlen(buffer), 2047u);
}

void TestRoundTrip::shouldSendBackAnUnchangedOkExactly_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("variant");
    for (const char *variant : { "non-ascii and 5000 characters", "undecodable bytes",
                                 "texts over 32767 characters", "5000 jobs to wait for" }) {
        QTest::addRow("setup dialog, %s", variant) << "zedazo_deSetup_call_dialog" << variant;
        QTest::addRow("advanced dialog, %s", variant)
                << "zedazo_deAdvancedSetup_call_dialog" << variant;
    }
}

// Calls `command` with `host` as the host does and presses Ok without a
// change; what reached the save callback is in m_saved. The advanced dialog
// runs modally: Ok is pressed from inside its loop, and a warning it shows
// instead of closing is answered and given in *warned.
void TestRoundTrip::pressOkUnchanged(const QString &command, const RYXValue &host, QString *warned)
{
    m_saved.clear();
    bool pressed = false;
    const bool modal = command == QLatin1String("zedazo_deAdvancedSetup_call_dialog");
    if (modal) {
        QTimer::singleShot(0, this, [&] {
            QDialog *dialog = topLevelDialog("QelAdvancedSimSetup");
            auto *buttons = dialog ? dialog->findChild<QDialogButtonBox *>() : nullptr;
            if (!buttons || !buttons->button(QDialogButtonBox::Ok)) {
                if (dialog)
                    dialog->reject();
                return;
            }
            QTimer::singleShot(0, this, [&, dialog] {
                if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                    *warned = box->text();
                    box->close();
                    dialog->reject();
                }
            });
            pressed = true;
            buttons->button(QDialogButtonBox::Ok)->click();
        });
    }
    RYXValue result;
    QVERIFY(ryxhost::callCommand(command.toStdString(), { host }, &result));
    if (modal) {
        QVERIFY(pressed);
    } else {
        QDialog *dialog = topLevelDialog("QelSimSetup");
        QVERIFY(dialog);
        auto *buttons = dialog->findChild<QDialogButtonBox *>();
        QVERIFY(buttons);
        QVERIFY(buttons->button(QDialogButtonBox::Ok));
        buttons->button(QDialogButtonBox::Ok)->click();
        QVERIFY(!dialog->isVisible());
    }
}

void TestRoundTrip::shouldSendBackAnUnchangedOkExactly()
{
    QFETCH(QString, command);
    QFETCH(QString, variant);
    const RYXValue host = hostList(variant);
#if defined(QELSIM_INTERPOSED_RUNTIME)
    const int readsBefore = statusStringValueCalls();
#endif
    QString warned;
    pressOkUnchanged(command, host, &warned);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(warned, QString());

#if defined(QELSIM_INTERPOSED_RUNTIME)
    QVERIFY(statusStringValueCalls() > readsBefore);
#endif
    QCOMPARE(m_saved.size(), std::size_t(1));
    const QByteArray sent = RawValues::dump(m_saved.front());
    const QByteArray expected = RawValues::dump(host);
    if (sent != expected) {
        qsizetype at = 0;
        while (at < sent.size() && at < expected.size() && sent.at(at) == expected.at(at))
            ++at;
        QFAIL(qPrintable(
                QStringLiteral("sent back differs from byte %1: %2 ... instead of %3 ...")
                        .arg(at)
                        .arg(QString::fromLatin1(sent.mid(qMax<qsizetype>(0, at - 40), 120)),
                             QString::fromLatin1(expected.mid(qMax<qsizetype>(0, at - 40), 120)))));
    }
}

void TestRoundTrip::shouldAskForTheQueuesOfTheSubmitHostAsItCame()
{
    std::vector<std::string> asked;
    ryxhost::setFunction("ZedazoDeSetup_requestQueueData",
                         [&asked](const std::vector<RYXValue> &args) {
                             std::string bytes;
                             if (args.size() == 1 && ryxhost::toBytes(args.front(), &bytes))
                                 asked.push_back(bytes);
                             return RYXValue();
                         });
    const RYXValue host = hostList(QStringLiteral("undecodable bytes"));
    QVERIFY(ryxhost::callCommand("zedazo_deSetup_call_dialog", { host }));
    QDialog *dialog = topLevelDialog("QelSimSetup");
    QVERIFY(dialog);
    auto *button =
            dialog->findChild<QPushButton *>(QStringLiteral("getQueueListButtonDistributed"));
    QVERIFY(button);
    button->click();
    dialog->setEnabled(true);
    dialog->hide();
    ryxhost::setFunction("ZedazoDeSetup_requestQueueData", nullptr);
    QCOMPARE(asked, std::vector<std::string>{ "submit01-caf\xe9" });
}

void TestRoundTrip::shouldSendNothingAFailedReadLeftBehind_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("shape");
    for (const char *shape :
         { "only the simulation mode", "elements of other kinds", "empty sub-lists" }) {
        QTest::addRow("setup dialog, %s", shape) << "zedazo_deSetup_call_dialog" << shape;
        QTest::addRow("advanced dialog, %s", shape)
                << "zedazo_deAdvancedSetup_call_dialog" << shape;
    }
}

// A list of the wrong shape reads as what it holds and empty elsewhere: the
// failed reads of this runtime leave junk in what they were to fill, and an
// element past the end comes back as a junk text. None of it goes back.
void TestRoundTrip::shouldSendNothingAFailedReadLeftBehind()
{
    QFETCH(QString, command);
    QFETCH(QString, shape);
    ListRYXValue host;
    host.add_int(2);
    if (shape == QLatin1String("elements of other kinds")) {
        host.add_int(1);
        host.add_string("a text where a list belongs");
        host.add_int(3);
        ListRYXValue job;
        job.add_value(ListRYXValue());
        host.add_value(job);
    } else if (shape == QLatin1String("empty sub-lists")) {
        for (int i = 0; i < 4; ++i)
            host.add_value(ListRYXValue());
    }
    QString warned;
    pressOkUnchanged(command, host, &warned);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(m_saved.size(), std::size_t(1));
    const QByteArray sent = RawValues::dump(m_saved.front());
    QVERIFY2(!sent.contains("junk") && !sent.contains("7777"), sent.constData());
    QVERIFY2(!warned.contains(QLatin1String("junk")), qPrintable(warned));
    QVERIFY2(sent.startsWith("[2,["), sent.constData());
}

QTEST_MAIN(TestRoundTrip)
#include "tst_roundtrip.moc"
