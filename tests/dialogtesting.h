// SPDX-License-Identifier: BSD-3-Clause
#ifndef DIALOGTESTING_H
#define DIALOGTESTING_H

#include <QDialogButtonBox>
#include <QList>
#include <QMessageBox>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QTranslator>
#include <QWidget>

#include <functional>
#include <memory>

// What the dialog tests share: widgets found by object name, modal windows
// driven from inside their event loop, and the check that a test left no
// window behind.
namespace DialogTesting {

// The widget of class T named `name` below `parent`. A missing one (a
// renamed widget, a wrong class) fails the running test and gives a stand-in
// of class T instead, so that the test ends with that failure rather than
// crashing the whole run; the stand-ins go at the next cleanupWindows().
QWidget *findOrFail(QWidget *parent, const char *name, const QMetaObject &meta,
                    const std::function<QWidget *()> &makeStandIn);
template<typename T>
T *find(QWidget *parent, const char *name)
{
    return static_cast<T *>(findOrFail(parent, name, T::staticMetaObject, [] { return new T; }));
}

// A standard button of the dialog's button box `buttonBox`; fails the test
// and gives a stand-in when the box or the button is missing.
QAbstractButton *boxButton(QWidget *dialog, QDialogButtonBox::StandardButton which);

// Runs a test's steps on the next modal window of class `Window` to appear
// (a message box, a dialog run with exec()), from inside that window's event
// loop, as a user would act on it. Arm it before the step that opens the
// window and assert ran() after it. When the steps return with the window
// still open (a failed check returns early), it is closed for them and
// leftOpen() tells, so a failing test never hangs in a modal loop.
class ModalDriver
{
public:
    using Steps = std::function<void(QWidget *window)>;
    ModalDriver(const QMetaObject &windowClass, Steps steps);
    ~ModalDriver();
    ModalDriver(const ModalDriver &) = delete;
    ModalDriver &operator=(const ModalDriver &) = delete;

    bool ran() const { return m_ran; }
    bool leftOpen() const { return m_leftOpen; }
    // Whether the driver still waits for a window like `window`.
    bool awaits(const QWidget *window) const;

    // The result a window closed by the driver returns from exec().
    static constexpr int closedByDriver = 77;

private:
    void poll();

    const QMetaObject &m_class;
    Steps m_steps;
    QPointer<QWidget> m_before; // the modal window in front when armed
    QTimer m_timer;
    bool m_ran = false;
    bool m_leftOpen = false;
};

// For a test host that sees modal windows appear: one that no armed driver
// waits for fails the running test and is closed from inside its loop, so
// that a box nobody expected fails the test instead of hanging it.
void refuseUnawaited(QWidget *window);

// Presses `button` in the next message box; the same driver with one step.
std::unique_ptr<ModalDriver> pressInNextBox(QMessageBox::StandardButton button);
// Runs `steps` on the next message box.
std::unique_ptr<ModalDriver> onNextBox(const std::function<void(QMessageBox *box)> &steps);

// For cleanup(): fails when a modal window was left open (after closing it,
// so that the next test starts clean) or when a window other than
// `ownDialogs` (the plug-in's, which live as long as it does) is still
// there. Frees the stand-ins of find().
void checkNoWindowLeft(const QList<QWidget *> &ownDialogs);

// The translations a dialog of class C asks for: every form text in the
// form's context ("CClass"), among them `someFormTexts`; in the class's own
// context "C", at construction none but `classTexts`, and for a warning it
// shows the title "ZedAzo", not the message.
void checkTranslationContexts(const std::function<QWidget *()> &makeDialog,
                              const std::function<void(QWidget *dialog, const QString &text)> &warn,
                              const QStringList &someFormTexts, const QStringList &classTexts);
template<typename Dialog>
void checkTranslationContexts(const QStringList &someFormTexts, const QStringList &classTexts = {})
{
    checkTranslationContexts([] { return new Dialog; },
                             [](QWidget *dialog, const QString &text) {
                                 static_cast<Dialog *>(dialog)->displayWarning(text);
                             },
                             someFormTexts, classTexts);
}

// Records every translation asked for (context, source text), and
// translates nothing.
class RecordingTranslator : public QTranslator
{
public:
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *sourceText, const char *disambiguation,
                      int n) const override;
    mutable QList<QPair<QString, QString>> asked;
};

} // namespace DialogTesting

#endif // DIALOGTESTING_H
