// SPDX-License-Identifier: BSD-3-Clause
#ifndef QELSIMSETUP_H
#define QELSIMSETUP_H

#include <QDialog>
#include <QString>

#include <memory>

class ClusterRequest;
class ListRYXValue;
class QAbstractButton;
class QButtonGroup;
class QShowEvent;
class QTimer;
class SimSetupData;

namespace Ui {
class QelSimSetupClass;
}

// The simulation setup dialog: where simulations run (this computer, a remote
// computer, a distributed cluster with queues) and the settings of each mode.
// Modeless; loaded from the host's settings list, which goes back to the
// host on Ok and Apply. It also starts and stops the PVM cluster, asks the
// host for the cluster's hosts and queues, and checks the submit host.
class QelSimSetup : public QDialog
{
    Q_OBJECT
public:
    explicit QelSimSetup(QWidget *parent = nullptr, Qt::WindowFlags flags = {});
    ~QelSimSetup() override;

    // Replaces the record by one read from the host's settings list and loads
    // the widgets.
    void loadFromRyxInvokeArgs(const ListRYXValue &list);

    // The host's answers to the cluster requests.
    void startPvmClusterActionSucceeded(int value);
    void getPvmClusterSetupActionSucceeded(const ListRYXValue &list);
    void getSimClusterQueuesActionSucceeded(const ListRYXValue &list);

    // A modal warning box over the dialog, titled "ZedAzo", with one Ok button.
    void displayWarning(const QString &text);

    // The watchdog of the latest cluster request, null before the first; for
    // diagnostics and tests.
    QTimer *watchdog() const;

public slots:
    void accept() override;
    void reject() override;
    void startPvmClusterAction();
    void stopPvmClusterAction();
    void getPvmClusterSetupAction();
    void getSimClusterQueuesAction();
    void checkDistributedSetupAction();

protected:
    // Opening the dialog puts the focus into the page it shows.
    void showEvent(QShowEvent *event) override;

private slots:
    void controlButtonPressed(QAbstractButton *button);
    void ui_setEmailNotificationEditMode(bool enabled);
    void ui_setResourceStringEditMode(bool enabled);
    void ui_resetEmptyFieldEntries();
    void startPvmClusterActionFailed();
    void stopPvmClusterActionFailed();
    void getPvmClusterSetupActionFailed();
    void getSimClusterQueuesActionFailed();
    void checkDistributedSetupActionFailed();

private:
    // The rows of radio buttons, each a choice numbered from 1, with Tab
    // entering each row at its checked button; the standard buttons get the
    // catalogue's shortcuts.
    void setUpChoices();
    // Every text whole at any font, language and length of name: the
    // window fits its texts when shown, the combos elide long entries.
    void fitToTexts();
    // What a screen reader says beyond Qt's defaults: the names of the rows
    // of radio buttons and of the pages.
    void setUpAccessibility();
    // Focuses the first field of the page shown, or the checked mode button
    // when that page has none the user can change.
    void focusCurrentPage();

    void loadDialog(SimSetupData *record);
    void loadDialog_remoteHostList(SimSetupData *record);
    void loadDialog_queueList(SimSetupData *record);
    // Copies the widgets into `record`; given none, into a fresh record that
    // becomes the dialog's own. Returns the record it filled.
    SimSetupData *saveDialog(SimSetupData *record);

    // Replaces the request under way, and with it the watchdog, by a fresh
    // one; the old one is destroyed, so its time-out can no longer arrive.
    void renewWatchdog();
    // Starts a fresh request whose time-out runs `timeoutSlot` and disables
    // the dialog until an answer or the time-out comes; `origin` is the
    // button that asked.
    void awaitAnswer(void (QelSimSetup::*timeoutSlot)(), QWidget *origin);
    // Any answer ends the request under way, whichever it is, and the wait.
    void answerArrived();
    // A list the host answered with goes into the record (`take`), which
    // reconciles its selection (`reconcile`); then the combo is refilled
    // (`load`).
    void takeAnswer(const ListRYXValue &list, void (SimSetupData::*take)(const ListRYXValue &),
                    void (SimSetupData::*reconcile)(), void (QelSimSetup::*load)(SimSetupData *));
    // A request's time-out: the warning, then the wait ends.
    void reportTimeOut(const char *text);
    // The wait is over: the dialog is enabled, and the focus, which
    // disabling it took away, goes back to the button that asked.
    void endWait();

    // The form; its widgets belong to the dialog through Qt's parent tree.
    std::unique_ptr<Ui::QelSimSetupClass> ui;
    // Maps the simulation mode buttons to modes 1 to 3 (mode 4 shows on the
    // remote button), which are pages 0 to 2; deleted by the destructor.
    QButtonGroup *modeMapper = nullptr;
    // Process modes 1 to 3, submit modes 1 and 2.
    QButtonGroup *processModeChoice = nullptr;
    QButtonGroup *submitModeChoice = nullptr;
    // Shared so that code which runs a host call can keep the record alive
    // while the host loads a new one into the dialog.
    std::shared_ptr<SimSetupData> setupData;
    // The latest cluster request; null before the first.
    std::unique_ptr<ClusterRequest> request;
    QString useLocalDirText;
};

#endif // QELSIMSETUP_H
