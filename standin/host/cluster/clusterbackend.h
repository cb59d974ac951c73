// SPDX-License-Identifier: BSD-3-Clause
#ifndef CLUSTERBACKEND_H
#define CLUSTERBACKEND_H

#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

// The command of the plug-in that answers a host function, with its
// parameter 0 when it takes one. The values that pass between host and
// plug-in are plain Qt values here (an int, a QString, a QVariantList of
// them); the bridge alone turns them into the runtime's and back.
struct ClusterAnswer
{
    QString command;
    std::optional<QVariant> param;
};

// What stands behind the host functions the plug-in calls: the canned
// cluster of the demo and the scenarios, or the local engines. A back end
// hears every call and answers through the host, during the call or later
// from the event loop, as a host does.
class ClusterBackEnd : public QObject
{
    Q_OBJECT
public:
    // Calls the answer's command of the plug-in; `function` names the call
    // it answers, for messages.
    using Deliver = std::function<void(const QString &function, const ClusterAnswer &answer)>;

    explicit ClusterBackEnd(QObject *parent = nullptr);
    ~ClusterBackEnd() override;

    void setDeliver(Deliver deliver);

    // A host function was called with these arguments.
    virtual void called(const QString &function, const QVariantList &args) = 0;

    // Runs the job that the last saved settings describe; empty when the
    // submission is under way, else why there is none.
    virtual QString submit() = 0;

    // Whether an answer or a job is still on its way; a person's demo does
    // not end before it has arrived.
    virtual bool isBusy() const { return false; }

    // Nothing is answered after this: the host is ending. A submission under
    // way is seen through before this returns, so that the host reports
    // every job it submitted.
    virtual void stop();

protected:
    bool isStopped() const { return m_stopped; }
    void answer(const QString &function, const ClusterAnswer &answer);

private:
    Deliver m_deliver;
    bool m_stopped = false;
};

#endif // CLUSTERBACKEND_H
