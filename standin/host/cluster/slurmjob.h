// SPDX-License-Identifier: BSD-3-Clause
#ifndef SLURMJOB_H
#define SLURMJOB_H

#include <QByteArray>
#include <QVariantList>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// One job the controller holds, as squeue reports it.
struct QueuedJob
{
    QString id;
    QString name;
    qint64 submitTime = 0; // seconds since the epoch
};

// The job that a saved settings list describes, as Slurm's sbatch
// takes it: every value of the dialogs becomes an argument of its own, and
// the resource string is split into arguments by a shell's quoting rules,
// with nothing expanded.
class SlurmJob
{
public:
    // Reads the job's fields from the settings list (as JSON). False
    // with *error when the list lacks them or a value does not parse (a
    // resource string with an open quote or one that gives --wrap, a job list
    // not in ['j1','j2'] form).
    bool read(const QVariantList &record, QString *error);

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

    // What squeue asks the controller for: every job it holds, as JSON, so
    // that no job name can pass for another job's fields.
    static QStringList queueArguments();
    // The jobs of the user `uid` in squeue's JSON output. False with *error
    // when the output is not what squeue writes, or reports errors.
    static bool readQueue(const QByteArray &json, uint uid, QList<QueuedJob> *jobs, QString *error);
    // The ids of the jobs named `names`, each name's in rising order; the
    // names that no job has go to *unknown.
    static QStringList idsNamed(const QList<QueuedJob> &jobs, const QStringList &names,
                                QStringList *unknown);
    // sbatch's arguments that make it read `args` as it would submit them,
    // print every option it read and submit nothing (it then asks a
    // controller whether the job would run, which may fail at once).
    static QStringList readingArguments(const QStringList &args);
    // The name of the job as sbatch read it, from what it printed (its
    // standard error) with readingArguments(): its job name in any form sbatch
    // takes (-J NAME, -JNAME, --job-name NAME, --job=NAME, ...), else "wrap",
    // what sbatch calls a job of --wrap; empty when it printed no options.
    static QString nameRead(const QString &printed);
    // What sbatch --parsable printed when it took a job: its id, digits, and
    // perhaps ";cluster". The id; empty when the output is anything else.
    static QString parsableId(const QString &output);
    // The first job named `name` that was submitted at `since` (seconds since
    // the epoch) or later and is not among `known`; empty when none is.
    static QString submittedSince(const QList<QueuedJob> &jobs, const QString &name, qint64 since,
                                  const QSet<QString> &known);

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
