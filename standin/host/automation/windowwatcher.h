// SPDX-License-Identifier: BSD-3-Clause
#ifndef WINDOWWATCHER_H
#define WINDOWWATCHER_H

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

class QMessageBox;

// Watches every window the application shows: it keeps them in the order
// they were last shown, so that "the window in front" means the same under
// every platform, however it hands out activation, and it reports each
// message box as it appears.
class WindowWatcher : public QObject
{
    Q_OBJECT
public:
    explicit WindowWatcher(QObject *parent = nullptr);
    ~WindowWatcher() override;

    // The running modal window, else the visible window shown last; null when
    // none is visible.
    QWidget *frontWindow() const;
    // The visible windows, the one shown last first.
    QList<QWidget *> visibleWindows() const;
    // The message box that is open: the modal one, else the one shown last.
    QMessageBox *openBox() const;

    // The texts of a box's buttons without their mnemonic marks.
    static QStringList buttonTexts(const QMessageBox *box);

signals:
    void boxShown(QMessageBox *box);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QList<QPointer<QWidget>> m_shown; // the one shown last first
};

#endif // WINDOWWATCHER_H
