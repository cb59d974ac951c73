// SPDX-License-Identifier: BSD-3-Clause
#ifndef CLUSTERBACKEND_H
#define CLUSTERBACKEND_H

#include "clusterjob.h"

#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariant>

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
// hears every call and answers with answered(), during the call or later
// from the event loop, as a host does.
class ClusterBackEnd : public QObject
{
    Q_OBJECT
public:
    explicit ClusterBackEnd(QObject *parent = nullptr);
    ~ClusterBackEnd() override;

    // A host function was called with these arguments.
    virtual void called(const QString &function, const QVariantList &args) = 0;

    // Runs the job that the last saved settings describe: no error when the
    // submission is under way, else why there is none.
    virtual ClusterError submit() = 0;

    // Whether an answer or a job is still on its way; a person's demo does
    // not end before it has arrived.
    virtual bool isBusy() const { return false; }

    // Nothing is answered after this: the host is ending. A submission under
    // way is seen through before this returns, so that the host reports
    // every job it submitted.
    virtual void stop();

signals:
    // The answer to the host function `function`: the host calls its
    // command of the plug-in.
    void answered(const QString &function, const ClusterAnswer &answer);

protected:
    bool isStopped() const { return m_stopped; }
    void answer(const QString &function, const ClusterAnswer &answer);

private:
    bool m_stopped = false;
};

#endif // CLUSTERBACKEND_H
