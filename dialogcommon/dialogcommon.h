// SPDX-License-Identifier: BSD-3-Clause
#ifndef DIALOGCOMMON_H
#define DIALOGCOMMON_H

#include <QList>
#include <QString>
#include <QStringList>
#include <Qt>

#include <initializer_list>
#include <optional>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDialog;
class QDialogButtonBox;
class QObject;
class QWidget;

// The pieces that the simulation setup dialog and the advanced job dialog
// share, so that both map records onto widgets in the same way.
namespace DialogCommon {

// A row of radio buttons for a choice numbered from 1: a group owned by
// `owner` that gives the buttons their numbers in order, and keeps the row's
// tab stop on its checked button (keepTabStopOnChecked).
QButtonGroup *choiceGroup(QObject *owner, std::initializer_list<QAbstractButton *> buttons);
// Checks the button of `value`; a value without a button leaves every button
// as it is.
void checkChoice(const QButtonGroup *choice, int value);
// Tab stops at one button of a row of radio buttons. Qt makes it the one
// that last had the focus; this makes it the checked one, now and whenever
// another is checked: by the host's settings list, a click, a shortcut or a screen
// reader's action. So Tab enters the row at the choice, where Space does not
// change it.
void keepTabStopOnChecked(const QButtonGroup *row);
// Gives the Apply and Help buttons of `box` their texts from the plug-in's
// catalogue in the form's context `formContext`, which carry their Alt
// shortcuts. Where no catalogue translates them they keep Qt's own texts,
// translated by Qt's catalogue or not.
void translateStandardButtons(QDialogButtonBox *box, const char *formContext);
// The number of the checked button, or `current` when none is checked.
int checkedChoice(const QButtonGroup *choice, int current);

// Check states travel as Qt check-state numbers (0 and 2); any other nonzero
// number reads as checked.
void setCheckState(QCheckBox *box, int state);
int checkStateOf(const QCheckBox *box);

// Refills `combo` with `entries` in order. With a selection, the entry of
// exactly that text (letter case counts) becomes current; without one, or
// when it is not listed, the first entry is current (none for no entries).
// Once a combo has shown a long list, it shows a shared copy of `entries`
// through a string list model, so a refill is one model reset instead of an
// item object per entry; either way it emits (currentIndexChanged,
// currentTextChanged) what clear(), addItems() and setCurrentIndex() emit.
void fillCombo(QComboBox *combo, const QStringList &entries,
               const std::optional<QString> &selection = std::nullopt);
// The same with the place of the selection already known (the record's
// reconcile step found it): entry `current` becomes current; -1 leaves the
// first entry current.
void fillCombo(QComboBox *combo, const QStringList &entries, int current);

// What Ok does in both dialogs, whose accept() saves the widgets and sends
// the record to the host: accept(), then done(QDialog::Accepted). The host's
// save callback may call back into the plug-in and close or even delete the
// dialog; one deleted there is not touched again.
void acceptThenClose(QDialog *dialog);

// The title of every warning box of a dialog, translated in the dialog's
// class context.
QString warningTitle(const QWidget *dialog);
// A modal warning box over `dialog` with one Ok button; returns when the
// user has closed it.
void showWarning(QWidget *dialog, const QString &text);

// The first widget of `area` that Tab reaches in its window: shown, enabled
// and taking focus by Tab (of a row of radio buttons, its tab stop). Null
// when `area` has none.
QWidget *firstField(QWidget *area);
// Gives `widget` the focus, also while its window is not active yet (it is
// then the focus widget the window shows on activation). Does nothing for
// null.
void focusField(QWidget *widget);

} // namespace DialogCommon

#endif // DIALOGCOMMON_H
