// SPDX-License-Identifier: BSD-3-Clause
#include "slurmjob.h"

#include "joblist.h"
#include "jsonvalues.h"
#include "settingmodes.h"
#include "settingslist.h"
#include "shellwords.h"
#include "slurmtime.h"

namespace {

// Whether a word of the resource string is sbatch's --wrap, which gives the
// job's command, or an abbreviation of it that sbatch takes for it.
bool givesWrap(const QString &word)
{
    if (!word.startsWith(QLatin1String("--")))
        return false;
    const QString name = word.mid(2).section(QLatin1Char('='), 0, 0);
    // "--wrap=x" and "--wr" count, "--wait" does not. A lone "--w" is let through because it could
    // also stand for other options of sbatch, which then refuses it as ambiguous.
    return name.size() >= 2 && QStringLiteral("wrap").startsWith(name);
}

} // namespace

ClusterError SlurmJob::read(const QVariantList &record)
{
    QString error;
    if (!parse(record, &error))
        return ClusterError::failure(ClusterError::NotPossible, error);
    return {};
}

// Fills the members one after another and stops at the first setting that cannot be used. After
// false they are partly filled, so the job must not be submitted.
bool SlurmJob::parse(const QVariantList &record, QString *error)
{
    using namespace SettingsList;
    // The settings the job needs, read from the plain values the plug-in
    // saved; both their lists must be there whole. A number that is missing
    // or no number reads as 0, a text as empty.
    const SavedReader settings(record);
    for (const Field field : { Queue, JobName }) {
        if (!settings.hasGroupOf(field)) {
            const int group = placeOf(field).group;
            *error = QStringLiteral("the saved settings lack their list %1 of %2 elements")
                             .arg(group)
                             .arg(groupLength(group));
            return false;
        }
    }
    const auto number = [&settings](Field field) {
        int value = 0;
        settings.number(field, &value);
        return value;
    };
    m_queue = settings.text(Queue);
    // Only Checked turns the mail on; any other state, or a missing number, leaves it off.
    m_mail = number(EmailNotificationState) == CheckStates::Checked;
    m_mailUser = settings.text(EmailAddress);
    m_resources.clear();
    // The text is split only when its box is checked, so a faulty text behind an unchecked box is
    // ignored and m_resources stays empty.
    if (number(ResourceStringState) == CheckStates::Checked
        && !ShellWords::split(settings.text(ResourceString), &m_resources, error)) {
        *error = QStringLiteral("the resource string does not parse: %1").arg(*error);
        return false;
    }
    // arguments() puts these words after the host's own --wrap, and sbatch lets a later option
    // win, so a second --wrap would replace the job's command.
    for (const QString &word : qAsConst(m_resources)) {
        if (givesWrap(word)) {
            *error = QStringLiteral("the resource string gives %1, but the job's command is the "
                                    "host's: leave it out")
                             .arg(JsonValues::quoted(word));
            return false;
        }
    }
    m_name = settings.text(JobName);
    // Both are cleared first, so that a second read() keeps nothing of the first. In any other
    // start mode they stay empty, and the job gets neither --begin nor --dependency from them.
    m_begin.clear();
    m_afterJobNames.clear();
    const int startMode = number(StartMode);
    if (startMode == StartModes::AtTime) {
        m_begin = SlurmTime::fromTyped(settings.text(StartAtTime).trimmed());
        if (m_begin.isEmpty()) {
            *error = QStringLiteral("the job starts at a time, but its start time is empty");
            return false;
        }
    } else if (startMode == StartModes::AfterJobs) {
        const QString jobs = settings.text(StartAfterJobs);
        if (!JobList::isList(jobs)) {
            *error = QStringLiteral("the jobs to wait for are not a list like ['j1','j2']: %1")
                             .arg(jobs);
            return false;
        }
        // Only names are known here. sbatch waits for ids, so the names must be turned into ids
        // before they reach arguments() as `dependencyIds`.
        m_afterJobNames = JobList::names(jobs);
    }
    m_deadline.clear();
    if (number(ExpireMode) == ExpireModes::AtTime) {
        m_deadline = SlurmTime::fromTyped(settings.text(ExpireAtTime).trimmed());
        if (m_deadline.isEmpty()) {
            *error = QStringLiteral("the job expires at a time, but its expiry time is empty");
            return false;
        }
    }
    // An empty command, whether unchecked or left blank, means no follow-up job: finishArguments()
    // then returns an empty list.
    m_finishCommand = number(ShellCmdAtFinishState) == CheckStates::Checked
            ? settings.text(ShellCmdAtFinish)
            : QString();
    return true;
}

QStringList SlurmJob::arguments(const QStringList &dependencyIds, const QString &folder,
                                const QString &command) const
{
    // --parsable gives the output that SbatchAnswer::parsableId() reads. Each value is joined to
    // its option in one word, so that blanks or a leading hyphen in it cannot split it off or make
    // it an option.
    QStringList args{ QStringLiteral("--parsable"), QStringLiteral("--wrap=") + command };
    if (!m_name.isEmpty())
        args << QStringLiteral("--job-name=") + m_name;
    if (!m_queue.isEmpty())
        args << QStringLiteral("--partition=") + m_queue;
    if (!m_begin.isEmpty())
        args << QStringLiteral("--begin=") + m_begin;
    // Ids 12 and 15 give --dependency=afterany:12:15: the job waits until both have ended, whether
    // they succeeded or failed.
    if (!dependencyIds.isEmpty())
        args << QStringLiteral("--dependency=afterany:") + dependencyIds.join(QLatin1Char(':'));
    if (!m_deadline.isEmpty())
        args << QStringLiteral("--deadline=") + m_deadline;
    if (m_mail) {
        // Without an address Slurm mails the user who submits.
        if (!m_mailUser.isEmpty())
            args << QStringLiteral("--mail-user=") + m_mailUser;
        args << QStringLiteral("--mail-type=END,FAIL");
    }
    // The person's own options; the job's folder and output come after them,
    // so that they stay the host's.
    args << m_resources;
    // sbatch replaces %j with the job's id, so job 42 writes 42.out in the folder and jobs do not
    // overwrite each other's output.
    args << QStringLiteral("--chdir=") + folder
         << QStringLiteral("--output=") + folder + QStringLiteral("/%j.out");
    return args;
}

// The follow-up shares the job's queue and folder, but not its resources, start time, deadline or
// mail. It needs the job's id, so it can be built only once sbatch has taken the job.
QStringList SlurmJob::finishArguments(const QString &jobId, const QString &folder) const
{
    if (m_finishCommand.isEmpty())
        return {};
    QStringList args{ QStringLiteral("--parsable"), QStringLiteral("--wrap=") + m_finishCommand };
    // A job "run" is followed by "run-finish"; after a job without a name, the follow-up gets none
    // either.
    if (!m_name.isEmpty())
        args << QStringLiteral("--job-name=") + m_name + QStringLiteral("-finish");
    if (!m_queue.isEmpty())
        args << QStringLiteral("--partition=") + m_queue;
    // afterany lets the command run after a failed job as well.
    args << QStringLiteral("--dependency=afterany:") + jobId << QStringLiteral("--chdir=") + folder
         << QStringLiteral("--output=") + folder + QStringLiteral("/%j.out");
    return args;
}
