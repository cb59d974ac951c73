// SPDX-License-Identifier: BSD-3-Clause
#include "dialogcommon.h"
#include "textfit.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStringListModel>
#include <QWidget>

#include <utility>

namespace DialogCommon {

QButtonGroup *choiceGroup(QObject *owner, std::initializer_list<QAbstractButton *> buttons)
{
    auto *group = new QButtonGroup(owner);
    int number = 1;
    for (QAbstractButton *button : buttons)
        group->addButton(button, number++);
    keepTabStopOnChecked(group);
    return group;
}

void checkChoice(const QButtonGroup *choice, int value)
{
    // A choice's buttons are numbered from 1 in the order they were added
    // (choiceGroup), so the button is looked for at its place first and its
    // number checked there: QButtonGroup::button() walks its whole table of
    // numbers, about six times what the rest of this costs.
    const QList<QAbstractButton *> buttons = choice->buttons();
    QAbstractButton *button = value >= 1 && value <= buttons.size() ? buttons[value - 1] : nullptr;
    if (button && choice->id(button) != value)
        button = choice->button(value);
    if (button)
        button->setChecked(true);
}

namespace {

void makeTabStop(const QButtonGroup *row, const QAbstractButton *stop)
{
    const QList<QAbstractButton *> buttons = row->buttons();
    for (QAbstractButton *button : buttons) {
        const Qt::FocusPolicy policy = button->focusPolicy();
        button->setFocusPolicy(button == stop ? Qt::FocusPolicy(policy | Qt::TabFocus)
                                              : Qt::FocusPolicy(policy & ~Qt::TabFocus));
    }
}

} // namespace

void keepTabStopOnChecked(const QButtonGroup *row)
{
    if (QAbstractButton *checked = row->checkedButton())
        makeTabStop(row, checked);
    // Qt 5 also has an overload by id.
    QObject::connect(row, qOverload<QAbstractButton *, bool>(&QButtonGroup::buttonToggled), row,
                     [row](QAbstractButton *button, bool on) {
                         if (on)
                             makeTabStop(row, button);
                     });
}

void translateStandardButtons(QDialogButtonBox *box, const char *formContext)
{
    // Marked for the translators in the contexts of the forms that have them.
    static const char *const marked[] = {
        QT_TRANSLATE_NOOP("QelSimSetupClass", "Apply"),
        QT_TRANSLATE_NOOP("QelSimSetupClass", "Help"),
        QT_TRANSLATE_NOOP("QelAdvancedSimSetupClass", "Help"),
    };
    Q_UNUSED(marked);
    const std::pair<QDialogButtonBox::StandardButton, const char *> texts[] = {
        { QDialogButtonBox::Apply, "Apply" },
        { QDialogButtonBox::Help, "Help" },
    };
    for (const auto &[which, source] : texts) {
        QPushButton *button = box->button(which);
        // Qt's translation answers the source text when no catalogue has one.
        const QString text = QCoreApplication::translate(formContext, source);
        if (button && text != QLatin1String(source))
            button->setText(text);
    }
}

int checkedChoice(const QButtonGroup *choice, int current)
{
    // The buttons of one choice are exclusive, so at most one is checked.
    const int checked = choice->checkedId();
    return checked >= 0 ? checked : current;
}

void setCheckState(QCheckBox *box, int state)
{
    box->setCheckState(state ? Qt::Checked : Qt::Unchecked);
}

int checkStateOf(const QCheckBox *box)
{
    return int(box->checkState());
}

void fillCombo(QComboBox *combo, const QStringList &entries,
               const std::optional<QString> &selection)
{
    fillCombo(combo, entries, selection ? int(entries.indexOf(*selection)) : -1);
}

void fillCombo(QComboBox *combo, const QStringList &entries, int current)
{
    aboutToRefill(combo);
    // Emptied first, so that the current item goes to none and then, with
    // the refill, to the first entry, as clear() and addItems() have it.
    combo->clear();
    auto *model = qobject_cast<QStringListModel *>(combo->model());
    // Giving a combo a model of its own costs about what a hundred item
    // objects do, so a combo keeps its items until a longer list comes;
    // from then on every refill is one reset of its string list model.
    constexpr int entriesWorthAModel = 64;
    if (!model && entries.size() > entriesWorthAModel) {
        model = new QStringListModel(combo);
        // The combo is empty before and after; setModel() would announce a
        // change of its current item all the same.
        const QSignalBlocker quiet(combo);
        combo->setModel(model);
    }
    if (model)
        model->setStringList(entries);
    else
        combo->addItems(entries);
    if (current > 0)
        combo->setCurrentIndex(current);
}

void acceptThenClose(QDialog *dialog)
{
    const QPointer<QDialog> alive(dialog);
    dialog->accept();
    if (alive)
        dialog->done(QDialog::Accepted);
}

QString warningTitle(const QWidget *dialog)
{
    // What each dialog's own tr("ZedAzo") gives; marked here for the
    // translators in both contexts.
    static const char *const marked[] = {
        QT_TRANSLATE_NOOP("QelSimSetup", "ZedAzo"),
        QT_TRANSLATE_NOOP("QelAdvancedSimSetup", "ZedAzo"),
    };
    Q_UNUSED(marked);
    return QCoreApplication::translate(dialog->metaObject()->className(), "ZedAzo");
}

void showWarning(QWidget *dialog, const QString &text)
{
    QMessageBox::warning(dialog, warningTitle(dialog), text, QMessageBox::Ok, QMessageBox::Ok);
}

namespace {

bool takesTabFocus(const QWidget *widget)
{
    return widget->isVisibleTo(widget->window()) && widget->isEnabled()
            && (widget->focusPolicy() & Qt::TabFocus) && !widget->focusProxy();
}

} // namespace

QWidget *firstField(QWidget *area)
{
    if (!area)
        return nullptr;
    // The tab chain goes round the whole window: begun at the window, the
    // first of the area's widgets met is the one Tab reaches first.
    QWidget *window = area->window();
    for (QWidget *widget = window->nextInFocusChain(); widget && widget != window;
         widget = widget->nextInFocusChain()) {
        if ((widget == area || area->isAncestorOf(widget)) && takesTabFocus(widget))
            return widget;
    }
    return nullptr;
}

void focusField(QWidget *widget)
{
    if (widget)
        widget->setFocus(Qt::OtherFocusReason);
}

} // namespace DialogCommon
