// SPDX-License-Identifier: BSD-3-Clause
// Opening and reloading both dialogs through the command table, beside the
// same Designer form on a bare QDialog filled by plain widget calls with the
// values it reads from the same settings list (BenchForms::read). The
// cursor does not blink on either side: a blink that falls into a measured
// block would paint a line edit on one side only. Every case ends with the events that showing
// posts handled, so each side pays its first paint. QtTest may run a benchmark function more than
// once (a warm-up, a calibration), so each run of an open case starts from a fresh plug-in object,
// which has no dialog yet, and from no floor dialog. Functions run in declaration order: each open
// comes before its reloads. Row tags are "<figure> <ours|floor>"; scripts/bench.sh pairs them.

#include "benchforms.h"
#include "benchlists.h"
#include "qelsimdlgsplugin.h"
#include "qelsimsetup.h"
#include "ryxhost.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

const char *const setupCommand = "zedazo_deSetup_call_dialog";
const char *const advancedCommand = "zedazo_deAdvancedSetup_call_dialog";
constexpr int entries = 3;

// Shows a form on a dialog of its own up to its first paint, then drops it.
template<typename Form>
void warmUp(void (*fill)(Form &, const BenchForms::Values &), const ListRYXValue &list)
{
    QDialog dialog;
    Form form;
    form.setupUi(&dialog);
    fill(form, BenchForms::read(list));
    dialog.show();
    QApplication::processEvents();
}

// Hides every window the cases before left shown (the dialogs of earlier
// plug-in objects, the floors' forms), so that each first open starts with
// no other window shown: a modal dialog blocks every shown window, which
// costs per window.
void hideOtherWindows()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows)
        window->hide();
    QApplication::processEvents();
}

// Rejects the modal dialog that runs next, from inside its loop.
void rejectWhenShown()
{
    QTimer::singleShot(0, [] {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            dialog->reject();
    });
}

void rows(const char *figure)
{
    QTest::addColumn<bool>("ours");
    QTest::addRow("%s ours", figure) << true;
    QTest::addRow("%s floor", figure) << false;
}

} // namespace

class BenchDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void openSetup_data() { rows("open setup"); }
    void openSetup();
    void reloadSetup_data() { rows("reload setup"); }
    void reloadSetup();
    void openAdvanced_data() { rows("open advanced"); }
    void openAdvanced();
    void reloadAdvanced_data() { rows("reload advanced"); }
    void reloadAdvanced();

private:
    // Puts a fresh plug-in object where the commands find it.
    void freshPlugin();

    std::vector<std::unique_ptr<QelSimDlgsPlugin>> plugins;
    ListRYXValue list;
    std::unique_ptr<QDialog> setupFloor;
    Ui::QelSimSetupClass setupUi;
    std::unique_ptr<QDialog> advancedFloor;
    Ui::QelAdvancedSimSetupClass advancedUi;
};

void BenchDialogs::initTestCase()
{
    BenchLists::silenceDebugLines();
    QVERIFY(BenchLists::startPlugin());
    QApplication::setCursorFlashTime(0);
    list = BenchLists::setupList(entries, entries);

    // What the first window of a process pays once (style, fonts, platform
    // window) is paid here, by forms that are then thrown away.
    warmUp<Ui::QelSimSetupClass>(&BenchForms::fillSetup, list);
    warmUp<Ui::QelSimSetupClass>(&BenchForms::fillSetup, list);
    warmUp<Ui::QelAdvancedSimSetupClass>(&BenchForms::fillAdvanced, list);
}

void BenchDialogs::freshPlugin()
{
    plugins.push_back(std::make_unique<QelSimDlgsPlugin>());
    qelSimDlgsPlugin = plugins.back().get();
}

void BenchDialogs::openSetup()
{
    QFETCH(bool, ours);
    hideOtherWindows();
    if (ours) {
        freshPlugin();
        QBENCHMARK_ONCE {
            ryxhost::callCommand(setupCommand, { list });
            QApplication::processEvents();
        }
        QVERIFY(qelSimDlgsPlugin->simSetupDialog()->isVisible());
    } else {
        setupFloor.reset();
        QBENCHMARK_ONCE {
            setupFloor = std::make_unique<QDialog>();
            setupUi.setupUi(setupFloor.get());
            BenchForms::fillSetup(setupUi, BenchForms::read(list));
            setupFloor->show();
            setupFloor->raise();
            QApplication::processEvents();
        }
    }
}

void BenchDialogs::reloadSetup()
{
    QFETCH(bool, ours);
    // Run by itself (as scripts/bench.sh runs it, to average many reloads
    // under callgrind), this case opens both sides first, unmeasured.
    if (!setupFloor) {
        setupFloor = std::make_unique<QDialog>();
        setupUi.setupUi(setupFloor.get());
        BenchForms::fillSetup(setupUi, BenchForms::read(list));
        setupFloor->show();
    }
    if (ours) {
        ryxhost::callCommand(setupCommand, { list });
        QApplication::processEvents();
        QBENCHMARK {
            ryxhost::callCommand(setupCommand, { list });
            QApplication::processEvents();
        }
    } else {
        QBENCHMARK {
            BenchForms::fillSetup(setupUi, BenchForms::read(list));
            setupFloor->show();
            setupFloor->raise();
            QApplication::processEvents();
        }
    }
}

void BenchDialogs::openAdvanced()
{
    QFETCH(bool, ours);
    hideOtherWindows();
    if (ours) {
        freshPlugin();
        QBENCHMARK_ONCE {
            rejectWhenShown();
            ryxhost::callCommand(advancedCommand, { list });
        }
    } else {
        advancedFloor.reset();
        QBENCHMARK_ONCE {
            advancedFloor = std::make_unique<QDialog>();
            advancedUi.setupUi(advancedFloor.get());
            BenchForms::fillAdvanced(advancedUi, BenchForms::read(list));
            rejectWhenShown();
            advancedFloor->exec();
        }
    }
}

void BenchDialogs::reloadAdvanced()
{
    QFETCH(bool, ours);
    if (!advancedFloor) {
        advancedFloor = std::make_unique<QDialog>();
        advancedUi.setupUi(advancedFloor.get());
    }
    if (ours) {
        rejectWhenShown();
        ryxhost::callCommand(advancedCommand, { list });
        QBENCHMARK {
            rejectWhenShown();
            ryxhost::callCommand(advancedCommand, { list });
        }
    } else {
        QBENCHMARK {
            BenchForms::fillAdvanced(advancedUi, BenchForms::read(list));
            rejectWhenShown();
            advancedFloor->exec();
        }
    }
}

QTEST_MAIN(BenchDialogs)
#include "bench_dialogs.moc"
