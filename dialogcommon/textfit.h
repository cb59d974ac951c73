// SPDX-License-Identifier: BSD-3-Clause
#ifndef TEXTFIT_H
#define TEXTFIT_H

#include <QString>

class QComboBox;
class QDialog;
class QFontMetrics;
class QWidget;

// The forms were drawn for one font, one language and names of a few
// letters. These helpers keep every text whole with any font, catalogue and
// length of name, by size constraints alone: the forms' widgets, layouts and
// texts stay as drawn.
namespace DialogCommon {

// Fits `dialog` to its texts whenever it is shown or its font, style or
// language changes: a label or button whose form minimum is narrower than its
// text gets its text's width as minimum; a widget placed by geometry is as
// large as its contents ask and its box holds it; and the dialog opens at the
// larger of its own size and the size its contents ask for. The form's own
// minimums are taken when this is called, so call it after setupUi().
void keepTextsWhole(QDialog *dialog);

// A combo box whose entries may be of any length (the host's or an engine's
// names): its size asks for room for `shownLetters` letters whatever its
// entries, and it shows its current entry whole where it fits, else its
// beginning ended by "…". The entries themselves stay whole.
void elideLongEntries(QComboBox *combo, int shownLetters = 20);

// Call before refilling a combo given elideLongEntries(), so that the combo
// still asks room for its letters and does not lay out every new entry.
void aboutToRefill(QComboBox *combo);

// What a field `width` pixels wide shows of `text` in `metrics`: the text
// when it fits, else its beginning ended by "…". Lays out no more of a long
// text than the width can show.
QString elidedToWidth(const QString &text, const QFontMetrics &metrics, int width);

// Every line edit of `area` shows the beginning of its text, where a path or
// a name tells itself apart from another, rather than its end. Call it after
// each load: the cursor goes to the beginning in a hidden field, and in a
// shown one only where its text is too wide for it, then or later (a
// narrower window, a larger font), until the person moves it.
void showBeginnings(QWidget *area);

} // namespace DialogCommon

#endif // TEXTFIT_H
