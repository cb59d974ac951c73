// SPDX-License-Identifier: BSD-3-Clause
#ifndef CLUSTERREPORT_H
#define CLUSTERREPORT_H

#include "jsonvalues.h"

#include <QObject>
#include <QString>
#include <QStringList>

class ClusterJob;
class Transcript;

// The one place where the cluster part tells what became of the host's
// requests: into the transcript, and on standard error what a person
// watching the host should read.
class ClusterReport : public QObject
{
    Q_OBJECT
public:
    explicit ClusterReport(Transcript &transcript, QObject *parent = nullptr);

public slots:
    // A `cluster` event about the host function `about` (or "submit",
    // "folder"), also on standard error.
    void note(const QString &about, const QString &message);
    // What went wrong with `job`, noted about `about`; nothing for a folder
    // that may not be used, whose guard has said why once already.
    void failed(const QString &about, const ClusterJob *job);
    // sbatch took a job with these arguments.
    void submitted(const QString &id, const QStringList &args);
    // sbatch took no job with these arguments, and why.
    void submitRefused(const QStringList &args, const QString &message);
    // What the controller reports of a submitted job, when it changes.
    void jobChanged(const QString &id, const JsonValues::Fields &fields);
    // The controller could not be heard about the jobs `ids`: on standard
    // error only, as it is asked again.
    void unheard(const QStringList &ids, const QString &message);

private:
    Transcript &m_transcript;
};

#endif // CLUSTERREPORT_H
