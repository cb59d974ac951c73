// SPDX-License-Identifier: BSD-3-Clause
#ifndef HOSTBRIDGE_H
#define HOSTBRIDGE_H

#include "scenario.h"

#include <QMap>
#include <QObject>

#include <memory>
#include <optional>
#include <vector>

class ClusterBackEnd;
class Transcript;

// The host's side of the runtime, both ways: it answers the plug-in's calls
// of the host functions (each written into the transcript and answered by the
// cluster back end, by default the scenario's canned answers), and it calls
// the plug-in's commands (each written with its result).
class HostBridge : public QObject
{
    Q_OBJECT
public:
    explicit HostBridge(Transcript &transcript, QObject *parent = nullptr);
    ~HostBridge() override;

    // One list per function, used one answer a call, the last one repeating.
    void setAnswers(const QMap<QString, QList<ScenarioAnswer>> &answers);
    // Another back end answers from now on.
    void setCluster(std::unique_ptr<ClusterBackEnd> cluster);
    ClusterBackEnd &cluster() const { return *m_cluster; }

    // Calls a command of the plug-in, with its parameter 0 if given, and
    // writes its result (also into *result, if given). False when no command
    // has that name or calls nest too deep for the runtime.
    bool callCommand(const QString &name, const std::optional<RYXValue> &param,
                     RYXValue *result = nullptr);

    // No answer runs after this: the host is ending.
    void stop();

signals:
    // An answer's command could not be called.
    void answerFailed(const QString &message);

private:
    RYXValue called(const QString &function, const std::vector<RYXValue> &args);
    void runAnswer(const QString &function, const QString &command,
                   const std::optional<RYXValue> &param);

    Transcript &m_transcript;
    std::unique_ptr<ClusterBackEnd> m_cluster;
    bool m_stopped = false;
};

#endif // HOSTBRIDGE_H
