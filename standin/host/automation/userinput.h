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
//
// Qt Test's QTest::mouseClick and QTest::keyClicks do much the same, but
// they belong to the test library, which a program people run does not link,
// and they aim a click at the middle of a widget, where a stretched check box
// has empty space rather than its indicator.
namespace UserInput {

void click(QAbstractButton *button);
// Selects the whole text, as a user does before typing over it, and types
// `text` in its place; an empty text deletes the selection.
void replaceText(QLineEdit *edit, const QString &text);
void pressKey(QWidget *widget, QKeyCombination key, const QString &text = QString());
} // namespace UserInput

#endif // USERINPUT_H
