#ifndef HOSTFUNCTIONS_H
#define HOSTFUNCTIONS_H

#include "scenario.h"

#include <QHash>
#include <QMap>
#include <QObject>

#include <vector>

class Transcript;

// The host's side of the script runtime: the five host functions the plug-in
// calls, each written into the transcript and answered as the scenario says,
// and the calls of the plug-in's commands, each written with its result.
class HostFunctions : public QObject
{
    Q_OBJECT
public:
    // The functions a host offers the plug-in.
    static const QStringList names;

    explicit HostFunctions(Transcript &transcript, QObject *parent = nullptr);
    ~HostFunctions() override;

    // One list per function, used one answer a call, the last one repeating.
    void setAnswers(const QMap<QString, QList<ScenarioAnswer>> &answers);

    // Calls a command of the plug-in and writes its result. False when no
    // command has that name or calls nest too deep for the runtime.
    bool callCommand(const QString &name, bool hasParam, const RYXValue &param);

    // No answer runs after this: the host is ending.
    void stop();

signals:
    // An answer's command could not be called.
    void answerFailed(const QString &message);

private:
    RYXValue called(const QString &function, const std::vector<RYXValue> &args);
    void runAnswer(const QString &function, const ScenarioAnswer &answer);

    Transcript &m_transcript;
    QMap<QString, QList<ScenarioAnswer>> m_answers;
    QHash<QString, int> m_callCounts;
    bool m_stopped = false;
};

#endif // HOSTFUNCTIONS_H
