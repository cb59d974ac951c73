// SPDX-License-Identifier: BSD-3-Clause
#include "hostrun.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonValue>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace EngineFixture {

// Returns copies in the order the host wrote them; the other readers build on that order, so that
// "last" and "number index" mean what they say. An event without an "event" key reads as an empty
// string and matches no named kind.
QList<QJsonObject> HostRun::of(const QString &event) const
{
    QList<QJsonObject> found;
    for (const QJsonObject &e : events) {
        if (e.value(QLatin1String("event")).toString() == event)
            found << e;
    }
    return found;
}

int HostRun::returns(const QString &command) const
{
    int n = 0;
    // Each comparison is a bool added as 0 or 1, so three "return" events of which two name the
    // command give 2.
    for (const QJsonObject &e : of(QStringLiteral("return")))
        n += e.value(QLatin1String("command")).toString() == command;
    return n;
}

QList<QJsonObject> HostRun::reportsOf(const QString &id) const
{
    QList<QJsonObject> found;
    for (const QJsonObject &e : of(QStringLiteral("job"))) {
        if (e.value(QLatin1String("job")).toString() == id)
            found << e;
    }
    return found;
}

QJsonObject HostRun::widget(const QString &name) const
{
    // Later dumps overwrite earlier ones. A widget never dumped leaves an empty object, whose
    // values read as false, an empty string or an empty array.
    QJsonObject last;
    for (const QJsonObject &e : of(QStringLiteral("widget"))) {
        if (e.value(QLatin1String("name")).toString() == name)
            last = e;
    }
    return last;
}

QStringList HostRun::sortedItems(const QString &name) const
{
    QStringList items;
    for (const QJsonValue &item : widget(name).value(QLatin1String("items")).toArray())
        items << item.toString();
    // Sorting lets a caller compare the items whatever order the combo box holds them in.
    items.sort();
    return items;
}

QStringList HostRun::clusterMessages() const
{
    QStringList messages;
    for (const QJsonObject &e : of(QStringLiteral("cluster")))
        messages << e.value(QLatin1String("about")).toString() + QStringLiteral(": ")
                        + e.value(QLatin1String("message")).toString();
    return messages;
}

QString HostRun::dump() const
{
    QStringList lines;
    for (const QJsonObject &e : events)
        lines << QString::fromUtf8(QJsonDocument(e).toJson(QJsonDocument::Compact));
    return lines.join(QLatin1Char('\n')) + QStringLiteral("\nstderr:\n") + errors;
}

HostRun playHost(const QJsonArray &steps, const QString &folder, const QStringList &hostArguments,
                 const std::function<void(const QJsonObject &)> &onEvent)
{
    HostRun run;
    // Declared before the process, so the folder with the scenario is removed only after the
    // QProcess is gone.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("scenario.json"));
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return run;
    out.write(QJsonDocument(QJsonObject{ { QStringLiteral("steps"), steps } }).toJson());
    // Closing flushes the scenario to disk before the host is started on it.
    out.close();
    QProcess host;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Replaces any value inherited from the test's own environment, so the host works on the
    // cluster of `folder`.
    environment.insert(QStringLiteral("QELSIM_CLUSTER_DIR"), folder);
    host.setProcessEnvironment(environment);
    host.start(QStringLiteral(QELSIM_HOST_PATH),
               QStringList{ QStringLiteral("--cluster"), QStringLiteral("local") } + hostArguments
                       + QStringList{ file });
    // Takes complete lines only; a line still being written stays in the buffer for the next call.
    // The event is stored before `onEvent` gets it.
    const auto readLines = [&run, &host, &onEvent] {
        while (host.canReadLine()) {
            const QByteArray line = host.readLine();
            if (line.trimmed().isEmpty())
                continue;
            run.events << QJsonDocument::fromJson(line).object();
            if (onEvent)
                onEvent(run.events.last());
        }
    };
    // Two minutes beyond what the scenario waits.
    qint64 waits = 0;
    // Steps without "wait" count 0. Waits of 1500 and 5000 make 6500, so the deadline is 126500
    // ms.
    for (const QJsonValue &each : steps)
        waits += each.toObject().value(QLatin1String("wait")).toInt();
    QDeadlineTimer deadline(120000 + waits);
    while (host.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        // Returns early when output arrives; the 200 ms bound makes the loop look at the state and
        // the deadline again while the host is silent.
        host.waitForReadyRead(200);
        readLines();
    }
    // waitForFinished() also returns false for a process that has already ended, so the state
    // decides whether the host is really still running.
    if (!host.waitForFinished(0) && host.state() != QProcess::NotRunning) {
        host.kill();
        host.waitForFinished();
        // The exit code stays -1 here, and the events read so far are kept for dump().
        run.errors = QStringLiteral("the host did not end");
        return run;
    }
    // Picks up lines that came in while the end of the host was being awaited.
    readLines();
    run.exitCode = host.exitCode();
    run.errors = QString::fromLocal8Bit(host.readAllStandardError());
    // What is left is a last line without its newline, which canReadLine() never reports.
    const QByteArray rest = host.readAll();
    if (!rest.trimmed().isEmpty())
        run.events << QJsonDocument::fromJson(rest).object();
    return run;
}

QJsonArray setupList(int mode, const QString &submitHost, const QJsonArray &distributedTail,
                     const QJsonArray &job)
{
    // Ten fixed values, with the submit host at index 7, the default queue at 8 and the queues at
    // 9; the tail starts at index 10.
    QJsonArray distributed{
        0,  "/tmp", "/tmp",     "root", 0,
        "", 2,      submitHost, "long", QJsonArray{ "short", "long", "night" }
    };
    // Appended one by one, since appending the array itself would nest it as a single value.
    for (const QJsonValue &value : distributedTail)
        distributed.append(value);
    return QJsonArray{ mode, QJsonArray{ 1 }, QJsonArray{ "/tmp", "/tmp", "", QJsonArray() },
                       distributed, job };
}

QJsonArray plainList(int mode, const QString &submitHost)
{
    // The tail of two brings the distributed part to 12 values.
    return setupList(mode, submitHost, { 0, "" }, { "", 1, "", "", 1, "", 0, "" });
}

QJsonObject step(const char *action, const QJsonValue &value)
{
    return QJsonObject{ { QLatin1String(action), value } };
}

QJsonObject typing(const char *field, const QString &text)
{
    return QJsonObject{ { QStringLiteral("type"), QLatin1String(field) },
                        { QStringLiteral("text"), text } };
}

QJsonObject command(const char *name, const QJsonValue &param)
{
    return QJsonObject{ { QStringLiteral("command"), QLatin1String(name) },
                        { QStringLiteral("param"), param } };
}

QJsonArray afterStop(const char *button, int waitMs)
{
    // The order matters: the dialog must be open before its Stop is clicked, and the dump comes
    // last so that it shows what the click on `button` led to.
    return { command(setupCommand, plainList(2)),
             step("click", "stopButtonPvm"),
             step("answer", "Yes"),
             step("wait", 1500),
             step("click", button),
             step("wait", waitMs),
             step("dump", "QelSimSetup") };
}

bool showsTheQueues(const HostRun &run)
{
    // Unlike sortedItems(), this compares the order too: the queues must be listed as setupList()
    // gives them. Without a dump of either widget the result is false.
    return run.widget(QStringLiteral("QelSimSetup")).value(QLatin1String("enabled")).toBool()
            && run.widget(QStringLiteral("defaultQueueComboDistributed"))
                       .value(QLatin1String("items"))
                       .toArray()
            == QJsonArray{ "short", "long", "night" };
}

QString jobOf(const HostRun &run, int index)
{
    const QList<QJsonObject> submitted = run.of(QStringLiteral("submitted"));
    // `index` counts from 0 in the order of submission.
    return index < submitted.size() ? submitted.at(index).value(QLatin1String("job")).toString()
                                    : QString();
}

QStringList argsOf(const HostRun &run, int index)
{
    QStringList args;
    const QList<QJsonObject> submitted = run.of(QStringLiteral("submitted"));
    if (index < submitted.size()) {
        for (const QJsonValue &arg : submitted.at(index).value(QLatin1String("args")).toArray())
            args << arg.toString();
    }
    return args;
}

} // namespace EngineFixture
