// SPDX-License-Identifier: BSD-3-Clause
#ifndef ACCESSIBLE_H
#define ACCESSIBLE_H

#include <QString>
#include <QStringList>

#include <initializer_list>

class QAbstractButton;
class QStackedWidget;
class QWidget;

// What a screen reader says of the plug-in's own widgets where Qt's defaults
// leave it silent: a combo box's current entry, the label of a row of radio
// buttons, a radio button checked by its shortcut, the name of the setup
// dialog's page, and messages of the dialog's own (waiting for the cluster,
// what the answer brought). It answers through an accessibility factory for
// the widgets of the dialogs that adopt() took in, and for no other widget of
// the host.
namespace Accessible {

// Installs the factory; once only, however often it is called. remove()
// takes it out again, before the library goes.
void install();
void remove();

// Takes the widgets of `dialog` under the factory: its combo boxes, radio
// buttons and stacked pages. Call once its form is built.
void adopt(QWidget *dialog);

// The row `buttons` is named by `label` (a QLabel, or any widget whose
// accessible name says it): a screen reader says it when the focus enters
// the row, not when it moves within it.
void labelRow(QWidget *label, std::initializer_list<QAbstractButton *> buttons);
// The row is named by `name` alone: there is no label to point to.
void nameRow(const QString &name, std::initializer_list<QAbstractButton *> buttons);

// The pages of `stack` are named `names` in order; a screen reader says the
// name as the focus enters the stack and as the page changes.
void namePages(QStackedWidget *stack, const QStringList &names);

// Says `text` through the screen reader, as a notification of `dialog`, a
// moment later (the events of the change it tells of go first); a newer
// text takes the place of one not said yet.
void announce(QWidget *dialog, const QString &text);

// The latest texts that announce() said for `dialog`, oldest first; for
// diagnostics and tests.
QStringList announced(const QWidget *dialog);

// A widget's text as a screen reader says it: without the "&" that marks
// its shortcut.
QString withoutMnemonic(const QString &text);

} // namespace Accessible

#endif // ACCESSIBLE_H
