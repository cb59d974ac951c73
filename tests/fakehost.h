// SPDX-License-Identifier: BSD-3-Clause
#ifndef FAKEHOST_H
#define FAKEHOST_H

#include "ryxvalue.h"
#include "setuplist.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QStringList>

#include <functional>
#include <vector>

// Stands in for the host in the tests: answers the five host functions the
// plug-in calls and records every call with its arguments, and records every
// message box that appears. Boxes are answered by DialogTesting's drivers;
// one that no driver waits for fails the test and is closed.
class FakeHost : public QObject
{
    Q_OBJECT
public:
    struct Call
    {
        QString function;
        std::vector<RYXValue> args;
    };
    struct Box
    {
        QString title;
        QString text;
        QStringList buttons; // texts without the mnemonic '&'
    };
    using Answer = std::function<void(const std::vector<RYXValue> &args)>;

    static const QStringList hostFunctions;

    FakeHost();
    ~FakeHost() override;

    // Runs inside the host function, before it returns (an answer during the call).
    void answerDuring(const QString &function, Answer answer);

    QList<Call> calls;
    QList<Box> boxes;
    int count(const QString &function) const;
    QList<Call> callsOf(const QString &function) const;
    // The lists that reached the save callback, read back field by field.
    QList<SetupList> saved() const;
    void clear();

    // Calls a command of the plug-in with its parameters; *found tells
    // whether a command of that name exists.
    static RYXValue command(const char *name, const std::vector<RYXValue> &params = {},
                            bool *found = nullptr);
    // An integer result of a command, or `fallback` when there is none.
    static int intResult(const RYXValue &value, int fallback = -1000);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QMap<QString, Answer> m_answers;
};

#endif // FAKEHOST_H
