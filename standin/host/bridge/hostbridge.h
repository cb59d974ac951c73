// SPDX-License-Identifier: BSD-3-Clause
#ifndef HOSTBRIDGE_H
#define HOSTBRIDGE_H

#include "ryxvalue.h"

#include <QObject>
#include <QVariant>

#include <memory>
#include <optional>
#include <vector>

class ClusterBackEnd;
struct ClusterAnswer;
class Transcript;

// The host's side of the runtime, both ways: it answers the plug-in's calls
// of the host functions (each written into the transcript and answered by the
// cluster back end handed in), and it calls the plug-in's commands
// (each written with its result). It knows the back end by its interface
// alone, and is where the runtime's values become the host's plain Qt
// values and back (RuntimeValues).
class HostBridge : public QObject
{
    Q_OBJECT
public:
    HostBridge(Transcript &transcript, std::unique_ptr<ClusterBackEnd> cluster,
               QObject *parent = nullptr);
    ~HostBridge() override;

    // Another back end answers from now on.
    void setCluster(std::unique_ptr<ClusterBackEnd> cluster);
    ClusterBackEnd &cluster() const { return *m_cluster; }

    // Calls a command of the plug-in, with its parameter 0 if given, and
    // writes its result (also into *result, if given). False when no command
    // has that name or calls nest too deep for the runtime.
    bool callCommand(const QString &name, const std::optional<QVariant> &param,
                     QVariant *result = nullptr);
    // Whether the plug-in has registered a command of that name.
    static bool hasCommand(const QString &name);

    // No answer runs after this: the host is ending.
    void stop();

signals:
    // An answer's command could not be called.
    void answerFailed(const QString &message);
    // The runtime refused a call (calls nested too deep): it did not happen,
    // although its caller goes on as if it had.
    void callRefused(const QString &message);

private:
    RYXValue called(const QString &function, const std::vector<RYXValue> &args);
    void runAnswer(const QString &function, const ClusterAnswer &answer);

    Transcript &m_transcript;
    std::unique_ptr<ClusterBackEnd> m_cluster;
    bool m_stopped = false;
};

#endif // HOSTBRIDGE_H
