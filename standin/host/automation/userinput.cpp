// SPDX-License-Identifier: BSD-3-Clause
#include "userinput.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>

namespace {

// A check box or radio button reacts to its indicator and its label only,
// and a stretched one has empty space in its middle: aim at the indicator.
QPoint spotOf(QAbstractButton *button)
{
    QStyle::SubElement indicator;
    if (qobject_cast<QCheckBox *>(button))
        indicator = QStyle::SE_CheckBoxIndicator;
    else if (qobject_cast<QRadioButton *>(button))
        indicator = QStyle::SE_RadioButtonIndicator;
    else
        return button->rect().center();
    // The style works out the indicator's place from the option: initFrom() brings the widget's
    // rectangle, state and layout direction, so in a right-to-left layout the spot moves to the
    // other side.
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    return button->style()->subElementRect(indicator, &option, button).center();
}

void sendMouse(QWidget *widget, QEvent::Type type, QPoint at, Qt::MouseButtons buttons)
{
    // `buttons` is what is held down after the event: the left button for a press, none for a
    // release.
    QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)), Qt::LeftButton, buttons,
                      Qt::NoModifier);
    // Delivered at once, not queued: if a handler opens a modal window, this returns only after
    // that window has closed.
    QApplication::sendEvent(widget, &event);
}

} // namespace

void UserInput::click(QAbstractButton *button)
{
    // Taken once, so that press and release hit the same spot even if a slot of pressed() changes
    // the layout.
    const QPoint at = spotOf(button);
    const QPointer<QAbstractButton> guard(button);
    sendMouse(button, QEvent::MouseButtonPress, at, Qt::LeftButton);
    // A slot of pressed() may have taken the button away.
    if (guard)
        sendMouse(button, QEvent::MouseButtonRelease, at, Qt::NoButton);
}

void UserInput::replaceText(QLineEdit *edit, const QString &text)
{
    edit->setFocus(Qt::MouseFocusReason);
    // The platform's own shortcut for selecting everything; a sequence can hold several
    // combinations, and the first is used.
    const QKeyCombination selectAll = keyCombinationAt(QKeySequence(QKeySequence::SelectAll), 0);
    pressKey(edit, selectAll);
    if (text.isEmpty()) {
        pressKey(edit, QKeyCombination(Qt::Key_Backspace));
        return;
    }
    // Goes by code points, not QChars, so that a character outside the basic plane stays one key
    // event instead of two halves. For "a" the key is 0x41, Qt::Key_A, with the text "a"; "é" is
    // above 0x7F and goes as Key_unknown. The line edit inserts the text, not the key.
    for (const char32_t codePoint : text.toUcs4()) {
        const QString character = QString::fromUcs4(&codePoint, 1);
        const int key =
                codePoint < 0x80 ? character.toUpper().at(0).unicode() : int(Qt::Key_unknown);
        pressKey(edit, QKeyCombination(Qt::Key(key)), character);
    }
}

// A key press the widget ignores passes on to its parents, which is how Escape sent to a line edit
// reaches its dialog.
void UserInput::pressKey(QWidget *widget, QKeyCombination key, const QString &text)
{
    QKeyEvent press(QEvent::KeyPress, key.key(), key.keyboardModifiers(), text);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key.key(), key.keyboardModifiers(), text);
    QApplication::sendEvent(widget, &release);
}
