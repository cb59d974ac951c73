// SPDX-License-Identifier: BSD-3-Clause
// Long runs through the command table, as a host that keeps the plug-in for
// a whole working day: 10,000 cycles of load, edit, Ok and of load, Cancel
// for each dialog, and 1,000 cluster requests, answered or timed out. The
// value handles alive stay where they were, LeakSanitizer (in the sanitizer
// build) finds nothing at exit, and the growth of the resident memory is
// printed beside that of a bare QDialog shown and closed as often, which is
// what Qt itself costs. QELSIM_LONGRUN_CYCLES sets another count.

#include "exports.h"
#include "qelsimdlgsplugin.h"
#include "qelsimsetup.h"
#include "ryxhost.h"
#include "setuplist.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimerEvent>
#include <QtTest>

#include <cstdio>
#include <functional>
#include <malloc.h>
#if !defined(_WIN32)
#include <unistd.h>
#endif

namespace {

class Registry final : public RyxRegistry
{
public:
    int addCommandKind(const char *) override { return 1; }
    int addLanguage(const char *) override { return 1; }
};

// Resident memory in bytes, from /proc; -1 (no figure) where there is none.
qint64 residentBytes()
{
#if defined(_WIN32)
    return -1;
#else
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() * sysconf(_SC_PAGESIZE) : -1;
#endif
}

int cyclesWanted(int fallback)
{
    bool ok = false;
    const int cycles = qEnvironmentVariableIntValue("QELSIM_LONGRUN_CYCLES", &ok);
    return ok && cycles > 0 ? cycles : fallback;
}

// What a host's event loop does between two commands.
void backToTheEventLoop()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Bytes the heap hands out now: what stays in use accumulates, whatever the
// order of the phases, where the resident size also depends on the free room
// that earlier phases left. AddressSanitizer has an allocator of its own, and
// Windows' C runtime has no mallinfo2.
#if defined(__SANITIZE_ADDRESS__) || defined(_WIN32)
constexpr bool heapMeasured = false;
#else
constexpr bool heapMeasured = true;
#endif

qint64 heapInUse()
{
#if defined(_WIN32)
    return 0;
#else
    return heapMeasured ? qint64(mallinfo2().uordblks) : 0;
#endif
}

struct Growth
{
    double resident; // bytes a cycle
    double heap; // bytes a cycle
};

// The growth a cycle over `cycles` cycles of `cycle`, after a warm-up.
Growth growthPerCycle(int cycles, const std::function<void()> &cycle)
{
    for (int i = 0; i < 100; ++i) {
        cycle();
        backToTheEventLoop();
    }
    const qint64 resident = residentBytes();
    const qint64 heap = heapInUse();
    for (int i = 0; i < cycles; ++i) {
        cycle();
        backToTheEventLoop();
    }
    return { double(residentBytes() - resident) / cycles, double(heapInUse() - heap) / cycles };
}

void report(const char *what, int cycles, Growth ours, Growth bare)
{
    if (!heapMeasured) {
#if defined(_WIN32)
        std::printf("longrun: %-36s %5d cycles: handles flat; memory growth is measured"
                    " in the Linux builds\n",
                    what, cycles);
        std::fflush(stdout);
        return;
#endif
        // Freed memory waits in AddressSanitizer's quarantine: the resident
        // size says nothing about growth here.
        std::printf("longrun: %-36s %5d cycles: handles flat, LeakSanitizer checks the exit; "
                    "memory growth is measured"
                    " in the build without AddressSanitizer\n",
                    what, cycles);
        std::fflush(stdout);
        return;
    }
    std::printf("longrun: %-36s %5d cycles: resident %6.1f bytes a cycle (a bare QDialog %6.1f),"
                " heap in use %6.1f (%6.1f)\n",
                what, cycles, ours.resident, bare.resident, ours.heap, bare.heap);
    std::fflush(stdout);
}

QDialogButtonBox::StandardButton pressedInAdvanced = QDialogButtonBox::Ok;

} // namespace

class tst_LongRun : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void setupDialogCycles();
    void advancedDialogCycles();
    void clusterRequests();

private:
    static RYXValue command(const char *name, const RYXValue &param);
    static void press(QDialog *dialog, QDialogButtonBox::StandardButton which);
    Growth bareDialogGrowth(int cycles, bool modal);
    QelSimSetup *setupDialog() const { return qelSimDlgsPlugin->simSetupDialog(); }

    RYXValue m_list;
    int m_sent = 0;
    bool m_answer = true;
    QTimer m_boxCloser;
    int m_boxes = 0;
};

RYXValue tst_LongRun::command(const char *name, const RYXValue &param)
{
    RYXValue result;
    if (!ryxhost::callCommand(name, { param }, &result))
        qFatal("the runtime refused %s", name);
    return result;
}

void tst_LongRun::press(QDialog *dialog, QDialogButtonBox::StandardButton which)
{
    auto *box = dialog->findChild<QDialogButtonBox *>();
    if (!box || !box->button(which))
        qFatal("%s has no such button", dialog->metaObject()->className());
    box->button(which)->click();
}

void tst_LongRun::initTestCase()
{
    // A trace line a step would only fill the log.
    // The offscreen platform's notes on size hints say nothing either.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
        if (type != QtDebugMsg && type != QtInfoMsg
            && !message.startsWith(QLatin1String("This plugin does not support")))
            std::fprintf(stderr, "%s\n", qPrintable(message));
    });
    ryxhost::setFunction("zedazoDeSetup_save_from_dialog_cb",
                         [this](const std::vector<RYXValue> &) {
                             ++m_sent;
                             return RYXValue();
                         });
    // The cluster answers during the call, or not at all (the watchdog's
    // time-out comes instead).
    const struct
    {
        const char *function;
        const char *answer;
        bool list;
    } cluster[] = {
        { "ZedazoDeSetup_startConsole", "zedazo_deSetup_notifyClusterStarted", false },
        { "ZedazoDeSetup_requestHostData", "zedazo_deSetup_provideClusterHostData", true },
        { "ZedazoDeSetup_requestQueueData", "zedazo_deSetup_provideSimClusterQueuesData", true },
    };
    for (const auto &entry : cluster) {
        const char *answer = entry.answer;
        const bool list = entry.list;
        ryxhost::setFunction(entry.function, [this, answer, list](const std::vector<RYXValue> &) {
            if (m_answer) {
                ListRYXValue names;
                names.add_string("node01");
                names.add_string("node02");
                command(answer, list ? RYXValue(names) : ryxhost::makeInteger(1));
            }
            return RYXValue();
        });
    }
    static Registry registry;
    RegisterLibraryContents(&registry);
    QVERIFY(qelSimDlgsPlugin);
    SetupList list;
    list.simulationMode = 3;
    m_list = list.toRyx();
    // Every message box that opens is answered at once with its default.
    connect(&m_boxCloser, &QTimer::timeout, this, [this] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        ++m_boxes;
        if (QAbstractButton *button =
                    box->defaultButton() ? box->defaultButton() : box->escapeButton())
            button->click();
        else
            box->reject();
    });
    m_boxCloser.start(0);
}

// Shown the way the command shows its dialog: modeless, shown and raised,
// with a turn of the event loop before it is closed, as a person takes, or
// modal, in a loop of its own that the driver of that phase closes.
Growth tst_LongRun::bareDialogGrowth(int cycles, bool modal)
{
    QDialog dialog;
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    return growthPerCycle(cycles, [&dialog, modal] {
        if (modal) {
            dialog.exec();
            return;
        }
        dialog.show();
        dialog.raise();
        backToTheEventLoop();
        dialog.close();
    });
}

void tst_LongRun::setupDialogCycles()
{
    const int cycles = cyclesWanted(10000);
    QelSimSetup *dialog = setupDialog();
    auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("tempRemoteDirFieldDistributed"));
    QVERIFY(edit);
    const int handles = ryxhost::liveHandles();
    m_sent = 0;
    const Growth ok = growthPerCycle(cycles, [&] {
        command("zedazo_deSetup_call_dialog", m_list);
        backToTheEventLoop();
        QTest::keyClick(edit, Qt::Key_X);
        press(dialog, QDialogButtonBox::Ok);
    });
    QCOMPARE(m_sent, cycles + 100);
    QVERIFY(!dialog->isVisible());
    const Growth cancel = growthPerCycle(cycles, [&] {
        command("zedazo_deSetup_call_dialog", m_list);
        backToTheEventLoop();
        press(dialog, QDialogButtonBox::Cancel);
    });
    QCOMPARE(m_sent, cycles + 100);
    QCOMPARE(ryxhost::liveHandles(), handles);
    const Growth bare = bareDialogGrowth(cycles, false);
    report("setup dialog, load, edit, Ok", cycles, ok, bare);
    report("setup dialog, load, Cancel", cycles, cancel, bare);
}

void tst_LongRun::advancedDialogCycles()
{
    const int cycles = cyclesWanted(10000);
    // Inside the dialog's own loop: an edit and the button this phase presses.
    QTimer driver;
    connect(&driver, &QTimer::timeout, this, [] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog || qobject_cast<QMessageBox *>(dialog))
            return;
        if (auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("jobNameFieldAdvanced")))
            QTest::keyClick(edit, Qt::Key_X);
        press(dialog, pressedInAdvanced);
    });
    driver.start(0);
    const int handles = ryxhost::liveHandles();
    m_sent = 0;
    int accepted = 0;
    pressedInAdvanced = QDialogButtonBox::Ok;
    const Growth ok = growthPerCycle(cycles, [&] {
        int result = -1;
        ryxhost::toInteger(command("zedazo_deAdvancedSetup_call_dialog", m_list), &result);
        accepted += result;
    });
    QCOMPARE(accepted, cycles + 100);
    QCOMPARE(m_sent, cycles + 100);
    pressedInAdvanced = QDialogButtonBox::Cancel;
    const Growth cancel = growthPerCycle(cycles, [&] {
        int result = -1;
        ryxhost::toInteger(command("zedazo_deAdvancedSetup_call_dialog", m_list), &result);
        accepted += result;
    });
    QCOMPARE(accepted, cycles + 100);
    QCOMPARE(m_sent, cycles + 100);
    QCOMPARE(ryxhost::liveHandles(), handles);
    pressedInAdvanced = QDialogButtonBox::Ok;
    const Growth bare = bareDialogGrowth(cycles, true);
    report("advanced dialog, load, edit, Ok", cycles, ok, bare);
    report("advanced dialog, load, Cancel", cycles, cancel, bare);
}

void tst_LongRun::clusterRequests()
{
    const int requests = cyclesWanted(10000) / 10;
    QelSimSetup *dialog = setupDialog();
    command("zedazo_deSetup_call_dialog", m_list);
    QVERIFY(dialog->isVisible());
    const char *const buttons[] = { "startButtonPvm", "getHostListButtonPvm",
                                    "getQueueListButtonDistributed" };
    QList<QPushButton *> requestButtons;
    for (const char *name : buttons) {
        auto *button = dialog->findChild<QPushButton *>(QLatin1String(name));
        QVERIFY2(button, name);
        requestButtons.append(button);
    }
    const int handles = ryxhost::liveHandles();
    int cycle = 0;
    m_boxes = 0;
    // Each request answered, then the same request timed out: the watchdog's
    // timer event is delivered at once instead of after 45 s.
    const Growth growth = growthPerCycle(requests / 2, [&] {
        QPushButton *button = requestButtons.at(cycle++ % requestButtons.size());
        m_answer = true;
        button->click();
        if (!dialog->isEnabled())
            qFatal("an answered request left the dialog disabled");
        m_answer = false;
        button->click();
        QTimer *watchdog = dialog->watchdog();
        if (dialog->isEnabled() || !watchdog || !watchdog->isActive())
            qFatal("a request left no watchdog running");
        QTimerEvent timeout(watchdog->timerId());
        QCoreApplication::sendEvent(watchdog, &timeout);
        if (!dialog->isEnabled())
            qFatal("the time-out left the dialog disabled");
    });
    QCOMPARE(m_boxes, requests / 2 + 100);
    QCOMPARE(ryxhost::liveHandles(), handles);
    press(dialog, QDialogButtonBox::Cancel);
    const Growth bare = bareDialogGrowth(requests / 2, false);
    report("cluster request answered, timed out", requests / 2, growth, bare);
}

QTEST_MAIN(tst_LongRun)
#include "tst_longrun.moc"
