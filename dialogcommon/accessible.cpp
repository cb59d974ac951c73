// SPDX-License-Identifier: BSD-3-Clause
#include "accessible.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QShortcutEvent>
#include <QStackedWidget>
#include <QTimer>
#include <QVariant>

#include <algorithm>
#include <typeinfo>
#include <utility>

namespace {

// Dynamic properties: on an adopted dialog; on a radio button, what names its
// row and whether its shortcut was pressed; on a stack, its pages' names.
const char *const adoptedProperty = "_qelsim_accessible";
const char *const rowLabelProperty = "_qelsim_rowLabel";
const char *const shortcutProperty = "_qelsim_shortcut";
const char *const pageNamesProperty = "_qelsim_pageNames";

// The relations of an interface: a QVector in Qt 5, a QList in Qt 6.
using Relations = decltype(std::declval<const QAccessibleWidget &>().relations());

// How long an announcement waits for the events before it to pass.
constexpr int announceDelayMs = 300;
// How many of the messages said a dialog keeps for announced().
constexpr int maxSaid = 10;

bool installed = false;
// Where the focus was before it came to the widget that has it now.
QPointer<QWidget> previousFocus;
// The dialogs adopt() took in, while they live.
QList<QPointer<QWidget>> adoptedDialogs;

bool adopted(const QObject *object)
{
    const auto *widget = qobject_cast<const QWidget *>(object);
    if (!widget)
        return false;
    const QWidget *window = widget->window();
    return std::any_of(adoptedDialogs.cbegin(), adoptedDialogs.cend(),
                       [window](const QPointer<QWidget> &dialog) { return dialog == window; });
}

QObject *rowLabel(const QObject *button)
{
    return button ? button->property(rowLabelProperty).value<QObject *>() : nullptr;
}

// The Alt shortcut that the "&" of `text` marks, as a screen reader says it;
// none for a text without one.
QStringList shortcutOf(const QString &text)
{
    const QKeySequence key = QKeySequence::mnemonic(text);
    return key.isEmpty() ? QStringList() : QStringList{ key.toString(QKeySequence::NativeText) };
}

// A text that only a screen reader meets: a row's name with no label to
// show it, or a message of the dialog. Unnamed, so no form dump lists it.
class Spoken : public QObject
{
public:
    Spoken(QWidget *owner, QAccessible::Role role) : QObject(owner), role(role) { }
    QString text;
    const QAccessible::Role role;
    // A message waits here for its moment; a newer one takes its place.
    QString pending;
    QTimer delay;
    // The latest messages said, oldest first.
    QStringList said;
};

class SpokenInterface : public QAccessibleObject
{
public:
    explicit SpokenInterface(Spoken *spoken) : QAccessibleObject(spoken) { }
    Spoken *spoken() const { return static_cast<Spoken *>(object()); }
    QAccessibleInterface *parent() const override
    {
        return QAccessible::queryAccessibleInterface(spoken()->parent());
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? spoken()->text : QString();
    }
    QAccessible::Role role() const override { return spoken()->role; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.invisible = spoken()->role != QAccessible::Notification;
        state.readOnly = true;
        return state;
    }
    QRect rect() const override { return {}; }
};

// The combo box as Qt presents it, and besides its current entry as its text,
// which is where a screen reader looks for a combo box's value; its shortcut
// is its label's.
class ComboInterface : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    explicit ComboInterface(QComboBox *combo) : QAccessibleWidget(combo, QAccessible::ComboBox) { }
    QComboBox *combo() const { return static_cast<QComboBox *>(widget()); }

    void *interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(t);
    }
    int childCount() const override { return 1; }
    QAccessibleInterface *child(int index) const override
    {
        return index == 0 ? QAccessible::queryAccessibleInterface(combo()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child && child->object() == combo()->view() ? 0 : -1;
    }
    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name:
        case QAccessible::Value:
            return combo()->currentText();
        default:
            return QAccessibleWidget::text(t);
        }
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.expandable = true;
        state.expanded = combo()->view()->isVisible();
        return state;
    }
    QStringList actionNames() const override
    {
        return QStringList{ showMenuAction(), pressAction() } + QAccessibleWidget::actionNames();
    }
    void doAction(const QString &name) override
    {
        if (name == showMenuAction() || name == pressAction())
            combo()->showPopup();
        else
            QAccessibleWidget::doAction(name);
    }
    QStringList keyBindingsForAction(const QString &name) const override
    {
        if (name != showMenuAction() && name != pressAction())
            return QAccessibleWidget::keyBindingsForAction(name);
        const auto labels = combo()->window()->findChildren<QLabel *>();
        for (const QLabel *label : labels) {
            if (label->buddy() == combo()) {
                const QStringList keys = shortcutOf(label->text());
                if (!keys.isEmpty())
                    return keys;
            }
        }
        return {};
    }

    // The current entry, read only and selected as a whole: it is the entry
    // the list has selected. A screen reader speaks text that comes in
    // selected, and so says the new entry when it changes.
    void selection(int, int *start, int *end) const override
    {
        *start = 0;
        *end = characterCount();
    }
    int selectionCount() const override { return characterCount() > 0 ? 1 : 0; }
    void addSelection(int, int) override { }
    void removeSelection(int) override { }
    void setSelection(int, int, int) override { }
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override { }
    QString text(int start, int end) const override
    {
        return combo()->currentText().mid(start, end - start);
    }
    int characterCount() const override { return int(combo()->currentText().size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint &) const override { return -1; }
    void scrollToSubstring(int, int) override { }
    QString attributes(int, int *start, int *end) const override
    {
        *start = 0;
        *end = characterCount();
        return {};
    }
};

// A line edit as Qt presents it, with its text as one run of attributes:
// Qt's own reports an empty run at each offset, and a screen reader that
// reads the text run by run then drops its last character.
class LineEditInterface : public QAccessibleWidget,
                          public QAccessibleTextInterface,
                          public QAccessibleEditableTextInterface
{
public:
    explicit LineEditInterface(QLineEdit *edit) : QAccessibleWidget(edit, QAccessible::EditableText)
    {
        addControllingSignal(QStringLiteral("textChanged(const QString&)"));
        addControllingSignal(QStringLiteral("returnPressed()"));
    }
    QLineEdit *edit() const { return static_cast<QLineEdit *>(widget()); }

    void *interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        if (t == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface *>(this);
        return QAccessibleWidget::interface_cast(t);
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return edit()->displayText();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = edit()->isReadOnly();
        state.editable = !edit()->isReadOnly();
        state.selectableText = true;
        return state;
    }

    void selection(int index, int *start, int *end) const override
    {
        *start = *end = 0;
        if (index == 0 && edit()->hasSelectedText()) {
            *start = edit()->selectionStart();
            *end = *start + int(edit()->selectedText().size());
        }
    }
    int selectionCount() const override { return edit()->hasSelectedText() ? 1 : 0; }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int index) override
    {
        if (index == 0)
            edit()->deselect();
    }
    void setSelection(int index, int start, int end) override
    {
        if (index == 0)
            edit()->setSelection(start, end - start);
    }
    int cursorPosition() const override { return edit()->cursorPosition(); }
    void setCursorPosition(int position) override { edit()->setCursorPosition(position); }
    QString text(int start, int end) const override
    {
        return edit()->displayText().mid(start, end - start);
    }
    int characterCount() const override { return int(edit()->displayText().size()); }
    QRect characterRect(int offset) const override
    {
        // Measured from the cursor's place, which Qt reports: the text
        // before the cursor ends there.
        const QString shown = edit()->displayText();
        const QFontMetrics metrics = edit()->fontMetrics();
        const QRect cursor = edit()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        const int cursorX = cursor.center().x();
        const int x = cursorX - metrics.horizontalAdvance(shown.left(edit()->cursorPosition()))
                + metrics.horizontalAdvance(shown.left(offset));
        const QRect local(x, cursor.top(), metrics.horizontalAdvance(shown.mid(offset, 1)),
                          cursor.height());
        return QRect(edit()->mapToGlobal(local.topLeft()), local.size());
    }
    int offsetAtPoint(const QPoint &point) const override
    {
        return edit()->cursorPositionAt(edit()->mapFromGlobal(point));
    }
    void scrollToSubstring(int, int end) override { edit()->setCursorPosition(end); }
    QString attributes(int, int *start, int *end) const override
    {
        *start = 0;
        *end = characterCount();
        return {};
    }

    void deleteText(int start, int end) override { replaceText(start, end, QString()); }
    void insertText(int offset, const QString &text) override { replaceText(offset, offset, text); }
    void replaceText(int start, int end, const QString &text) override
    {
        if (edit()->isReadOnly())
            return;
        edit()->setSelection(start, end - start);
        edit()->insert(text);
    }
};

// A radio button as Qt presents it, labelled by its row's name where the
// focus comes into the row from elsewhere, and checked from the moment its
// shortcut is pressed (Qt checks it a moment after it gave it the focus).
class RadioInterface : public QAccessibleWidget
{
public:
    explicit RadioInterface(QRadioButton *button)
        : QAccessibleWidget(button, QAccessible::RadioButton)
    {
    }
    QRadioButton *button() const { return static_cast<QRadioButton *>(widget()); }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && button()->accessibleName().isEmpty())
            return Accessible::withoutMnemonic(button()->text());
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = true;
        state.checked = button()->isChecked() || button()->property(shortcutProperty).toBool();
        return state;
    }
    QStringList actionNames() const override
    {
        return QStringList{ toggleAction() } + QAccessibleWidget::actionNames();
    }
    void doAction(const QString &name) override
    {
        if (name == toggleAction() || name == pressAction())
            button()->click();
        else
            QAccessibleWidget::doAction(name);
    }
    QStringList keyBindingsForAction(const QString &name) const override
    {
        if (name != toggleAction() && name != pressAction())
            return QAccessibleWidget::keyBindingsForAction(name);
        return shortcutOf(button()->text());
    }
    Relations relations(QAccessible::Relation match) const override
    {
        auto found = QAccessibleWidget::relations(match);
        QObject *label = rowLabel(button());
        if (label && (match & QAccessible::Label) && rowLabel(previousFocus) != label) {
            if (QAccessibleInterface *target = QAccessible::queryAccessibleInterface(label))
                found.prepend({ target, QAccessible::Label });
        }
        return found;
    }
};

// The stack of the setup dialog's pages, named by the page it shows.
class StackInterface : public QAccessibleWidget
{
public:
    explicit StackInterface(QStackedWidget *stack)
        : QAccessibleWidget(stack, QAccessible::LayeredPane)
    {
    }
    QString text(QAccessible::Text t) const override
    {
        auto *stack = static_cast<QStackedWidget *>(widget());
        if (t == QAccessible::Name)
            return stack->property(pageNamesProperty).toStringList().value(stack->currentIndex());
        return QAccessibleWidget::text(t);
    }
};

// Whether the factory answers for `widget` (once its dialog is adopted).
bool handled(const QWidget *widget)
{
    const char *const className = widget->metaObject()->className();
    if (qstrcmp(className, "QComboBox") == 0)
        return !static_cast<const QComboBox *>(widget)->isEditable();
    if (qstrcmp(className, "QStackedWidget") == 0)
        return widget->property(pageNamesProperty).isValid();
    if (qstrcmp(className, "QLineEdit") == 0)
        return static_cast<const QLineEdit *>(widget)->echoMode() == QLineEdit::Normal;
    return qstrcmp(className, "QRadioButton") == 0;
}

QAccessibleInterface *factory(const QString &className, QObject *object)
{
    // Asked for every class of every object, from the object's own up, and
    // whether or not a screen reader listens: any other class name is
    // answered by its name alone.
    if (className == QLatin1String("QObject")) {
        auto *spoken = dynamic_cast<Spoken *>(object);
        return spoken ? new SpokenInterface(spoken) : nullptr;
    }
    if (className != QLatin1String("QComboBox") && className != QLatin1String("QLineEdit")
        && className != QLatin1String("QRadioButton")
        && className != QLatin1String("QStackedWidget")) {
        return nullptr;
    }
    if (!adopted(object))
        return nullptr;
    auto *widget = static_cast<QWidget *>(object);
    // Only for the widget's own class, not for a class derived from these.
    if (className != QLatin1String(widget->metaObject()->className()) || !handled(widget))
        return nullptr;
    if (auto *combo = qobject_cast<QComboBox *>(widget))
        return new ComboInterface(combo);
    if (auto *button = qobject_cast<QRadioButton *>(widget))
        return new RadioInterface(button);
    if (auto *edit = qobject_cast<QLineEdit *>(widget))
        return new LineEditInterface(edit);
    return new StackInterface(static_cast<QStackedWidget *>(widget));
}

// Qt may have made an interface of its own for `widget` before the factory
// answered for it (building the form checks a button, fills a combo box):
// that one gives way, so the next question gets the factory's.
void renew(QWidget *widget)
{
    if (!handled(widget))
        return;
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(widget);
    if (!iface)
        return;
    // The exact classes the factory makes, told apart without a cast.
    const std::type_info &made = typeid(*iface);
    if (made != typeid(ComboInterface) && made != typeid(RadioInterface)
        && made != typeid(StackInterface) && made != typeid(LineEditInterface))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
}

void renewAll(QWidget *dialog)
{
    const QList<QWidget *> widgets = dialog->findChildren<QWidget *>();
    for (QWidget *widget : widgets)
        renew(widget);
}

// Whether anybody listens: Qt's platform says so once a screen reader (or a
// program reading the interfaces as one) is there, and a program that tells
// Qt so itself (QAccessible::setActive) reaches only the observers. Until
// then nobody reads an interface, and what Qt made for a dialog's widgets
// before it was adopted gives way only once somebody listens.
class Listening : public QAccessible::ActivationObserver
{
public:
    Listening() { QAccessible::installActivationObserver(this); }
    ~Listening() override { QAccessible::removeActivationObserver(this); }
    Listening(const Listening &) = delete;
    Listening &operator=(const Listening &) = delete;

    bool now() const { return told || QAccessible::isActive(); }

    void accessibilityActiveChanged(bool active) override
    {
        told = active;
        if (!active)
            return;
        for (const QPointer<QWidget> &dialog : qAsConst(adoptedDialogs)) {
            if (dialog)
                renewAll(dialog);
        }
    }

private:
    bool told = false;
};

// From the library's start, so that no announcement is missed.
Listening listening;

// Marks a radio button whose shortcut was pressed until Qt's click lands.
class ShortcutWatch : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Shortcut
            && !static_cast<QShortcutEvent *>(event)->isAmbiguous()) {
            watched->setProperty(shortcutProperty, true);
        }
        return false;
    }
};

// Qt's line edit selects its text as Tab, Backtab or a shortcut brings the
// focus in, and Qt reports that selection before the focus: a screen reader
// reads the text once as a selection, then again with the field's name. Here
// the field takes the focus as for any other reason, and selects its text as
// Qt would one turn of the event loop later, after the focus was reported.
// Where Qt would keep what is there (an input mask, a selection already made)
// the event goes to the field as it came.
class SelectAfterFocus : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::FocusIn)
            return false;
        auto *field = static_cast<QLineEdit *>(watched);
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // The focus that a dialog being shown gives is not the field's yet,
        // and stays with the show-time handling of the field.
        if ((reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason
             && reason != Qt::ShortcutFocusReason)
            || QApplication::focusWidget() != field || !field->inputMask().isEmpty()
            || field->hasSelectedText()) {
            return false;
        }
        QFocusEvent other(QEvent::FocusIn, Qt::OtherFocusReason);
        static_cast<QObject *>(field)->event(&other);
        // Not when the focus left meanwhile, nor over a selection made since.
        QTimer::singleShot(0, field, [field] {
            if (field->hasFocus() && !field->hasSelectedText())
                field->selectAll();
        });
        return true;
    }
};

// Tells a screen reader that the combo box's text is now `text`, as text
// inserted (not replaced: the old entry going would read as deleted).
void sayEntry(QComboBox *combo, const QString &text)
{
    QAccessibleTextInsertEvent event(combo, 0, text);
    QAccessible::updateAccessibility(&event);
}

// The notifications of `dialog`, null before its first.
Spoken *notifications(const QWidget *dialog)
{
    for (QObject *child : dialog->children()) {
        auto *candidate = dynamic_cast<Spoken *>(child);
        if (candidate && candidate->role == QAccessible::Notification)
            return candidate;
    }
    return nullptr;
}

} // namespace

namespace Accessible {

void install()
{
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(factory);
    // Once per application, however often the factory comes and goes.
    static QPointer<QApplication> tracked;
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (app && tracked != app) {
        tracked = app;
        QObject::connect(app, &QApplication::focusChanged, app,
                         [](QWidget *old, QWidget *) { previousFocus = old; });
    }
}

void remove()
{
    if (!installed)
        return;
    installed = false;
    QAccessible::removeFactory(factory);
}

void adopt(QWidget *dialog)
{
    install();
    dialog->setProperty(adoptedProperty, true);
    adoptedDialogs.removeAll(nullptr);
    adoptedDialogs.append(dialog);
    if (listening.now())
        renewAll(dialog);
    auto *watch = new ShortcutWatch(dialog);
    for (QRadioButton *button : dialog->findChildren<QRadioButton *>()) {
        button->installEventFilter(watch);
        QObject::connect(button, &QAbstractButton::clicked, button,
                         [button] { button->setProperty(shortcutProperty, QVariant()); });
    }
    auto *selectAfterFocus = new SelectAfterFocus(dialog);
    for (QLineEdit *field : dialog->findChildren<QLineEdit *>()) {
        // A line edit inside a combo or spin box has its focus through it.
        if (!field->focusProxy())
            field->installEventFilter(selectAfterFocus);
    }
    for (QComboBox *combo : dialog->findChildren<QComboBox *>()) {
        QObject::connect(
                combo, &QComboBox::currentTextChanged, combo, [combo](const QString &text) {
                    if (combo->hasFocus() && !combo->view()->isVisible() && !text.isEmpty())
                        sayEntry(combo, text);
                });
    }
}

void labelRow(QWidget *label, std::initializer_list<QAbstractButton *> buttons)
{
    for (QAbstractButton *button : buttons)
        button->setProperty(rowLabelProperty, QVariant::fromValue<QObject *>(label));
}

void nameRow(const QString &name, std::initializer_list<QAbstractButton *> buttons)
{
    if (buttons.size() == 0)
        return;
    auto *spoken = new Spoken((*buttons.begin())->window(), QAccessible::StaticText);
    spoken->text = name;
    for (QAbstractButton *button : buttons)
        button->setProperty(rowLabelProperty, QVariant::fromValue<QObject *>(spoken));
}

void namePages(QStackedWidget *stack, const QStringList &names)
{
    stack->setProperty(pageNamesProperty, names);
    if (listening.now())
        renew(stack);
    QObject::connect(stack, &QStackedWidget::currentChanged, stack, [stack](int index) {
        QWidget *focus = QApplication::focusWidget();
        if (focus && focus->window() == stack->window() && !stack->isAncestorOf(focus))
            announce(stack->window(),
                     stack->property(pageNamesProperty).toStringList().value(index));
    });
}

void announce(QWidget *dialog, const QString &text)
{
    if (text.isEmpty())
        return;
    Spoken *spoken = notifications(dialog);
    if (!spoken) {
        spoken = new Spoken(dialog, QAccessible::Notification);
        spoken->delay.setSingleShot(true);
        QObject::connect(&spoken->delay, &QTimer::timeout, spoken, [spoken] {
            spoken->text = spoken->pending;
            spoken->said.append(spoken->text);
            while (spoken->said.size() > maxSaid)
                spoken->said.removeFirst();
            QAccessibleEvent event(spoken, QAccessible::ObjectShow);
            QAccessible::updateAccessibility(&event);
        });
    }
    // Said a moment later: enabling or disabling the dialog changes the state
    // of every widget at once, and a screen reader drops a message that
    // comes in such a flood of events. A message that a newer one overtakes
    // (the wait, when the answer came at once) is not said at all.
    spoken->pending = text;
    spoken->delay.start(announceDelayMs);
}

QStringList announced(const QWidget *dialog)
{
    const Spoken *spoken = notifications(dialog);
    return spoken ? spoken->said : QStringList();
}

QString withoutMnemonic(const QString &text)
{
    QString plain;
    plain.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        plain.append(text.at(i));
    }
    return plain;
}

} // namespace Accessible
