// SPDX-License-Identifier: BSD-3-Clause
#ifndef WIDGETFINDER_H
#define WIDGETFINDER_H

#include <QString>

class QWidget;
class WindowWatcher;

// Finds widgets by object name the way a user finds them on the screen: in
// the modal window first, since nothing else takes input while it runs, then
// in the visible windows, the one shown last first.
class WidgetFinder
{
public:
    explicit WidgetFinder(const WindowWatcher &watcher) : m_watcher(watcher) { }

    // A widget the user can work with: found, visible, enabled and not behind
    // a modal window. Null with *error saying why not.
    QWidget *reachable(const QString &name, QString *error) const;
    // Any widget of that name, in hidden windows too (for dumps).
    QWidget *anyNamed(const QString &name) const;
    // The window whose class is `className`, the visible one first.
    QWidget *windowOfClass(const QString &className) const;

    // Why the user cannot work with `widget`, or empty when they can.
    QString whyUnreachable(const QWidget *widget, const QString &name) const;

private:
    QList<QWidget *> searchOrder(bool hiddenToo) const;

    const WindowWatcher &m_watcher;
};

#endif // WIDGETFINDER_H
