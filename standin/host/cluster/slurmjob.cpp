// SPDX-License-Identifier: BSD-3-Clause
#include "slurmjob.h"

#include "joblist.h"
#include "jsonvalues.h"
#include "settingslist.h"
#include "shellwords.h"
#include "slurmtime.h"

namespace {

// A checked box, and the start and expire modes of a time or a job list.
constexpr int checked = 2;
constexpr int startAtTime = 2;
constexpr int startAfterJobs = 3;
constexpr int expireAtTime = 2;

using SettingsList::Field;

// The settings the job needs, at their places in the settings list
// (settingslist.h, the plug-in's own definition), read from the plain values
// the plug-in saved: a text is only a text, a number only a whole number, as
// the runtime's values are; anything else reads as empty or 0.
struct SavedSettings
{
    const QVariantList &record;
    QString *error;

    static QVariant element(const QVariantList &list, int index)
    {
        return index >= 0 && index < list.size() ? list.at(index) : QVariant();
    }
    static bool isList(const QVariant &value)
    {
        return value.userType() == QMetaType::QVariantList;
    }

    // Whether the list that holds `field` is there with all its elements.
    bool hasGroupOf(Field field) const
    {
        const int group = SettingsList::placeOf(field).group;
        const int size = SettingsList::groupLength(group);
        const QVariant value = element(record, group);
        if (!isList(value) || value.toList().size() < size) {
            *error = QStringLiteral("the saved settings lack their list %1 of %2 elements")
                             .arg(group)
                             .arg(size);
            return false;
        }
        return true;
    }

    QVariant at(Field field) const
    {
        const SettingsList::Place place = SettingsList::placeOf(field);
        const QVariant group = element(record, place.group);
        if (place.index < 0)
            return group;
        return isList(group) ? element(group.toList(), place.index) : QVariant();
    }
    QString text(Field field) const
    {
        const QVariant value = at(field);
        return value.userType() == QMetaType::QString ? value.toString() : QString();
    }
    int number(Field field) const
    {
        const QVariant value = at(field);
        switch (value.userType()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
            return value.toInt();
        case QMetaType::Double: {
            const double number = value.toDouble();
            return number == double(int(number)) ? int(number) : 0;
        }
        default:
            return 0;
        }
    }
};

// Whether a word of the resource string is sbatch's --wrap, which gives the
// job's command, or an abbreviation of it that sbatch takes for it.
bool givesWrap(const QString &word)
{
    if (!word.startsWith(QLatin1String("--")))
        return false;
    const QString name = word.mid(2).section(QLatin1Char('='), 0, 0);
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

bool SlurmJob::parse(const QVariantList &record, QString *error)
{
    using namespace SettingsList;
    const SavedSettings settings{ record, error };
    if (!settings.hasGroupOf(Queue) || !settings.hasGroupOf(JobName))
        return false;
    m_queue = settings.text(Queue);
    m_mail = settings.number(EmailNotificationState) == checked;
    m_mailUser = settings.text(EmailAddress);
    m_resources.clear();
    if (settings.number(ResourceStringState) == checked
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
    const int startMode = settings.number(StartMode);
    if (startMode == startAtTime) {
        m_begin = SlurmTime::fromTyped(settings.text(StartAtTime).trimmed());
        if (m_begin.isEmpty()) {
            *error = QStringLiteral("the job starts at a time, but its start time is empty");
            return false;
        }
    } else if (startMode == startAfterJobs) {
        const QString jobs = settings.text(StartAfterJobs);
        if (!JobList::isList(jobs)) {
            *error = QStringLiteral("the jobs to wait for are not a list like ['j1','j2']: %1")
                             .arg(jobs);
            return false;
        }
        m_afterJobNames = JobList::names(jobs);
    }
    m_deadline.clear();
    if (settings.number(ExpireMode) == expireAtTime) {
        m_deadline = SlurmTime::fromTyped(settings.text(ExpireAtTime).trimmed());
        if (m_deadline.isEmpty()) {
            *error = QStringLiteral("the job expires at a time, but its expiry time is empty");
            return false;
        }
    }
    m_finishCommand = settings.number(ShellCmdAtFinishState) == checked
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
