// SPDX-License-Identifier: BSD-3-Clause
#ifndef USERINPUT_H
#define USERINPUT_H

#include "qtcompat.h"
#include <QString>

class QAbstractButton;
class QLineEdit;
class QWidget;

// What a user does with mouse and keyboard, as the events a widget receives:
// a click is a press and a release of the left button over the spot that
// reacts, typing is one key event a character.
class UserInput
{
public:
    static void click(QAbstractButton *button);
    // Selects the whole text, as a user does before typing over it, and types
    // `text` in its place; an empty text deletes the selection.
    static void replaceText(QLineEdit *edit, const QString &text);
    static void pressKey(QWidget *widget, QKeyCombination key, const QString &text = QString());
};

#endif // USERINPUT_H
