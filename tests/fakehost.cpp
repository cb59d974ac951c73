// SPDX-License-Identifier: BSD-3-Clause
#include "fakehost.h"

#include "dialogtesting.h"
#include "ryxhost.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QMessageBox>

// Registers a recording handler for each of these names and watches the application for message
// boxes while a FakeHost lives. A call from the plug-in is logged in calls, runs the answer set
// for that name, if there is one, and gets a default RYXValue back. The event filter logs each box
// when it is shown, then passes it to the drivers' check. Tests read the logs through count(),
// callsOf() and saved().
const QStringList FakeHost::hostFunctions = {
    QStringLiteral("zedazoDeSetup_save_from_dialog_cb"),
    QStringLiteral("ZedazoDeSetup_startConsole"),
    QStringLiteral("ZedazoDeSetup_requestHostData"),
    QStringLiteral("ZedazoDeSetup_requestQueueData"),
    QStringLiteral("PvmBridge_haltCluster"),
};

FakeHost::FakeHost()
{
    for (const QString &name : hostFunctions) {
        ryxhost::setFunction(name.toStdString(), [this, name](const std::vector<RYXValue> &args) {
            // Logged before the answer runs, so the answer already finds its own call in calls.
            calls.append(Call{ name, args });
            // A copy, so an answer that calls clear() or answerDuring() doesn't destroy the
            // function being run. A name without an answer gives an empty function.
            const Answer answer = m_answers.value(name);
            if (answer)
                answer(args);
            return RYXValue();
        });
    }
    qApp->installEventFilter(this);
}

FakeHost::~FakeHost()
{
    qApp->removeEventFilter(this);
    // The handlers hold this, so none may stay registered once the object is gone.
    for (const QString &name : hostFunctions)
        ryxhost::setFunction(name.toStdString(), nullptr);
}

void FakeHost::answerDuring(const QString &function, Answer answer)
{
    m_answers.insert(function, std::move(answer));
}

int FakeHost::count(const QString &function) const
{
    return int(callsOf(function).size());
}

QList<FakeHost::Call> FakeHost::callsOf(const QString &function) const
{
    QList<Call> found;
    for (const Call &call : calls) {
        if (call.function == function)
            found.append(call);
    }
    return found;
}

QList<SetupList> FakeHost::saved() const
{
    QList<SetupList> lists;
    for (const Call &call : callsOf(QStringLiteral("zedazoDeSetup_save_from_dialog_cb"))) {
        SetupList list;
        // Every save call yields one entry, so positions match the calls.
        if (call.args.size() == 1 && SetupList::fromRyx(call.args.front(), &list))
            lists.append(list);
        else
            lists.append(SetupList{ -1 }); // not of the host's shape
    }
    return lists;
}

void FakeHost::clear()
{
    calls.clear();
    boxes.clear();
    m_answers.clear();
}

RYXValue FakeHost::command(const char *name, const std::vector<RYXValue> &params, bool *found)
{
    RYXValue result;
    const bool ok = ryxhost::callCommand(name, params, &result);
    if (found)
        *found = ok;
    return result;
}

int FakeHost::intResult(const RYXValue &value, int fallback)
{
    int number = fallback;
    ryxhost::toInteger(value, &number);
    return number;
}

bool FakeHost::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show) {
        if (auto *box = qobject_cast<QMessageBox *>(watched)) {
            Box seen{ box->windowTitle(), box->text(), {} };
            for (QAbstractButton *button : box->buttons())
                seen.buttons.append(button->text().remove(QLatin1Char('&')));
            boxes.append(seen);
            DialogTesting::refuseUnawaited(box);
        }
    }
    // The base filter returns false, so the box still gets its Show event.
    return QObject::eventFilter(watched, event);
}
