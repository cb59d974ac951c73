// SPDX-License-Identifier: BSD-3-Clause
#include "slurmjob.h"

#include "shellwords.h"

#include <QRegularExpression>

namespace {

// An option counts as on only when its stored number is 2; any other value leaves it off.
constexpr int checked = 2;
constexpr int startAtTime = 2;
constexpr int startAfterJobs = 3;
constexpr int expireAtTime = 2;

// The elements of the setup parameter list the job needs, by position.
struct Reader
{
    const QJsonArray &record;
    QString *error;

    // Asks for at least `size` elements, so longer lists pass. An index beyond the end of the
    // record gives an undefined value, which is no array and fails the same way; `*out` is then
    // left alone.
    bool sub(int index, int size, QJsonArray *out) const
    {
        const QJsonValue value = record.at(index);
        if (!value.isArray() || value.toArray().size() < size) {
            *error = QStringLiteral("the saved settings lack their list %1 of %2 elements")
                             .arg(index)
                             .arg(size);
            return false;
        }
        *out = value.toArray();
        return true;
    }
};

// An element that is missing or no string reads as empty, without an error.
QString text(const QJsonArray &list, int index)
{
    return list.at(index).toString();
}

// A missing or non-numeric element reads as 0, which matches none of the constants above, so its
// option is off.
int number(const QJsonArray &list, int index)
{
    return list.at(index).toInt();
}

} // namespace

// Fields are assigned as they are read, so a failure halfway leaves new values beside old ones;
// use the job only after true.
bool SlurmJob::read(const QJsonArray &record, QString *error)
{
    const Reader reader{ record, error };
    QJsonArray distributed;
    QJsonArray job;
    // The sizes cover the highest positions read below, 11 and 7.
    if (!reader.sub(3, 12, &distributed) || !reader.sub(4, 8, &job))
        return false;
    m_queue = text(distributed, 8);
    m_mail = number(distributed, 4) == checked;
    m_mailUser = text(distributed, 5);
    m_resources.clear();
    // The resource string is parsed only while its option is on, so an open quote in a disabled
    // one does not stop the job.
    if (number(distributed, 10) == checked
        && !ShellWords::split(text(distributed, 11), &m_resources, error)) {
        *error = QStringLiteral("the resource string does not parse: %1").arg(*error);
        return false;
    }
    m_name = text(job, 0);
    // Both are cleared first because a start mode fills at most one of them, and a second read
    // must not keep the other from before.
    m_begin.clear();
    m_afterJobNames.clear();
    const int startMode = number(job, 1);
    if (startMode == startAtTime) {
        m_begin = slurmTime(text(job, 2).trimmed());
        if (m_begin.isEmpty()) {
            *error = QStringLiteral("the job starts at a time, but its start time is empty");
            return false;
        }
    } else if (startMode == startAfterJobs) {
        // The whole text is checked first, since the search for names alone would also pick quoted
        // pieces out of a malformed list. "['j1', 'j2']" gives j1 and j2; "[]", a trailing comma
        // or a comma within a name is refused.
        static const QRegularExpression list(QRegularExpression::anchoredPattern(
                QStringLiteral("\\s*\\[(\\s*'[^',]+'\\s*,)*\\s*'[^',]+'\\s*\\]\\s*")));
        static const QRegularExpression name(QStringLiteral("'([^',]+)'"));
        const QString jobs = text(job, 3);
        if (!list.match(jobs).hasMatch()) {
            *error = QStringLiteral("the jobs to wait for are not a list like ['j1','j2']: %1")
                             .arg(jobs);
            return false;
        }
        for (auto it = name.globalMatch(jobs); it.hasNext();)
            m_afterJobNames << it.next().captured(1);
    }
    m_deadline.clear();
    if (number(job, 4) == expireAtTime) {
        m_deadline = slurmTime(text(job, 5).trimmed());
        if (m_deadline.isEmpty()) {
            *error = QStringLiteral("the job expires at a time, but its expiry time is empty");
            return false;
        }
    }
    // An empty command is what makes finishArguments() return no job.
    m_finishCommand = number(job, 6) == checked ? text(job, 7) : QString();
    return true;
}

QStringList SlurmJob::arguments(const QStringList &dependencyIds, const QString &folder,
                                const QString &command) const
{
    QStringList args{ QStringLiteral("--parsable") };
    if (!m_name.isEmpty())
        args << QStringLiteral("--job-name=") + m_name;
    if (!m_queue.isEmpty())
        args << QStringLiteral("--partition=") + m_queue;
    if (!m_begin.isEmpty())
        args << QStringLiteral("--begin=") + m_begin;
    // With afterany the job starts once the others have ended, whether they succeeded or not; ids
    // 12 and 15 give "afterany:12:15".
    if (!dependencyIds.isEmpty())
        args << QStringLiteral("--dependency=afterany:") + dependencyIds.join(QLatin1Char(':'));
    if (!m_deadline.isEmpty())
        args << QStringLiteral("--deadline=") + m_deadline;
    if (m_mail) {
        if (!m_mailUser.isEmpty())
            args << QStringLiteral("--mail-user=") + m_mailUser;
        args << QStringLiteral("--mail-type=END,FAIL");
    }
    // The person's own options; the job's output and command come after
    // them, so that they stay the host's.
    args << m_resources;
    // Slurm replaces %j by the job's id, so job 42 writes 42.out.
    args << QStringLiteral("--chdir=") + folder
         << QStringLiteral("--output=") + folder + QStringLiteral("/%j.out")
         << QStringLiteral("--wrap=") + command;
    return args;
}

// The follow-up takes over only name and queue, not the resources, times or mail options.
QStringList SlurmJob::finishArguments(const QString &jobId, const QString &folder) const
{
    if (m_finishCommand.isEmpty())
        return {};
    QStringList args{ QStringLiteral("--parsable") };
    if (!m_name.isEmpty())
        args << QStringLiteral("--job-name=") + m_name + QStringLiteral("-finish");
    if (!m_queue.isEmpty())
        args << QStringLiteral("--partition=") + m_queue;
    args << QStringLiteral("--dependency=afterany:") + jobId << QStringLiteral("--chdir=") + folder
         << QStringLiteral("--output=") + folder + QStringLiteral("/%j.out")
         << QStringLiteral("--wrap=") + m_finishCommand;
    return args;
}

// "2027-03-01 9:05" becomes "2027-03-01T09:05:00". Only the shape is checked, not the ranges, and
// surrounding spaces prevent a match, so read() trims first.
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
