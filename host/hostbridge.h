#ifndef HOSTBRIDGE_H
#define HOSTBRIDGE_H

#include "scenario.h"

#include <QHash>
#include <QMap>
#include <QObject>

#include <optional>
#include <vector>

class Transcript;

// The host's side of the runtime, both ways: it answers the plug-in's calls
// of the host functions (each written into the transcript and answered as the
// scenario says), and it calls the plug-in's commands (each written with its
// result).
class HostBridge : public QObject
{
    Q_OBJECT
public:
    explicit HostBridge(Transcript &transcript, QObject *parent = nullptr);
    ~HostBridge() override;

    // One list per function, used one answer a call, the last one repeating.
    void setAnswers(const QMap<QString, QList<ScenarioAnswer>> &answers);

    // Calls a command of the plug-in, with its parameter 0 if given, and
    // writes its result. False when no command has that name or calls nest
    // too deep for the runtime.
    bool callCommand(const QString &name, const std::optional<RYXValue> &param);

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

#endif // HOSTBRIDGE_H
