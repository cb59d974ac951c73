// SPDX-License-Identifier: BSD-3-Clause
#include "textfit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QHash>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QShowEvent>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QStylePainter>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace DialogCommon {

namespace {

// The width a widget's text asks of its layout: its size hint where its
// policy does not let it shrink, else its minimum size hint.
int textWidthOf(const QWidget *widget)
{
    return widget->sizePolicy().horizontalPolicy() & QSizePolicy::ShrinkFlag
            ? widget->minimumSizeHint().width()
            : widget->sizeHint().width();
}

// A widget that the form placed by geometry inside a widget without a layout.
bool placedByGeometry(const QWidget *widget)
{
    const QWidget *parent = widget->parentWidget();
    return !widget->isWindow() && widget->layout() && parent && !parent->layout();
}

// Refits a dialog to its texts; lives as long as the dialog.
class TextFitter : public QObject
{
public:
    explicit TextFitter(QDialog *dialog) : QObject(dialog), dialog(dialog)
    {
        const QList<QWidget *> widgets = dialog->findChildren<QWidget *>();
        for (QWidget *widget : widgets) {
            const bool texted =
                    qobject_cast<QLabel *>(widget) || qobject_cast<QAbstractButton *>(widget);
            if (texted && widget->minimumWidth() > 0) {
                formMinimumWidths.emplace_back(widget, widget->minimumWidth());
                widget->installEventFilter(this);
            }
            if (placedByGeometry(widget))
                placed.append(widget);
        }
        for (const QPointer<QWidget> &widget : qAsConst(placed))
            formMinimumSizes.insert(widget->parentWidget(), widget->parentWidget()->minimumSize());
        dialog->installEventFilter(this);
        const QList<QLineEdit *> fields = dialog->findChildren<QLineEdit *>();
        for (QLineEdit *field : fields)
            field->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != dialog) {
            if (event->type() == QEvent::FocusIn)
                if (auto *field = qobject_cast<QLineEdit *>(watched))
                    return focusedOnShow(field, static_cast<QFocusEvent *>(event));
            // A text hidden when the dialog was fitted is fitted as it shows.
            if (event->type() == QEvent::Show && dialog->isVisible())
                fitText(static_cast<QWidget *>(watched));
            return false;
        }
        switch (event->type()) {
        case QEvent::Show:
            if (!static_cast<QShowEvent *>(event)->spontaneous())
                fit();
            break;
        case QEvent::FontChange:
        case QEvent::StyleChange:
        case QEvent::LanguageChange:
            if (dialog->isVisible())
                fit();
            break;
        default:
            break;
        }
        return false;
    }

private:
    // A dialog being shown hands its first field the focus as if by Tab
    // before the field has it, and the field selects its text with the
    // cursor at its end, so that it shows the end of a long text. Handled
    // here, it selects its text from the end to the beginning instead.
    static bool focusedOnShow(QLineEdit *field, QFocusEvent *event)
    {
        if (event->reason() != Qt::TabFocusReason || QApplication::focusWidget() == field)
            return false;
        static_cast<QObject *>(field)->event(event);
        if (field->selectedText() == field->text())
            field->setSelection(int(field->text().size()), -int(field->text().size()));
        return true;
    }

    void fit()
    {
        // A label or button of a form minimum below its text's width would
        // be cut whenever its row runs short of room. One the dialog hides
        // is not measured until it shows.
        for (const auto &[widget, formMinimum] : formMinimumWidths) {
            if (widget && !widget->isHidden())
                fitMinimum(widget, formMinimum);
        }
        // A widget placed by geometry is as large as its contents ask, and
        // its box no smaller than what holds it with the margin it was
        // placed at.
        for (const QPointer<QWidget> &widget : qAsConst(placed)) {
            if (!widget)
                continue;
            widget->resize(widget->size().expandedTo(widget->sizeHint()));
            QWidget *box = widget->parentWidget();
            const QRect holds = widget->geometry();
            const QSize needs(holds.right() + 1 + holds.left(), holds.bottom() + 1 + holds.left());
            box->setMinimumSize(formMinimumSizes.value(box).expandedTo(needs));
        }
        if (QLayout *layout = dialog->layout())
            layout->activate();
        // Opened at the larger of its own width and the width its contents
        // ask. Its layout keeps it tall enough for every text; no field
        // grows with more height.
        const QSize size(std::max(dialog->width(), dialog->sizeHint().width()), dialog->height());
        if (size != dialog->size())
            dialog->resize(size);
    }

    void fitText(QWidget *widget)
    {
        for (const auto &[texted, formMinimum] : formMinimumWidths) {
            if (texted == widget)
                fitMinimum(widget, formMinimum);
        }
    }

    static void fitMinimum(QWidget *widget, int formMinimum)
    {
        widget->setMinimumWidth(std::max(formMinimum, textWidthOf(widget)));
    }

    QDialog *const dialog;
    std::vector<std::pair<QPointer<QWidget>, int>> formMinimumWidths;
    QList<QPointer<QWidget>> placed;
    QHash<QWidget *, QSize> formMinimumSizes;
};

// QComboBox fills its style option in a protected function; named through a
// class of its own, the function is QComboBox's to call on any combo.
struct ComboOption : QComboBox
{
    using QComboBox::initStyleOption;
};

// Keeps a combo box asking room for a number of letters whatever its
// entries, and paints its current entry elided to the room its edit field
// has.
//
// QComboBox bounds its size hint so under the policy
// AdjustToMinimumContentsLengthWithIcon, but setting that policy (as setting
// an icon size) makes the combo's popup, its list view and their ties to the
// model at once, which costs about what the rest of the combo does, and the
// list view then follows every refill. Under Qt's default policy the combo
// asks the larger of the letters' room and its widest entry, and measures
// its entries only when its hint is asked after it was made, first shown,
// or given another font or style; it keeps that hint through refills. So
// the combo keeps the default while its entries are few and fit the room
// (then both policies ask the same but for the 4 pixels the bound keeps for
// an icon), and takes the bound, for good, at the first of those moments
// that finds an entry too wide or entries too many to measure.
class LongEntries : public QObject
{
    Q_OBJECT
public:
    LongEntries(QComboBox *combo, int shownLetters) : QObject(combo), combo(combo)
    {
        combo->setMinimumContentsLength(shownLetters);
        // Asked now, the hint is of the entries the combo has, mostly none.
        judge();
        if (!bounded)
            combo->sizeHint();
        combo->installEventFilter(this);
    }

    // Before a refill: a hint Qt will measure again is measured now, of the
    // entries that were found to fit, so that the refill's entries are not.
    void refilling()
    {
        if (!bounded && mayMeasure)
            combo->sizeHint();
        mayMeasure = false;
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Paint:
            return paint();
        case QEvent::Show:
            if (shown)
                return false;
            shown = true;
            Q_FALLTHROUGH();
        case QEvent::FontChange:
        case QEvent::StyleChange:
            // Qt is about to forget the hint and measure the entries when
            // next asked.
            judge();
            mayMeasure = !bounded;
            return false;
        default:
            return false;
        }
    }

private:
    // Takes the bound where Qt would measure an entry too wide for the room
    // or too many entries.
    void judge()
    {
        if (!bounded && tooWideOrMany())
            bound();
    }

    bool tooWideOrMany() const
    {
        const int count = combo->count();
        // Measuring each entry costs more than the bound past some dozens.
        constexpr int entriesWorthMeasuring = 64;
        if (count > entriesWorthMeasuring)
            return true;
        const QFontMetrics metrics = combo->fontMetrics();
        // How QComboBox measures the room and each entry.
        const int room =
                combo->minimumContentsLength() * metrics.horizontalAdvance(QLatin1Char('X'));
        for (int i = 0; i < count; ++i) {
            const QString text = combo->itemText(i);
            // A text of a few times more letters than the room has pixels
            // is too wide, bar marks that combine with the one before; it
            // is not laid out.
            if (text.size() > 4 * room || metrics.boundingRect(text).width() > room)
                return true;
        }
        return false;
    }

    void bound()
    {
        bounded = true;
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        // That policy keeps room for an icon, which would make the combo
        // taller than its text asks; the entries have none.
        combo->setIconSize(QSize(0, 0));
    }

    // Paints the combo as QComboBox does, with the current entry elided.
    bool paint()
    {
        if (combo->isEditable())
            return false;
        QStylePainter painter(combo);
        painter.setPen(combo->palette().color(QPalette::Text));
        QStyleOptionComboBox option;
        void (QComboBox::*const initOption)(QStyleOptionComboBox *) const =
                &ComboOption::initStyleOption;
        (combo->*initOption)(&option);
        painter.drawComplexControl(QStyle::CC_ComboBox, option);
        if (combo->currentIndex() < 0 && !combo->placeholderText().isEmpty()) {
            option.palette.setBrush(QPalette::ButtonText, option.palette.placeholderText());
            option.currentText = combo->placeholderText();
        }
        // The styles draw the label one pixel in from either side of the
        // edit field.
        const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                           QStyle::SC_ComboBoxEditField, combo);
        int room = field.width() - 2;
        if (!option.currentIcon.isNull())
            room -= option.iconSize.width() + 4;
        // Elided again only when the entry, the font or the room changed:
        // a combo repaints at each refill, mostly with the same entry.
        if (room != elidedRoom || option.currentText != whole || combo->font() != elidedFont) {
            whole = option.currentText;
            elidedFont = combo->font();
            elidedRoom = room;
            elided = elidedToWidth(whole, combo->fontMetrics(), room);
        }
        option.currentText = elided;
        painter.drawControl(QStyle::CE_ComboBoxLabel, option);
        return true;
    }

    QComboBox *const combo;
    // The combo is under QComboBox's bound.
    bool bounded = false;
    // The combo has had its first Show.
    bool shown = false;
    // Qt has forgotten the hint since it was last asked.
    bool mayMeasure = false;
    QString whole;
    QFont elidedFont;
    int elidedRoom = -1;
    QString elided;
};

// QLineEdit fills its style option in a protected function, as QComboBox.
struct FieldOption : QLineEdit
{
    using QLineEdit::initStyleOption;
};

// Keeps a field showing the beginning of the text a load gave it. A text
// that fits its field shows the same wherever the cursor stands; a wider one
// shows the part around the cursor, which setText() leaves at the end. So
// in a shown field, whose repaint a moved cursor costs, the cursor goes to
// the beginning only where the text is wider than its field, now or later
// (a narrower window, a larger font), until the person places the cursor
// or selects. A field loaded while hidden is judged as it shows, before it
// paints: unmeasured the first time it shows a text, the cursor goes to the
// beginning.
class FieldBeginning : public QObject
{
public:
    explicit FieldBeginning(QLineEdit *field) : QObject(field), field(field)
    {
        field->installEventFilter(this);
        connect(field, &QLineEdit::cursorPositionChanged, this, [this] { asLoaded = false; });
        connect(field, &QLineEdit::selectionChanged, this, [this] { asLoaded = false; });
    }

    // The load has set the field's text. A shown field moves its cursor
    // only where that changes what it shows. A hidden one, whose width may
    // not be its own yet, is judged as it is shown, before it paints.
    void loaded()
    {
        toBeginningOnShow = !field->isVisible();
        if (!toBeginningOnShow && !fits())
            field->setCursorPosition(0);
        asLoaded = field->cursorPosition() != 0;
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::StyleChange:
            roomWidth = -1;
            Q_FALLTHROUGH();
        case QEvent::Resize:
        case QEvent::FontChange:
            // A hidden field is resized as it is shown, just before its Show.
            if (!toBeginningOnShow && asLoaded && !field->hasSelectedText() && !fits())
                field->setCursorPosition(0);
            break;
        case QEvent::Show:
            if (asLoaded && !field->hasSelectedText() && (firstSight() || !fits()))
                field->setCursorPosition(0);
            toBeginningOnShow = false;
            break;
        case QEvent::MouseButtonPress:
        case QEvent::KeyPress:
        case QEvent::InputMethod:
            asLoaded = false;
            break;
        default:
            break;
        }
        return false;
    }

private:
    // Whether a field loaded while hidden shows its text for the first
    // time: as a dialog opens, its cursor goes to the beginning unmeasured.
    // A text it showed before (a dialog opened again with the same texts)
    // is measured, once, and its cursor then moves only where it is too
    // wide.
    bool firstSight()
    {
        if (!toBeginningOnShow)
            return false;
        const QString shown = field->displayText();
        if (shown.isEmpty() || shown == unmeasuredText
            || (shown == measuredText && field->font() == measuredFont))
            return false;
        unmeasuredText = shown;
        return true;
    }

    // Whether the field shows its whole text whatever the cursor. The text's
    // width and the field's room are measured again only when the text, the
    // font or the width changed; a doubt of a pixel or two counts as too
    // wide.
    bool fits()
    {
        const QString shown = field->displayText();
        if (shown.isEmpty())
            return true;
        if (shown != measuredText || field->font() != measuredFont) {
            measuredText = shown;
            measuredFont = field->font();
            textWidth = int(std::ceil(QFontMetricsF(measuredFont).horizontalAdvance(shown)));
        }
        if (field->width() != roomWidth) {
            roomWidth = field->width();
            QStyleOptionFrame option;
            void (QLineEdit::*const initOption)(QStyleOptionFrame *) const =
                    &FieldOption::initStyleOption;
            (field->*initOption)(&option);
            const QRect contents =
                    field->style()->subElementRect(QStyle::SE_LineEditContents, &option, field);
            const QMargins margins = field->textMargins();
            // QLineEdit keeps two pixels free on either side of its text.
            room = contents.width() - margins.left() - margins.right() - 4;
        }
        // Actions (a clear button) take room of their own beside the text.
        return textWidth + 3 <= room && field->actions().isEmpty();
    }

    QLineEdit *const field;
    // Nobody has moved the cursor or selected since the load.
    bool asLoaded = false;
    // Loaded while hidden, not shown since.
    bool toBeginningOnShow = false;
    // The text last put at its beginning unmeasured.
    QString unmeasuredText;
    QString measuredText;
    QFont measuredFont;
    int textWidth = 0;
    int roomWidth = -1;
    int room = 0;
};

// The fields of an area whose loads show beginnings, found once.
class Beginnings : public QObject
{
    Q_OBJECT
public:
    explicit Beginnings(QWidget *area) : QObject(area)
    {
        const QList<QLineEdit *> found = area->findChildren<QLineEdit *>();
        for (QLineEdit *field : found)
            fields.append(new FieldBeginning(field));
    }

    void loaded()
    {
        for (const QPointer<FieldBeginning> &field : qAsConst(fields)) {
            if (field)
                field->loaded();
        }
    }

private:
    QList<QPointer<FieldBeginning>> fields;
};

} // namespace

void keepTextsWhole(QDialog *dialog)
{
    new TextFitter(dialog);
}

void elideLongEntries(QComboBox *combo, int shownLetters)
{
    new LongEntries(combo, shownLetters);
}

void aboutToRefill(QComboBox *combo)
{
    if (auto *entries = combo->findChild<LongEntries *>(QString(), Qt::FindDirectChildrenOnly))
        entries->refilling();
}

QString elidedToWidth(const QString &text, const QFontMetrics &metrics, int width)
{
    // No character the fonts draw is narrower than a pixel, bar marks that
    // combine with the one before: laying out more of a long text than a
    // few times the width would only cost memory and time.
    const int enough = std::max(64, 4 * width);
    if (text.size() <= enough)
        return metrics.elidedText(text, Qt::ElideRight, width);
    int cut = enough;
    if (text.at(cut - 1).isHighSurrogate())
        --cut;
    const QString head = text.left(cut);
    const QString elided = metrics.elidedText(head, Qt::ElideRight, width);
    if (elided != head)
        return elided;
    // The beginning fits, yet the text goes on.
    return metrics.elidedText(head + QChar(0x2026), Qt::ElideRight, width);
}

void showBeginnings(QWidget *area)
{
    auto *beginnings = area->findChild<Beginnings *>(QString(), Qt::FindDirectChildrenOnly);
    if (!beginnings)
        beginnings = new Beginnings(area);
    beginnings->loaded();
}

} // namespace DialogCommon

#include "textfit.moc"
