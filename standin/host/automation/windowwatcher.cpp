// SPDX-License-Identifier: BSD-3-Clause
#include "windowwatcher.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QMessageBox>

namespace {

// Windows a user works in; pop-ups and tool tips come and go by themselves.
bool isUserWindow(const QWidget *widget)
{
    // windowType() leaves out the hint flags, so the exact comparisons below hold whatever hints a
    // window carries. A Qt::Popup or Qt::ToolTip widget passes isWindow() but matches none of the
    // three types.
    const Qt::WindowType type = widget->windowType();
    return widget->isWindow() && (type == Qt::Window || type == Qt::Dialog || type == Qt::Sheet);
}

} // namespace

WindowWatcher::WindowWatcher(QObject *parent) : QObject(parent)
{
    // A filter on the application object sees the events of the widgets before they do, so no
    // window has to register itself. The QApplication must therefore exist before a watcher is
    // made.
    qApp->installEventFilter(this);
}

WindowWatcher::~WindowWatcher()
{
    qApp->removeEventFilter(this);
}

QWidget *WindowWatcher::frontWindow() const
{
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    const QList<QWidget *> windows = visibleWindows();
    return windows.isEmpty() ? nullptr : windows.first();
}

// Two passes build the list: first m_shown, already in order, then those top-level widgets that
// m_shown does not hold.
QList<QWidget *> WindowWatcher::visibleWindows() const
{
    QList<QWidget *> windows;
    for (const QPointer<QWidget> &window : m_shown) {
        // A QPointer turns null when its widget is destroyed. A hidden window stays in m_shown and
        // is just passed over here.
        if (window && window->isVisible())
            windows.append(window);
    }
    // Windows shown before the watcher began come last.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && isUserWindow(window) && !windows.contains(window))
            windows.append(window);
    }
    return windows;
}

QMessageBox *WindowWatcher::openBox() const
{
    if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
        return box;
    // Reached when no modal widget runs or the modal one is not a message box; a box opened
    // without blocking is found here.
    for (QWidget *window : visibleWindows()) {
        if (auto *box = qobject_cast<QMessageBox *>(window))
            return box;
    }
    return nullptr;
}

QStringList WindowWatcher::buttonTexts(const QMessageBox *box)
{
    QStringList texts;
    for (const QAbstractButton *button : box->buttons()) {
        // "&&" stands for one ampersand; a single one marks the mnemonic.
        const QString text = button->text();
        QString plain;
        // "&Save && Quit" becomes "Save & Quit": the first mark is dropped, and of the pair the
        // second is kept by stepping i past it. A lone mark at the end is dropped too.
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text.at(i) == QLatin1Char('&')) {
                if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('&'))
                    plain.append(text.at(++i));
                continue;
            }
            plain.append(text.at(i));
        }
        texts.append(plain);
    }
    return texts;
}

bool WindowWatcher::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(watched);
        if (isUserWindow(widget)) {
            // Taking the window out before prepending keeps one entry for it: with A, B in the
            // list, showing B again gives B, A.
            m_shown.removeAll(QPointer<QWidget>(widget));
            // Entries of destroyed windows are cleared here, so the list does not grow with each
            // dialog that comes and goes.
            m_shown.removeAll(QPointer<QWidget>());
            m_shown.prepend(widget);
            // The signal goes out before the box itself handles its show event, so receivers run
            // while the box is still being shown.
            if (auto *box = qobject_cast<QMessageBox *>(widget))
                emit boxShown(box);
        }
    }
    return QObject::eventFilter(watched, event);
}
