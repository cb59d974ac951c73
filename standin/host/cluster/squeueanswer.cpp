// SPDX-License-Identifier: BSD-3-Clause
#include "squeueanswer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace {

// A number as squeue writes it: bare, or {"set": true, "number": N} since
// Slurm 23; `none` when it is not set, infinite or no number.
qint64 number(const QJsonValue &value, qint64 none)
{
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        if (!object.value(QLatin1String("set")).toBool(true)
            || object.value(QLatin1String("infinite")).toBool(false))
            return none;
        return number(object.value(QLatin1String("number")), none);
    }
    return value.isDouble() ? qint64(value.toDouble()) : none;
}

// A text as squeue writes it: plain, a number (a job id), or a list (the
// job's state since Slurm 23, its base state first, then its flags).
QString text(const QJsonValue &value)
{
    if (value.isArray()) {
        QStringList parts;
        for (const QJsonValue &part : value.toArray())
            parts << part.toString();
        return parts.join(QLatin1Char(','));
    }
    if (value.isDouble() || value.isObject()) {
        const qint64 n = number(value, -1);
        return n < 0 ? QString() : QString::number(n);
    }
    return value.toString();
}

bool numericLess(const QString &a, const QString &b)
{
    return a.size() != b.size() ? a.size() < b.size() : a < b;
}

} // namespace

QStringList SqueueAnswer::arguments()
{
    // Slurm 22.05 writes every job the controller holds with --json and
    // ignores the filters; later versions apply them. The user is chosen
    // again when the output is read, either way.
    return { QStringLiteral("--json"), QStringLiteral("--me"), QStringLiteral("--states=all") };
}

ClusterError SqueueAnswer::read(const QByteArray &json, uint uid, QList<QueuedJob> *jobs)
{
    QJsonParseError parseError;
    const QJsonObject root = QJsonDocument::fromJson(json, &parseError).object();
    if (parseError.error != QJsonParseError::NoError
        || !root.value(QLatin1String("jobs")).isArray())
        return ClusterError::failure(ClusterError::BadAnswer,
                                     QStringLiteral("squeue wrote no job list"));
    const QJsonArray errors = root.value(QLatin1String("errors")).toArray();
    if (!errors.isEmpty())
        return ClusterError::failure(ClusterError::BadAnswer,
                                     QStringLiteral("squeue reported %1")
                                             .arg(QString::fromUtf8(QJsonDocument(errors).toJson(
                                                     QJsonDocument::Compact))));
    jobs->clear();
    for (const QJsonValue &value : root.value(QLatin1String("jobs")).toArray()) {
        const QJsonObject job = value.toObject();
        QueuedJob queued;
        queued.id = text(job.value(QLatin1String("job_id")));
        if (queued.id.isEmpty() || number(job.value(QLatin1String("user_id")), -1) != qint64(uid))
            continue;
        queued.name = job.value(QLatin1String("name")).toString();
        queued.submitTime = number(job.value(QLatin1String("submit_time")), 0);
        queued.state = text(job.value(QLatin1String("job_state")));
        queued.nodes = text(job.value(QLatin1String("nodes")));
        queued.reason = text(job.value(QLatin1String("state_reason")));
        queued.restarts = int(number(job.value(QLatin1String("restart_cnt")), 0));
        jobs->append(queued);
    }
    return {};
}

QStringList SqueueAnswer::idsNamed(const QList<QueuedJob> &jobs, const QStringList &names,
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

QString SqueueAnswer::submittedSince(const QList<QueuedJob> &jobs, const QString &name,
                                     qint64 since, const QSet<QString> &known)
{
    QString first;
    for (const QueuedJob &job : jobs) {
        if (job.name == name && job.submitTime >= since && !known.contains(job.id)
            && (first.isEmpty() || numericLess(job.id, first)))
            first = job.id;
    }
    return first;
}
