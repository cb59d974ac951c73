// SPDX-License-Identifier: BSD-3-Clause
#include "transcript.h"

#include <QJsonArray>

#include <cstring>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

namespace {

// Writes the host's events as lines of JSON. The event methods put their values into ordered
// fields and pass them to write(), which adds the event name, builds the line and sends it out
// under a mutex. captureTrace() adds a second source: it makes this object the process-wide target
// of traceHandler(), which turns debug messages into trace events until the destructor puts the
// earlier handler back. After close(), lines are dropped.
Transcript *traceTarget = nullptr;
QtMessageHandler passOn = nullptr;

void traceHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // A message without a category counts as default. Debug messages of a named category go on to
    // the earlier handler.
    const bool defaultCategory = !context.category || std::strcmp(context.category, "default") == 0;
    if (type == QtDebugMsg && defaultCategory && traceTarget)
        traceTarget->trace(message);
    else if (passOn)
        passOn(type, context, message);
}

} // namespace

Transcript::Transcript(std::FILE *out) : m_out(out)
{
#if defined(_WIN32)
    // JSON Lines end each line with LF on every platform; a text-mode stream
    // of Windows' C runtime would write CR LF.
    _setmode(_fileno(m_out), _O_BINARY);
#endif
}

Transcript::~Transcript()
{
    // Only the transcript that is the current target undoes the capture; one that never captured
    // leaves the handler alone.
    if (traceTarget == this) {
        qInstallMessageHandler(passOn);
        traceTarget = nullptr;
    }
}

void Transcript::loaded(int version)
{
    write(QStringLiteral("loaded"), { { QStringLiteral("version"), version } });
}

void Transcript::registry(const QString &event, const char *name)
{
    // A null name is written as JSON null, which keeps it apart from an empty name.
    write(event, { { QStringLiteral("name"), name ? QString::fromUtf8(name) : QJsonValue() } });
}

void Transcript::call(const QString &function, const QVariantList &args)
{
    QJsonArray values;
    for (const QVariant &arg : args)
        values.append(JsonValues::toJson(arg));
    write(QStringLiteral("call"),
          { { QStringLiteral("function"), function }, { QStringLiteral("args"), values } });
}

void Transcript::returned(const QString &command, const QVariant &value)
{
    write(QStringLiteral("return"),
          { { QStringLiteral("command"), command },
            { QStringLiteral("value"), JsonValues::toJson(value) } });
}

void Transcript::box(const QString &title, const QString &text, const QStringList &buttons)
{
    write(QStringLiteral("box"),
          { { QStringLiteral("title"), title },
            { QStringLiteral("text"), text },
            { QStringLiteral("buttons"), QJsonArray::fromStringList(buttons) } });
}

void Transcript::trace(const QString &text)
{
    write(QStringLiteral("trace"), { { QStringLiteral("text"), text } });
}

void Transcript::widget(const JsonValues::Fields &fields)
{
    write(QStringLiteral("widget"), fields);
}

void Transcript::error(int step, const QString &message)
{
    write(QStringLiteral("error"),
          { { QStringLiteral("step"), step }, { QStringLiteral("message"), message } });
}

void Transcript::cluster(const QString &about, const QString &message)
{
    write(QStringLiteral("cluster"),
          { { QStringLiteral("about"), about }, { QStringLiteral("message"), message } });
}

void Transcript::submitFailed(const QStringList &args, const QString &message)
{
    // Uses the same event name as cluster(), with "about" fixed to "submit" and the arguments
    // added.
    write(QStringLiteral("cluster"),
          { { QStringLiteral("about"), QStringLiteral("submit") },
            { QStringLiteral("message"), message },
            { QStringLiteral("args"), QJsonArray::fromStringList(args) } });
}

void Transcript::submitted(const QString &job, const QStringList &args)
{
    write(QStringLiteral("submitted"),
          { { QStringLiteral("job"), job },
            { QStringLiteral("args"), QJsonArray::fromStringList(args) } });
}

void Transcript::job(const QString &job, const JsonValues::Fields &report)
{
    // The job comes before the report's own fields, and write() then puts the event in front of
    // both.
    write(QStringLiteral("job"), JsonValues::Fields{ { QStringLiteral("job"), job } } + report);
}

void Transcript::close()
{
    QMutexLocker lock(&m_mutex);
    m_closed = true;
}

void Transcript::captureTrace()
{
    // Set before the handler is installed, so the first message caught has a target. Call this
    // once: a second call would get traceHandler() back as the earlier handler, and passing a
    // message on would recurse.
    traceTarget = this;
    passOn = qInstallMessageHandler(traceHandler);
}

void Transcript::write(const QString &event, JsonValues::Fields fields)
{
    fields.prepend({ QStringLiteral("event"), event });
    QByteArray line = JsonValues::write(fields);
    line.append('\n');
    // Nothing may log through qDebug while this is held: the message would come back here through
    // traceHandler() and wait for the same mutex. Testing m_closed under it means no line follows
    // once close() has returned.
    QMutexLocker lock(&m_mutex);
    if (m_closed)
        return;
    std::fwrite(line.constData(), 1, std::size_t(line.size()), m_out);
    std::fflush(m_out);
}
