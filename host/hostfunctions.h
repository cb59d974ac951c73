#ifndef HOSTFUNCTIONS_H
#define HOSTFUNCTIONS_H

#include "scenario.h"

#include <QMap>
#include <QObject>

#include <memory>
#include <optional>
#include <vector>

class ClusterBackEnd;
class Transcript;

// The host's side of the script runtime: the five host functions the plug-in
// calls, each written into the transcript and answered by the cluster back
// end (by default the scenario's canned answers), and the calls of the
// plug-in's commands, each written with its result.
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
    // Another back end answers from now on.
    void setCluster(std::unique_ptr<ClusterBackEnd> cluster);
    ClusterBackEnd &cluster() const { return *m_cluster; }

    // Calls a command of the plug-in and writes its result. False when no
    // command has that name or calls nest too deep for the runtime.
    bool callCommand(const QString &name, bool hasParam, const RYXValue &param, RYXValue *result = nullptr);

    // No answer runs after this: the host is ending.
    void stop();

signals:
    // An answer's command could not be called.
    void answerFailed(const QString &message);

private:
    RYXValue called(const QString &function, const std::vector<RYXValue> &args);
    void runAnswer(const QString &function, const QString &command, const std::optional<RYXValue> &param);

    Transcript &m_transcript;
    std::unique_ptr<ClusterBackEnd> m_cluster;
    bool m_stopped = false;
};

#endif // HOSTFUNCTIONS_H
