// SPDX-License-Identifier: BSD-3-Clause
#ifndef QELADVANCEDSIMSETUP_H
#define QELADVANCEDSIMSETUP_H

#include <QDialog>
#include <QString>

#include <memory>

class ListRYXValue;
class QAbstractButton;
class QButtonGroup;
class QShowEvent;
class SimSetupData;

namespace Ui {
class QelAdvancedSimSetupClass;
}

// The modal dialog with the options of one job submitted to a distributed
// queue. The host runs it with exec(); Ok checks the "after jobs" list, then
// saves the widgets into the record and sends the record to the host before
// the dialog closes with 1. Cancel closes it with 0 and sends nothing.
// Slot names and trace texts are the host's contract, irregular spelling and
// letter case included (ui_setStartAtTimeEditmode): do not "correct" them.
class QelAdvancedSimSetup : public QDialog
{
    Q_OBJECT
public:
    explicit QelAdvancedSimSetup(QWidget *parent = nullptr, Qt::WindowFlags flags = {});
    ~QelAdvancedSimSetup() override;

    // Replaces the record by a fresh one read from the host's settings list
    // and loads the widgets from it.
    void loadFromRyxInvokeArgs(const ListRYXValue &list);
    void loadDialog(SimSetupData *record);
    // Writes the widgets into `record`; without one, a fresh record is made
    // and becomes the dialog's record. Returns the record written.
    SimSetupData *saveDialog(SimSetupData *record);
    // Empty when the entries pass, otherwise the message for the user.
    QString validateStartAfterJobs() const;
    void displayWarning(const QString &text);

public slots:
    void accept() override;
    void reject() override;

protected:
    // Opening the dialog puts the focus into its first field.
    void showEvent(QShowEvent *event) override;

private slots:
    void ui_controlButtonPressed(QAbstractButton *button);
    void ui_setEmailNotificationEditMode(bool state);
    void ui_setStartAtTimeEditmode(bool state);
    void ui_setStartAfterJobEditMode(bool state);
    void ui_setEndAtTimeEditMode(bool state);
    void ui_setShellCommandEditMode(bool state);
    void ui_setResourceStringEditMode(bool state);

private:
    // The rows of radio buttons, each a choice numbered from 1, with Tab
    // entering each row at its checked button; the standard buttons get the
    // catalogue's shortcuts.
    void setUpChoices();
    // Every text whole at any font, language and length of name: the
    // window fits its texts when shown, the combos elide long entries.
    void fitToTexts();
    // What a screen reader says beyond Qt's defaults: the labels of the rows
    // of radio buttons.
    void setUpAccessibility();
    // After the refusal of the job list: the focus in that field, its text
    // selected for typing over.
    void focusStartAfterJobs();

    // The form; its widgets belong to the dialog through Qt's parent tree.
    std::unique_ptr<Ui::QelAdvancedSimSetupClass> ui;
    // Start modes 1 to 3, expire modes 1 and 2.
    QButtonGroup *startModeChoice = nullptr;
    QButtonGroup *expireModeChoice = nullptr;
    // Shared so that a step that hands the record to the host can keep it
    // alive while the host loads the next one.
    std::shared_ptr<SimSetupData> setupData;
};

#endif // QELADVANCEDSIMSETUP_H
