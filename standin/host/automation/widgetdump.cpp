// SPDX-License-Identifier: BSD-3-Clause
#include "widgetdump.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTextEdit>

// Turns the present state of a widget into an ordered list of JSON members. The name and class
// come first, then either the few facts of a window or the state of a child widget, chosen by
// casting to one Qt class after another. Nothing is cached or changed, so each dump shows the
// moment of the call.
QString WidgetDump::className(const QObject *object)
{
    return QString::fromLatin1(object->metaObject()->className());
}

JsonValues::Fields WidgetDump::of(const QWidget *widget, const QString &name)
{
    JsonValues::Fields fields = {
        { QStringLiteral("name"), name },
        { QStringLiteral("class"), className(widget) },
    };
    auto add = [&fields](const char *key, const QJsonValue &value) {
        fields.append({ QString::fromLatin1(key), value });
    };
    if (widget->isWindow()) {
        add("visible", widget->isVisible());
        add("enabled", widget->isEnabled());
        add("title", widget->windowTitle());
        add("modal", widget->isModal());
        return fields;
    }
    // Relative to the window: a widget in a hidden dialog still counts as visible unless it or a
    // parent inside the dialog is hidden.
    add("visible", widget->isVisibleTo(widget->window()));
    // False as well when a parent is disabled.
    add("enabled", widget->isEnabled());
    if (auto *edit = qobject_cast<const QLineEdit *>(widget)) {
        add("text", edit->text());
    } else if (auto *button = qobject_cast<const QAbstractButton *>(widget)) {
        add("text", button->text());
        // An ordinary push button has no "checked" member at all, which differs from one that is
        // false.
        if (button->isCheckable())
            add("checked", button->isChecked());
    } else if (auto *label = qobject_cast<const QLabel *>(widget)) {
        add("text", label->text());
    } else if (auto *group = qobject_cast<const QGroupBox *>(widget)) {
        add("text", group->title());
        if (group->isCheckable())
            add("checked", group->isChecked());
    } else if (auto *plain = qobject_cast<const QPlainTextEdit *>(widget)) {
        add("text", plain->toPlainText());
    } else if (auto *rich = qobject_cast<const QTextEdit *>(widget)) {
        add("text", rich->toPlainText());
    } else if (auto *combo = qobject_cast<const QComboBox *>(widget)) {
        QJsonArray items;
        for (int i = 0; i < combo->count(); ++i)
            items.append(combo->itemText(i));
        add("items", items);
        // No current item is null, apart from a current item without text.
        add("current", combo->currentIndex() < 0 ? QJsonValue() : QJsonValue(combo->currentText()));
        // The typed text of an editable combo box need not be among its items, and may stand
        // beside a null "current".
        if (combo->isEditable())
            add("text", combo->currentText());
    } else if (auto *stack = qobject_cast<const QStackedWidget *>(widget)) {
        add("page", stack->currentIndex());
    }
    // Left out when empty, so a missing member means no tool tip.
    if (!widget->toolTip().isEmpty())
        add("toolTip", widget->toolTip());
    return fields;
}
