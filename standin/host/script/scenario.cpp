// SPDX-License-Identifier: BSD-3-Clause
#include "scenario.h"

#include "hostfunctionnames.h"
#include "jsonreader.h"
#include "jsonvalues.h"

#include <QCborArray>
#include <QCborMap>
#include <QKeySequence>

#include <climits>

// Turns a scenario's JSON into checked answers and steps and stops at the first thing that does
// not fit. Scenario::parse() checks the outer members, then hands the answers and the steps to
// helpers that go down level by level. A `where` text such as "step 3" travels with them so that a
// message can name the place, and a failure goes straight up with *error already set. The action
// table decides which members a step may have, and readTarget() checks the action's own value.
// unknownCommand() is for afterwards: it holds the parsed commands against those the caller says
// exist.
const QStringList Scenario::windowClasses = { QStringLiteral("QelSimSetup"),
                                              QStringLiteral("QelAdvancedSimSetup") };

namespace {

using Action = ScenarioStep::Action;

// What a step with this action may hold. parseStep() looks for the row whose name is a member of
// the step and takes the action from it, so this is where JSON names and enum values meet.
struct ActionRule
{
    const char *name;
    Action action;
    const char *companion; // the member that goes with it, or null
    // Null where the companion may be missing and is read separately, as the param of a command
    // is. parseStep() treats a kind other than "string" as boolean.
    const char *companionKind; // "string" or "boolean"
};

// A companion must not share its name with an action, or a step holding both would count as two
// actions. A new action whose value is not a non-empty string also needs a branch of its own in
// readTarget().
const ActionRule actionRules[] = {
    { "command", Action::Command, "param", nullptr },
    { "click", Action::Click, nullptr, nullptr },
    { "button", Action::Button, nullptr, nullptr },
    { "type", Action::Type, "text", "string" },
    { "choose", Action::Choose, "text", "string" },
    { "check", Action::Check, "checked", "boolean" },
    { "key", Action::Key, nullptr, nullptr },
    { "close", Action::Close, nullptr, nullptr },
    { "answer", Action::Answer, nullptr, nullptr },
    { "wait", Action::Wait, nullptr, nullptr },
    { "dump", Action::Dump, nullptr, nullptr },
    { "screenshot", Action::Screenshot, nullptr, nullptr },
    { "submit", Action::Submit, nullptr, nullptr },
};

// The standard buttons by the names steps use.
template<class Button>
struct ButtonName
{
    const char *name;
    Button button;
};

const ButtonName<QDialogButtonBox::StandardButton> dialogButtons[] = {
    { "Ok", QDialogButtonBox::Ok },
    { "Cancel", QDialogButtonBox::Cancel },
    { "Apply", QDialogButtonBox::Apply },
    { "Help", QDialogButtonBox::Help },
};

// Kept apart from the dialog buttons because the enum type differs and so does the choice:
// {"button": "Apply"} is accepted, {"answer": "Apply"} is refused.
const ButtonName<QMessageBox::StandardButton> boxButtons[] = {
    { "Ok", QMessageBox::Ok },
    { "Yes", QMessageBox::Yes },
    { "No", QMessageBox::No },
};

QString choices(const QStringList &names)
{
    QStringList q;
    for (const QString &name : names)
        q << JsonValues::quoted(name);
    return q.join(QLatin1String(", "));
}

// A whole number of milliseconds, 0 or more.
bool readMilliseconds(const QCborValue &json, int *ms)
{
    // Read in 64 bits and compared before the cast, so 2147483648 is refused instead of wrapping
    // to a negative int. *ms keeps its old value on failure.
    qint64 value = 0;
    if (JsonReader::wholeNumber(json, &value) != JsonReader::Number::Whole || value < 0
        || value > INT_MAX)
        return false;
    *ms = int(value);
    return true;
}

// Leaves *param unset when the member is missing, so that a call without a parameter stays
// distinct from one with a value. A member that is present must convert: {"param": null} is an
// error, not a missing parameter.
bool readParam(const QCborMap &object, const QString &where, std::optional<QVariant> *param,
               QString *error)
{
    if (!object.contains(QLatin1String("param")))
        return true;
    QVariant value;
    if (!JsonValues::toValue(object.value(QLatin1String("param")), where, &value, error))
        return false;
    *param = value;
    return true;
}

// The button of that name in `table`, with an error listing the names.
template<class Button, std::size_t N>
bool readButton(const ButtonName<Button> (&table)[N], const QString &action, const QString &name,
                const QString &where, Button *button, QString *error)
{
    // Gathered while searching, so the list for the message is complete once no entry has matched.
    // The match is exact: "ok" does not find "Ok".
    QStringList names;
    for (const ButtonName<Button> &entry : table) {
        if (name == QLatin1String(entry.name)) {
            *button = entry.button;
            return true;
        }
        names << QLatin1String(entry.name);
    }
    *error = QStringLiteral("%1: %2 takes one of %3, not %4")
                     .arg(where, JsonValues::quoted(action), choices(names),
                          JsonValues::quoted(name));
    return false;
}

// Reads one answer object: {"command": "done", "after": 250} gives during = false and afterMs =
// 250. *answer may be partly filled when this returns false; parseAnswers() then drops it.
bool parseAnswer(const QCborValue &json, const QString &where, ScenarioAnswer *answer,
                 QString *error)
{
    if (!json.isMap()) {
        *error = QStringLiteral("%1: an answer is an object {\"command\": NAME, \"param\": VALUE,"
                                " \"after\": \"during\" or milliseconds}")
                         .arg(where);
        return false;
    }
    const QCborMap object = json.toMap();
    // Checked before anything is read, so that a misspelt member is reported by name instead of
    // being ignored.
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it.key().toString() != QLatin1String("command")
            && it.key().toString() != QLatin1String("param")
            && it.key().toString() != QLatin1String("after")) {
            *error = QStringLiteral("%1: unknown member %2")
                             .arg(where, JsonValues::quoted(it.key().toString()));
            return false;
        }
    }
    const QCborValue command = object.value(QLatin1String("command"));
    if (!command.isString() || command.toString().isEmpty()) {
        *error = QStringLiteral("%1: \"command\" must name a command").arg(where);
        return false;
    }
    answer->command = command.toString();
    const QCborValue after = object.value(QLatin1String("after"));
    // Only the exact text "during" is taken here; anything else has to pass as milliseconds. With
    // "during", afterMs keeps its default of 0.
    if (after.isString() && after.toString() == QLatin1String("during")) {
        answer->during = true;
    } else if (readMilliseconds(after, &answer->afterMs)) {
        answer->during = false;
    } else {
        *error =
                QStringLiteral("%1: \"after\" must be \"during\" or a whole number of milliseconds")
                        .arg(where);
        return false;
    }
    return readParam(object, where + QLatin1String(".param"), &answer->param, error);
}

// Adds one map entry per host function. A function's list goes in once all its answers have been
// read, but entries added before a failure stay in *answers.
bool parseAnswers(const QCborValue &json, QMap<QString, QList<ScenarioAnswer>> *answers,
                  QString *error)
{
    if (!json.isMap()) {
        *error =
                QStringLiteral("\"answers\" must be an object that maps host functions to answers");
        return false;
    }
    const QCborMap object = json.toMap();
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QString where =
                QStringLiteral("answer for %1").arg(JsonValues::quoted(it.key().toString()));
        if (!HostFunctionNames::all().contains(it.key().toString())) {
            *error = QStringLiteral("%1: no such host function (the host has %2)")
                             .arg(where, choices(HostFunctionNames::all()));
            return false;
        }
        // A lone answer becomes a list of one, so readers of the map need not know which of the
        // two forms the scenario used.
        QList<ScenarioAnswer> list;
        if (it.value().isArray()) {
            const QCborArray array = it.value().toArray();
            if (array.isEmpty()) {
                *error = QStringLiteral("%1: an empty array; leave the function out instead")
                                 .arg(where);
                return false;
            }
            // Positions count from 0 here, unlike steps, which count from 1: the second answer of
            // a function is [1].
            for (qsizetype i = 0; i < array.size(); ++i) {
                ScenarioAnswer answer;
                if (!parseAnswer(array.at(i), QStringLiteral("%1[%2]").arg(where).arg(i), &answer,
                                 error))
                    return false;
                list.append(answer);
            }
        } else {
            ScenarioAnswer answer;
            if (!parseAnswer(it.value(), where, &answer, error))
                return false;
            list.append(answer);
        }
        answers->insert(it.key().toString(), list);
    }
    return true;
}

// The value of the action member, checked for its kind.
bool readTarget(const ActionRule &rule, const QCborValue &value, const QString &where,
                ScenarioStep *step, QString *error)
{
    const QString name = QLatin1String(rule.name);
    // Wait and submit do not take a string, so they are settled before the string check and leave
    // step->target empty.
    if (rule.action == Action::Wait) {
        if (readMilliseconds(value, &step->ms))
            return true;
        *error = QStringLiteral("%1: \"wait\" takes a whole number of milliseconds").arg(where);
        return false;
    }
    if (rule.action == Action::Submit) {
        // The value carries no information, but a JSON object needs one; {"submit": false} is
        // refused because it would read as a step that does nothing.
        if (value.isTrue())
            return true;
        *error = QStringLiteral("%1: \"submit\" takes true").arg(where);
        return false;
    }
    if (!value.isString() || value.toString().isEmpty()) {
        *error = QStringLiteral("%1: %2 takes a non-empty string")
                         .arg(where, JsonValues::quoted(name));
        return false;
    }
    // Set before the checks below, which read the name from it. For button and answer the step
    // then holds both the name and the enum value.
    step->target = value.toString();
    if (rule.action == Action::Button)
        return readButton(dialogButtons, name, step->target, where, &step->dialogButton, error);
    if (rule.action == Action::Answer)
        return readButton(boxButtons, name, step->target, where, &step->boxButton, error);
    if (rule.action == Action::Close && !Scenario::windowClasses.contains(step->target)) {
        *error = QStringLiteral("%1: %2 takes one of %3, not %4")
                         .arg(where, JsonValues::quoted(name), choices(Scenario::windowClasses),
                              JsonValues::quoted(step->target));
        return false;
    }
    if (rule.action == Action::Key) {
        const QKeySequence sequence =
                QKeySequence::fromString(step->target, QKeySequence::PortableText);
        // A sequence can hold several combinations, as "Ctrl+K, Ctrl+C" holds two, but a step
        // presses one. The count is tested first, so that element 0 is read only when it exists.
        if (sequence.count() != 1 || keyCombinationAt(sequence, 0).key() == Qt::Key_unknown) {
            *error = QStringLiteral("%1: %2 is not a key (for instance \"Escape\")")
                             .arg(where, JsonValues::quoted(step->target));
            return false;
        }
        step->key = keyCombinationAt(sequence, 0);
    }
    return true;
}

// Reads a step in four stages: find its one action, refuse foreign members, read the action's
// value, read the companion. For {"type": "nameEdit", "text": "abc"} the target becomes "nameEdit"
// and the text "abc".
bool parseStep(const QCborValue &json, int number, ScenarioStep *step, QString *error)
{
    const QString where = QStringLiteral("step %1").arg(number);
    step->number = number;
    if (!json.isMap()) {
        *error = QStringLiteral("%1: a step is an object such as {\"click\": \"okButton\"}")
                         .arg(where);
        return false;
    }
    const QCborMap object = json.toMap();
    const ActionRule *rule = nullptr;
    // The loop goes on after a match so that a second action is noticed. Both are named in table
    // order, not in the order of the object: {"wait": 5, "click": "a"} reports "click" and "wait".
    for (const ActionRule &candidate : actionRules) {
        if (!object.contains(QLatin1String(candidate.name)))
            continue;
        if (rule) {
            *error = QStringLiteral("%1: two actions, \"%2\" and \"%3\"")
                             .arg(where, QLatin1String(rule->name), QLatin1String(candidate.name));
            return false;
        }
        rule = &candidate;
    }
    if (!rule) {
        QStringList names;
        for (const ActionRule &candidate : actionRules)
            names << QLatin1String(candidate.name);
        *error = QStringLiteral("%1: no action (one of %2)").arg(where, choices(names));
        return false;
    }
    // What is allowed depends on the action found, which is why this waits until there is exactly
    // one. "text" beside "click" is refused, though "type" takes it.
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it.key().toString() != QLatin1String(rule->name)
            && (!rule->companion || it.key().toString() != QLatin1String(rule->companion))) {
            *error = QStringLiteral("%1: unknown member %2 beside \"%3\"")
                             .arg(where, JsonValues::quoted(it.key().toString()),
                                  QLatin1String(rule->name));
            return false;
        }
    }
    step->action = rule->action;
    if (!readTarget(*rule, object.value(QLatin1String(rule->name)), where, step, error))
        return false;
    // Handled apart from the other companions because a param is optional and may be an integer, a
    // string or a list.
    if (rule->action == Action::Command)
        return readParam(object, where + QLatin1String(": param"), &step->param, error);
    if (!rule->companionKind)
        return true;
    const QCborValue companion = object.value(QLatin1String(rule->companion));
    const bool isString = qstrcmp(rule->companionKind, "string") == 0;
    // A missing companion is undefined and so fails both tests, which makes "text" and "checked"
    // mandatory for their actions. An empty text is accepted.
    if (isString ? !companion.isString() : !companion.isBool()) {
        *error = QStringLiteral("%1: \"%2\" needs \"%3\" (a %4)")
                         .arg(where, QLatin1String(rule->name), QLatin1String(rule->companion),
                              QLatin1String(rule->companionKind));
        return false;
    }
    if (isString)
        step->text = companion.toString();
    else
        step->checked = companion.toBool();
    return true;
}

} // namespace

// Builds a step without JSON. The number stays 0, and param is set even if the value given is an
// empty QVariant, so it differs from a parsed command that has no param.
ScenarioStep ScenarioStep::command(const QString &name, const QVariant &param)
{
    ScenarioStep step;
    step.action = Action::Command;
    step.target = name;
    step.param = param;
    return step;
}

bool Scenario::parse(const QByteArray &json, QString *error)
{
    QCborValue document;
    if (!JsonReader::parse(json, &document, error))
        return false;
    if (!document.isMap()) {
        *error = QStringLiteral("a scenario is an object {\"answers\": {...}, \"steps\": [...]}");
        return false;
    }
    return parse(document.toMap(), error);
}

// Fills the members as it goes, so after a failure they can hold a mixture of new and earlier
// values. Use them only when this has returned true.
bool Scenario::parse(const QCborMap &scenario, QString *error)
{
    for (auto it = scenario.begin(); it != scenario.end(); ++it) {
        if (it.key().toString() != QLatin1String("answers")
            && it.key().toString() != QLatin1String("steps")
            && it.key().toString() != QLatin1String("description")) {
            *error = QStringLiteral("unknown member %1 (a scenario has \"description\", "
                                    "\"answers\" and \"steps\")")
                             .arg(JsonValues::quoted(it.key().toString()));
            return false;
        }
    }
    const QCborValue describing = scenario.value(QLatin1String("description"));
    // Undefined means the member is missing, which is allowed and gives an empty description. A
    // null is not undefined and is refused.
    if (!describing.isUndefined() && !describing.isString()) {
        *error = QStringLiteral("\"description\" must be a string");
        return false;
    }
    description = describing.toString();
    answers.clear();
    if (scenario.contains(QLatin1String("answers"))
        && !parseAnswers(scenario.value(QLatin1String("answers")), &answers, error))
        return false;
    // Unlike the other two members this one is required, since a missing value is no array. An
    // empty array passes and gives a scenario without steps.
    const QCborValue stepsJson = scenario.value(QLatin1String("steps"));
    if (!stepsJson.isArray()) {
        *error = QStringLiteral("\"steps\" must be an array of steps");
        return false;
    }
    steps.clear();
    const QCborArray array = stepsJson.toArray();
    for (qsizetype i = 0; i < array.size(); ++i) {
        ScenarioStep step;
        if (!parseStep(array.at(i), int(i) + 1, &step, error))
            return false;
        steps.append(step);
    }
    return true;
}

// Goes through the answers first, in the map's key order, then the steps in theirs, and stops at
// the first command that `exists` rejects. It relies on a parse that succeeded.
QString Scenario::unknownCommand(const std::function<bool(const QString &)> &exists) const
{
    for (auto it = answers.begin(); it != answers.end(); ++it) {
        for (qsizetype i = 0; i < it.value().size(); ++i) {
            if (!exists(it.value().at(i).command)) {
                // The index is shown only when there is more than one answer to tell apart.
                const QString where = it.value().size() > 1
                        ? QStringLiteral("answer for %1[%2]")
                                  .arg(JsonValues::quoted(it.key()))
                                  .arg(i)
                        : QStringLiteral("answer for %1").arg(JsonValues::quoted(it.key()));
                return QStringLiteral("%1: the plug-in has no command %2")
                        .arg(where, JsonValues::quoted(it.value().at(i).command));
            }
        }
    }
    for (const ScenarioStep &step : steps) {
        // The test of the action must come first: for other actions the target is a widget, a
        // button or a key, not a command.
        if (step.action == ScenarioStep::Action::Command && !exists(step.target))
            return QStringLiteral("step %1: the plug-in has no command %2")
                    .arg(step.number)
                    .arg(JsonValues::quoted(step.target));
    }
    return QString();
}
