// SPDX-License-Identifier: BSD-3-Clause
#ifndef SQUEUEANSWER_H
#define SQUEUEANSWER_H

#include "clusterjob.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// One job the controller holds, as squeue reports it.
struct QueuedJob
{
    QString id;
    QString name;
    qint64 submitTime = 0; // when the controller took it, in seconds since the epoch; 0: unknown
    QString state; // PENDING, RUNNING, COMPLETED, NODE_FAIL, ... with its flags after a comma
    QString nodes; // where it runs or ran, as Slurm writes a node list
    QString reason; // why it waits or ended as it did, in Slurm's words
    int restarts = 0; // how often it was requeued
};

// squeue's JSON answer about the user's jobs, read in one place for every
// use: the jobs a submission waits for, a lost submission, the job watch.
// It reads the number forms of Slurm 22.05 (a bare number) and of later
// versions ({"set": true, "infinite": false, "number": N}), and the job's
// state as a text or as a list of its base state and flags.
namespace SqueueAnswer {

// What squeue asks the controller for: every job it holds, as JSON, so that
// no job name can pass for another job's fields.
QStringList arguments();

// The jobs of the user `uid` in squeue's JSON output; an error (BadAnswer)
// when the output is not what squeue writes, or reports errors.
ClusterError read(const QByteArray &json, uint uid, QList<QueuedJob> *jobs);

// The ids of the jobs named `names`, each name's in rising order; the names
// that no job has go to *unknown.
QStringList idsNamed(const QList<QueuedJob> &jobs, const QStringList &names, QStringList *unknown);

// The first job named `name` that was submitted at `since` (seconds since the
// epoch) or later and is not among `known`; empty when none is.
QString submittedSince(const QList<QueuedJob> &jobs, const QString &name, qint64 since,
                       const QSet<QString> &known);

} // namespace SqueueAnswer

#endif // SQUEUEANSWER_H
