#include "dialogtesting.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QtTest>

#include <vector>

namespace DialogTesting {

namespace {

std::vector<std::unique_ptr<QWidget>> &standIns()
{
    static std::vector<std::unique_ptr<QWidget>> widgets;
    return widgets;
}

QWidget *keep(QWidget *standIn)
{
    standIns().emplace_back(standIn);
    return standIn;
}

} // namespace

QWidget *findOrFail(QWidget *parent, const char *name, const QMetaObject &meta,
                    const std::function<QWidget *()> &makeStandIn)
{
    QWidget *found = parent ? parent->findChild<QWidget *>(QLatin1String(name)) : nullptr;
    if (found && meta.cast(found))
        return found;
    const QByteArray message = QByteArray("no ") + meta.className() + " named \"" + name + "\" in "
            + (parent ? parent->metaObject()->className() : "(no window)")
            + (found ? QByteArray(" (it is a ") + found->metaObject()->className() + ")" : QByteArray());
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

ModalDriver::ModalDriver(const QMetaObject &windowClass, Steps steps)
    : m_class(windowClass), m_steps(std::move(steps)), m_before(QApplication::activeModalWidget())
{
    // Polled, so that a step which processes events before the window opens
    // does not use the driver up on the wrong window.
    m_timer.setInterval(1);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
    m_timer.start();
}

ModalDriver::~ModalDriver() = default;

void ModalDriver::poll()
{
    QWidget *window = QApplication::activeModalWidget();
    if (!window || window == m_before || !m_class.cast(window))
        return;
    m_timer.stop();
    m_ran = true;
    const QPointer<QWidget> guard(window);
    m_steps(window);
    if (guard && guard->isVisible()) {
        m_leftOpen = true;
        if (auto *dialog = qobject_cast<QDialog *>(guard.data()))
            dialog->done(closedByDriver);
        else
            guard->close();
    }
}

std::unique_ptr<ModalDriver> onNextBox(const std::function<void(QMessageBox *box)> &steps)
{
    return std::make_unique<ModalDriver>(QMessageBox::staticMetaObject, [steps](QWidget *window) {
        steps(static_cast<QMessageBox *>(window));
    });
}

std::unique_ptr<ModalDriver> pressInNextBox(QMessageBox::StandardButton button)
{
    return onNextBox([button](QMessageBox *box) {
        QAbstractButton *pressed = box->button(button);
        QVERIFY2(pressed, "the message box lacks the button to press");
        pressed->click();
    });
}

void checkNoWindowLeft(const QList<QWidget *> &ownDialogs)
{
    standIns().clear();
    const QPointer<QWidget> modal = QApplication::activeModalWidget();
    const QByteArray modalName = modal ? QByteArray(modal->metaObject()->className()) : QByteArray();
    for (int i = 0; i < 10 && QApplication::activeModalWidget(); ++i) {
        QWidget *window = QApplication::activeModalWidget();
        if (auto *dialog = qobject_cast<QDialog *>(window))
            dialog->done(ModalDriver::closedByDriver);
        else
            window->close();
    }
    QVERIFY2(modalName.isEmpty(), ("a modal window was left open: " + modalName).constData());

    // The plug-in's dialogs live as long as the plug-in; a window with a
    // parent (a combo box's popup) belongs to that parent.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->parentWidget() || ownDialogs.contains(window))
            continue;
        const QByteArray what = QByteArray("a window was left behind: ") + window->metaObject()->className()
                + " " + window->objectName().toUtf8();
        QVERIFY2(false, what.constData());
    }
}

QString RecordingTranslator::translate(const char *context, const char *sourceText, const char *, int) const
{
    asked.append({ QString::fromUtf8(context), QString::fromUtf8(sourceText) });
    return QString();
}

} // namespace DialogTesting
