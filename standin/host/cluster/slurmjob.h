// SPDX-License-Identifier: BSD-3-Clause
#ifndef SLURMJOB_H
#define SLURMJOB_H

#include "clusterjob.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

// The job that a saved settings list describes, as Slurm's sbatch
// takes it: every value of the dialogs becomes an argument of its own, and
// the resource string is split into arguments by a shell's quoting rules,
// with nothing expanded.
class SlurmJob
{
public:
    // Reads the job's fields from the settings list (as JSON); an error
    // (NotPossible) when the list lacks them or a value does not parse (a
    // resource string with an open quote or one that gives --wrap, a job list
    // not in ['j1','j2'] form).
    ClusterError read(const QVariantList &record);

    // The names of the jobs this one waits for; sbatch needs their ids.
    QStringList afterJobNames() const { return m_afterJobNames; }

    // sbatch's arguments: the job waits for `dependencyIds` (the ids of
    // afterJobNames()), writes its output into `folder`, and runs `command`
    // with sh. The job's command comes first, so that a word of the resource
    // string that is no option (which ends sbatch's options) makes sbatch
    // refuse the job instead of taking that word as a script and the host's
    // options as its arguments; the output folder comes last, so that it
    // stays the host's.
    QStringList arguments(const QStringList &dependencyIds, const QString &folder,
                          const QString &command) const;

    // The follow-up job that runs the shell command at finish after the job
    // `jobId`; empty when the dialog asked for none.
    QStringList finishArguments(const QString &jobId, const QString &folder) const;

private:
    bool parse(const QVariantList &record, QString *error);

    QString m_name;
    QString m_queue;
    QString m_mailUser;
    bool m_mail = false;
    QStringList m_resources;
    QString m_begin;
    QStringList m_afterJobNames;
    QString m_deadline;
    QString m_finishCommand;
};

#endif // SLURMJOB_H
