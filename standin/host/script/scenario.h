// SPDX-License-Identifier: BSD-3-Clause
#ifndef SCENARIO_H
#define SCENARIO_H

#include <QCborMap>
#include <QDialogButtonBox>
#include "qtcompat.h"
#include <QList>
#include <QMap>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

// How the host answers one call of one of its functions: it calls a command
// of the plug-in, during the call or some milliseconds later.
struct ScenarioAnswer
{
    QString command;
    std::optional<QVariant> param;
    bool during = true;
    int afterMs = 0;
};

// One thing the host's script or the user does.
struct ScenarioStep
{
    enum class Action {
        Command,
        Click,
        Button,
        Type,
        Choose,
        Check,
        Key,
        Close,
        Answer,
        Wait,
        Dump,
        Screenshot,
        Submit
    };

    Action action = Action::Wait;
    int number = 0; // counted from 1 in the scenario; 0 for steps the host adds itself
    QString target; // command, object name, button name, window class or path
    QString text; // of type and choose
    bool checked = false;
    int ms = 0;
    QKeyCombination key;
    QDialogButtonBox::StandardButton dialogButton = QDialogButtonBox::NoButton; // of button
    QMessageBox::StandardButton boxButton = QMessageBox::NoButton; // of answer
    std::optional<QVariant> param; // of command

    static ScenarioStep command(const QString &name, const QVariant &param);
};

// A scenario file: {"answers": {FUNCTION: answer or [answers]}, "steps": [...]}.
class Scenario
{
public:
    // The windows "close" and "dump" know by class.
    static const QStringList windowClasses;

    // False with *error naming the step, the answer or the member at fault.
    bool parse(const QByteArray &json, QString *error);
    bool parse(const QCborMap &scenario, QString *error);

    // The first command that `exists` does not know, as an error naming the
    // step or answer that calls it; empty when the plug-in has them all.
    QString unknownCommand(const std::function<bool(const QString &)> &exists) const;

    QString description;
    QMap<QString, QList<ScenarioAnswer>> answers;
    QList<ScenarioStep> steps;
};

#endif // SCENARIO_H
