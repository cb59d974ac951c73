// SPDX-License-Identifier: BSD-3-Clause
#ifndef SLURMJOB_H
#define SLURMJOB_H

#include <QJsonArray>
#include <QString>
#include <QStringList>

// The job that a saved setup parameter list describes, as Slurm's sbatch
// takes it: every value of the dialogs becomes an argument of its own, and
// the resource string is split into arguments by a shell's quoting rules,
// with nothing expanded.
class SlurmJob
{
public:
    // Reads the job's fields from the setup parameter list (as JSON). False
    // with *error when the list lacks them or a value does not parse (a
    // resource string with an open quote, a job list not in ['j1','j2'] form).
    bool read(const QJsonArray &record, QString *error);

    // The names of the jobs this one waits for; sbatch needs their ids.
    QStringList afterJobNames() const { return m_afterJobNames; }

    // sbatch's arguments: the job waits for `dependencyIds` (the ids of
    // afterJobNames(), or a name Slurm does not know, left for sbatch to
    // refuse), writes its output into `folder`, and runs `command` with sh.
    QStringList arguments(const QStringList &dependencyIds, const QString &folder,
                          const QString &command) const;

    // The follow-up job that runs the shell command at finish after the job
    // `jobId`; empty when the dialog asked for none.
    QStringList finishArguments(const QString &jobId, const QString &folder) const;

    // A date and time as sbatch wants it, YYYY-MM-DDTHH:MM:SS, from the forms
    // people type ("2027-03-01 14:30"); other texts ("now+1hour") unchanged.
    static QString slurmTime(const QString &text);

private:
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
