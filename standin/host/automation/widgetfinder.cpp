// SPDX-License-Identifier: BSD-3-Clause
#include "widgetfinder.h"

#include "jsonvalues.h"
#include "widgetdump.h"
#include "windowwatcher.h"

#include <QApplication>

namespace {

// Finds widgets by object name or class among the application's top-level windows, asking Qt anew
// on each call. Every search walks the same order of windows, with the active modal window first,
// so a name used in several windows means the one the user is working in. Lookups for user input
// accept visible widgets only and explain a failure, while lookups for dumps and windows also take
// hidden ones.
QList<QWidget *> named(QWidget *window, const QString &name)
{
    QList<QWidget *> found;
    if (window->objectName() == name)
        found.append(window);
    found.append(window->findChildren<QWidget *>(name));
    return found;
}

} // namespace

QList<QWidget *> WidgetFinder::searchOrder(bool hiddenToo) const
{
    QList<QWidget *> windows;
    if (QWidget *modal = QApplication::activeModalWidget())
        windows.append(modal);
    for (QWidget *window : m_watcher.visibleWindows()) {
        // The modal window is usually among the visible ones too; this keeps it from being listed
        // twice.
        if (!windows.contains(window))
            windows.append(window);
    }
    if (hiddenToo) {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (!windows.contains(window))
                windows.append(window);
        }
    }
    return windows;
}

QWidget *WidgetFinder::reachable(const QString &name, QString *error) const
{
    // The first hidden match, kept only for the message: it tells a widget that is not shown from
    // a name that does not exist.
    QWidget *hidden = nullptr;
    for (QWidget *window : searchOrder(false)) {
        for (QWidget *widget : named(window, name)) {
            if (!widget->isVisible()) {
                if (!hidden)
                    hidden = widget;
                continue;
            }
            *error = whyUnreachable(widget, name);
            // The first visible match decides, even when it is disabled or blocked. With a hidden
            // "ok" in one window and a disabled "ok" in the next, the answer is "disabled".
            return error->isEmpty() ? widget : nullptr;
        }
    }
    *error = hidden
            ? QStringLiteral("%1 is not visible").arg(JsonValues::quoted(name))
            : QStringLiteral("no widget %1 in a visible window").arg(JsonValues::quoted(name));
    return nullptr;
}

QWidget *WidgetFinder::anyNamed(const QString &name) const
{
    for (QWidget *window : searchOrder(true)) {
        const QList<QWidget *> found = named(window, name);
        if (!found.isEmpty())
            return found.first();
    }
    return nullptr;
}

QWidget *WidgetFinder::windowOfClass(const QString &className) const
{
    for (QWidget *window : searchOrder(true)) {
        // Compares the exact class, so a window of a derived class is not found under its base's
        // name.
        if (WidgetDump::className(window) == className)
            return window;
    }
    return nullptr;
}

QString WidgetFinder::whyUnreachable(const QWidget *widget, const QString &name) const
{
    if (!widget->isVisible())
        return QStringLiteral("%1 is not visible").arg(JsonValues::quoted(name));
    QWidget *modal = QApplication::activeModalWidget();
    // While a message box is open over a dialog, the box is the active modal window and the
    // dialog's own widgets are refused here.
    if (modal && widget->window() != modal)
        return QStringLiteral("%1 is behind the modal window %2")
                .arg(JsonValues::quoted(name), WidgetDump::className(modal));
    // Also catches a widget whose parent is disabled.
    if (!widget->isEnabled())
        return QStringLiteral("%1 is disabled").arg(JsonValues::quoted(name));
    return QString();
}
