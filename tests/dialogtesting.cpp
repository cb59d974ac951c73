// SPDX-License-Identifier: BSD-3-Clause
#include "dialogtesting.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QtTest>

#include <algorithm>
#include <vector>

namespace DialogTesting {

namespace {

std::vector<std::unique_ptr<QWidget>> &standIns()
{
    static std::vector<std::unique_ptr<QWidget>> widgets;
    return widgets;
}

// The drivers that have not run yet.
std::vector<const ModalDriver *> &armedDrivers()
{
    // The pointers are not owned. A driver takes itself out when it runs or is destroyed, so none
    // of them dangles.
    static std::vector<const ModalDriver *> drivers;
    return drivers;
}

// Does nothing for a driver no longer listed, which is the normal case when one that has run is
// destroyed.
void disarm(const ModalDriver *driver)
{
    auto &drivers = armedDrivers();
    drivers.erase(std::remove(drivers.begin(), drivers.end(), driver), drivers.end());
}

// A dialog ends with the driver's own result code, so its caller can tell this from a button
// press; other widgets have no such code.
void closeModal(QWidget *window)
{
    if (auto *dialog = qobject_cast<QDialog *>(window))
        dialog->done(ModalDriver::closedByDriver);
    else
        window->close();
}

QWidget *keep(QWidget *standIn)
{
    standIns().emplace_back(standIn);
    return standIn;
}

} // namespace

// Searches by name alone and checks the class afterwards, so the message can tell a missing widget
// from one of the wrong class, as in: no QDialogButtonBox named "buttonBox" in QDialog (it is a
// QLabel). A null parent counts as not found.
QWidget *findOrFail(QWidget *parent, const char *name, const QMetaObject &meta,
                    const std::function<QWidget *()> &makeStandIn)
{
    QWidget *found = parent ? parent->findChild<QWidget *>(QLatin1String(name)) : nullptr;
    if (found && meta.cast(found))
        return found;
    const QByteArray message = QByteArray("no ") + meta.className() + " named \"" + name + "\" in "
            + (parent ? parent->metaObject()->className() : "(no window)")
            + (found ? QByteArray(" (it is a ") + found->metaObject()->className() + ")"
                     : QByteArray());
    // qFail() records the failure but does not leave the function, so the caller still needs a
    // widget it can use.
    QTest::qFail(message.constData(), __FILE__, __LINE__);
    return keep(makeStandIn());
}

QAbstractButton *boxButton(QWidget *dialog, QDialogButtonBox::StandardButton which)
{
    auto *box = find<QDialogButtonBox>(dialog, "buttonBox");
    if (QAbstractButton *button = box->button(which))
        return button;
    QTest::qFail("the button box lacks the standard button asked for", __FILE__, __LINE__);
    return static_cast<QAbstractButton *>(keep(new QPushButton));
}

// Remembers the modal window already open, so a box opened on top of a dialog is not confused with
// that dialog.
ModalDriver::ModalDriver(const QMetaObject &windowClass, Steps steps)
    : m_class(windowClass), m_steps(std::move(steps)), m_before(QApplication::activeModalWidget())
{
    // Polled, so that a step which processes events before the window opens
    // does not use the driver up on the wrong window.
    m_timer.setInterval(1);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
    m_timer.start();
    armedDrivers().push_back(this);
}

ModalDriver::~ModalDriver()
{
    disarm(this);
}

// The same test as in poll(), for a window that may not be active yet. The cast also accepts
// subclasses of the awaited class.
bool ModalDriver::awaits(const QWidget *window) const
{
    return !m_ran && window != m_before && m_class.cast(window);
}

void ModalDriver::poll()
{
    QWidget *window = QApplication::activeModalWidget();
    if (!window || window == m_before || !m_class.cast(window))
        return;
    // Stopped, marked and disarmed before the steps run: they may start an event loop of their
    // own, where the timer would otherwise run them a second time.
    m_timer.stop();
    m_ran = true;
    disarm(this);
    // The steps may delete the window, and the guard then turns null.
    const QPointer<QWidget> guard(window);
    m_steps(window);
    if (guard && guard->isVisible()) {
        m_leftOpen = true;
        closeModal(guard);
    }
}

void refuseUnawaited(QWidget *window)
{
    for (const ModalDriver *driver : armedDrivers()) {
        if (driver->awaits(window))
            return;
    }
    QByteArray what = QByteArray("a modal window that no driver waited for: ")
            + window->metaObject()->className();
    if (auto *box = qobject_cast<QMessageBox *>(window))
        what += " \"" + box->text().toUtf8() + '"';
    QTest::qFail(what.constData(), __FILE__, __LINE__);
    // Shown from exec(): the close is delivered inside the window's own loop.
    const QPointer<QWidget> guard(window);
    QTimer::singleShot(0, [guard] {
        if (guard && guard->isVisible())
            closeModal(guard);
    });
}

std::unique_ptr<ModalDriver> onNextBox(const std::function<void(QMessageBox *box)> &steps)
{
    // The static_cast holds because the driver runs its steps only on windows that passed the
    // QMessageBox cast.
    return std::make_unique<ModalDriver>(QMessageBox::staticMetaObject, [steps](QWidget *window) {
        steps(static_cast<QMessageBox *>(window));
    });
}

std::unique_ptr<ModalDriver> pressInNextBox(QMessageBox::StandardButton button)
{
    return onNextBox([button](QMessageBox *box) {
        QAbstractButton *pressed = box->button(button);
        // On failure this leaves only the lambda; the box is still open then, and poll() closes
        // it.
        QVERIFY2(pressed, "the message box lacks the button to press");
        pressed->click();
    });
}

void checkNoWindowLeft(const QList<QWidget *> &ownDialogs)
{
    standIns().clear();
    const QPointer<QWidget> modal = QApplication::activeModalWidget();
    // The name is taken before closing, since the window may be gone by the time it is reported.
    const QByteArray modalName =
            modal ? QByteArray(modal->metaObject()->className()) : QByteArray();
    for (int i = 0; i < 10 && QApplication::activeModalWidget(); ++i) {
        closeModal(QApplication::activeModalWidget());
    }
    QVERIFY2(modalName.isEmpty(), ("a modal window was left open: " + modalName).constData());

    // The plug-in's dialogs live as long as the plug-in; a window with a
    // parent (a combo box's popup) belongs to that parent.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->parentWidget() || ownDialogs.contains(window))
            continue;
        const QByteArray what = QByteArray("a window was left behind: ")
                + window->metaObject()->className() + " " + window->objectName().toUtf8();
        QVERIFY2(false, what.constData());
    }
}

void checkTranslationContexts(const std::function<QWidget *()> &makeDialog,
                              const std::function<void(QWidget *dialog, const QString &text)> &warn,
                              const QStringList &someFormTexts, const QStringList &classTexts)
{
    // Installed before the dialog is made, because the form asks for its texts during
    // construction.
    RecordingTranslator translator;
    QVERIFY(QCoreApplication::installTranslator(&translator));
    const std::unique_ptr<QWidget> dialog(makeDialog());
    // A copy, as the list is cleared below to keep the texts asked for by the warning apart.
    const auto formTexts = translator.asked;
    const auto box = pressInNextBox(QMessageBox::Ok);
    translator.asked.clear();
    const QString message = QStringLiteral("not translated");
    warn(dialog.get(), message);
    const auto warningTexts = translator.asked;
    QCoreApplication::removeTranslator(&translator);
    QVERIFY(box->ran());

    const QString classContext = QString::fromLatin1(dialog->metaObject()->className());
    // Form texts are looked up under the class name plus "Class": QelSimSetup gives
    // QelSimSetupClass.
    const QString formContext = classContext + QLatin1String("Class");
    for (const QString &text : someFormTexts)
        QVERIFY2(formTexts.contains(qMakePair(formContext, text)), qPrintable(text));
    // Qt asks its own texts (the standard buttons) in contexts of its own.
    for (const auto &asked : formTexts)
        QVERIFY2(asked.first != classContext || classTexts.contains(asked.second),
                 qPrintable(asked.second));
    // The box title must be asked for in the dialog's own context, while the message passed in
    // must not be looked up at all.
    QVERIFY(warningTexts.contains(qMakePair(classContext, QStringLiteral("ZedAzo"))));
    for (const auto &asked : warningTexts)
        QVERIFY(asked.second != message);
}

// Notes each request and returns a null string, which Qt takes as no translation, so the source
// text is shown.
QString RecordingTranslator::translate(const char *context, const char *sourceText, const char *,
                                       int) const
{
    asked.append({ QString::fromUtf8(context), QString::fromUtf8(sourceText) });
    return QString();
}

} // namespace DialogTesting
