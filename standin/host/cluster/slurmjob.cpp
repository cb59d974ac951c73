// SPDX-License-Identifier: BSD-3-Clause
#include "slurmjob.h"

#include "joblist.h"
#include "jsonvalues.h"
#include "settingmodes.h"
#include "settingslist.h"
#include "shellwords.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>

namespace {

// Whether a word of the resource string is sbatch's --wrap, which gives the
// job's command, or an abbreviation of it that sbatch takes for it.
bool givesWrap(const QString &word)
{
    if (!word.startsWith(QLatin1String("--")))
        return false;
    const QString name = word.mid(2).section(QLatin1Char('='), 0, 0);
    return name.size() >= 2 && QStringLiteral("wrap").startsWith(name);
}

// A job id, as the JSON number or text squeue gives.
QString idText(const QJsonValue &value)
{
    if (value.isDouble())
        return QString::number(qint64(value.toDouble()));
    return value.toString();
}

bool numericLess(const QString &a, const QString &b)
{
    return a.size() != b.size() ? a.size() < b.size() : a < b;
}

} // namespace

bool SlurmJob::read(const QVariantList &record, QString *error)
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
    m_mail = number(EmailNotificationState) == CheckStates::Checked;
    m_mailUser = settings.text(EmailAddress);
    m_resources.clear();
    if (number(ResourceStringState) == CheckStates::Checked
        && !ShellWords::split(settings.text(ResourceString), &m_resources, error)) {
        *error = QStringLiteral("the resource string does not parse: %1").arg(*error);
        return false;
    }
    for (const QString &word : qAsConst(m_resources)) {
        if (givesWrap(word)) {
            *error = QStringLiteral("the resource string gives %1, but the job's command is the "
                                    "host's: leave it out")
                             .arg(JsonValues::quoted(word));
            return false;
        }
    }
    m_name = settings.text(JobName);
    m_begin.clear();
    m_afterJobNames.clear();
    const int startMode = number(StartMode);
    if (startMode == StartModes::AtTime) {
        m_begin = slurmTime(settings.text(StartAtTime).trimmed());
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
        m_afterJobNames = JobList::names(jobs);
    }
    m_deadline.clear();
    if (number(ExpireMode) == ExpireModes::AtTime) {
        m_deadline = slurmTime(settings.text(ExpireAtTime).trimmed());
        if (m_deadline.isEmpty()) {
            *error = QStringLiteral("the job expires at a time, but its expiry time is empty");
            return false;
        }
    }
    m_finishCommand = number(ShellCmdAtFinishState) == CheckStates::Checked
            ? settings.text(ShellCmdAtFinish)
            : QString();
    return true;
}

QStringList SlurmJob::arguments(const QStringList &dependencyIds, const QString &folder,
                                const QString &command) const
{
    QStringList args{ QStringLiteral("--parsable"), QStringLiteral("--wrap=") + command };
    if (!m_name.isEmpty())
        args << QStringLiteral("--job-name=") + m_name;
    if (!m_queue.isEmpty())
        args << QStringLiteral("--partition=") + m_queue;
    if (!m_begin.isEmpty())
        args << QStringLiteral("--begin=") + m_begin;
    if (!dependencyIds.isEmpty())
        args << QStringLiteral("--dependency=afterany:") + dependencyIds.join(QLatin1Char(':'));
    if (!m_deadline.isEmpty())
        args << QStringLiteral("--deadline=") + m_deadline;
    if (m_mail) {
        if (!m_mailUser.isEmpty())
            args << QStringLiteral("--mail-user=") + m_mailUser;
        args << QStringLiteral("--mail-type=END,FAIL");
    }
    // The person's own options; the job's folder and output come after them,
    // so that they stay the host's.
    args << m_resources;
    args << QStringLiteral("--chdir=") + folder
         << QStringLiteral("--output=") + folder + QStringLiteral("/%j.out");
    return args;
}

QStringList SlurmJob::finishArguments(const QString &jobId, const QString &folder) const
{
    if (m_finishCommand.isEmpty())
        return {};
    QStringList args{ QStringLiteral("--parsable"), QStringLiteral("--wrap=") + m_finishCommand };
    if (!m_name.isEmpty())
        args << QStringLiteral("--job-name=") + m_name + QStringLiteral("-finish");
    if (!m_queue.isEmpty())
        args << QStringLiteral("--partition=") + m_queue;
    args << QStringLiteral("--dependency=afterany:") + jobId << QStringLiteral("--chdir=") + folder
         << QStringLiteral("--output=") + folder + QStringLiteral("/%j.out");
    return args;
}

QStringList SlurmJob::queueArguments()
{
    // Slurm 22.05 writes every job the controller holds with --json and
    // ignores the filters; later versions apply them. The user is chosen
    // again when the output is read, either way.
    return { QStringLiteral("--json"), QStringLiteral("--me"), QStringLiteral("--states=all") };
}

bool SlurmJob::readQueue(const QByteArray &json, uint uid, QList<QueuedJob> *jobs, QString *error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    const QJsonObject root = document.object();
    if (parseError.error != QJsonParseError::NoError
        || !root.value(QLatin1String("jobs")).isArray()) {
        *error = QStringLiteral("squeue wrote no job list");
        return false;
    }
    const QJsonArray errors = root.value(QLatin1String("errors")).toArray();
    if (!errors.isEmpty()) {
        *error = QStringLiteral("squeue reported %1")
                         .arg(QString::fromUtf8(
                                 QJsonDocument(errors).toJson(QJsonDocument::Compact)));
        return false;
    }
    jobs->clear();
    for (const QJsonValue &value : root.value(QLatin1String("jobs")).toArray()) {
        const QJsonObject job = value.toObject();
        const QJsonValue user = job.value(QLatin1String("user_id"));
        const QString id = idText(job.value(QLatin1String("job_id")));
        if (!user.isDouble() || qint64(user.toDouble()) != qint64(uid) || id.isEmpty())
            continue;
        jobs->append({ id, job.value(QLatin1String("name")).toString(),
                       qint64(job.value(QLatin1String("submit_time")).toDouble()) });
    }
    return true;
}

QStringList SlurmJob::idsNamed(const QList<QueuedJob> &jobs, const QStringList &names,
                               QStringList *unknown)
{
    QStringList ids;
    unknown->clear();
    for (const QString &name : names) {
        QStringList named;
        for (const QueuedJob &job : jobs) {
            if (job.name == name)
                named << job.id;
        }
        if (named.isEmpty())
            *unknown << name;
        std::sort(named.begin(), named.end(), numericLess);
        ids << named;
    }
    return ids;
}

QStringList SlurmJob::readingArguments(const QStringList &args)
{
    return QStringList{ QStringLiteral("--verbose"), QStringLiteral("--test-only") } + args;
}

QString SlurmJob::nameRead(const QString &printed)
{
    // "sbatch: defined options", a rule, "sbatch: NAME<blanks>: VALUE" a
    // line, a rule, "sbatch: end of defined options".
    static const QRegularExpression option(QStringLiteral("^sbatch: ([a-z0-9-]+) +: (.*)$"));
    bool inOptions = false;
    for (const QString &line : printed.split(QLatin1Char('\n'))) {
        if (line == QLatin1String("sbatch: defined options")) {
            inOptions = true;
        } else if (line == QLatin1String("sbatch: end of defined options")) {
            return QStringLiteral("wrap");
        } else if (inOptions) {
            const QRegularExpressionMatch match = option.match(line);
            if (match.hasMatch() && match.captured(1) == QLatin1String("job-name"))
                return match.captured(2);
        }
    }
    return QString();
}

QString SlurmJob::parsableId(const QString &output)
{
    static const QRegularExpression parsable(
            QRegularExpression::anchoredPattern(QStringLiteral("([0-9]+)(?:;[A-Za-z0-9_.-]+)?")));
    const QRegularExpressionMatch match = parsable.match(output.trimmed());
    return match.hasMatch() ? match.captured(1) : QString();
}

QString SlurmJob::submittedSince(const QList<QueuedJob> &jobs, const QString &name, qint64 since,
                                 const QSet<QString> &known)
{
    QString first;
    for (const QueuedJob &job : jobs) {
        if (job.name == name && job.submitTime >= since && !known.contains(job.id)
            && (first.isEmpty() || numericLess(job.id, first)))
            first = job.id;
    }
    return first;
}

QString SlurmJob::slurmTime(const QString &text)
{
    static const QRegularExpression dateTime(QRegularExpression::anchoredPattern(
            QStringLiteral("(\\d{4}-\\d{2}-\\d{2})[ T](\\d{1,2}):(\\d{2})(?::(\\d{2}))?")));
    const QRegularExpressionMatch match = dateTime.match(text);
    if (!match.hasMatch())
        return text;
    const QString seconds = match.captured(4).isEmpty() ? QStringLiteral("00") : match.captured(4);
    return QStringLiteral("%1T%2:%3:%4")
            .arg(match.captured(1), match.captured(2).rightJustified(2, QLatin1Char('0')),
                 match.captured(3), seconds);
}
