// SPDX-License-Identifier: BSD-3-Clause
#ifndef TRANSCRIPT_H
#define TRANSCRIPT_H

#include "jsonvalues.h"

#include <QMutex>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdio>

// The host's story as JSON Lines: one event an object, on one line, written
// and flushed as it happens, so that a reader sees everything up to the
// moment the host ends, however it ends.
class Transcript
{
public:
    explicit Transcript(std::FILE *out = stdout);
    ~Transcript();
    Transcript(const Transcript &) = delete;
    Transcript &operator=(const Transcript &) = delete;

    void loaded(int version);
    void registry(const QString &event, const char *name);
    void call(const QString &function, const QVariantList &args);
    void returned(const QString &command, const QVariant &value);
    void box(const QString &title, const QString &text, const QStringList &buttons);
    void trace(const QString &text);
    void widget(const JsonValues::Fields &fields);
    void error(int step, const QString &message);
    // What the local cluster did about a host function or a submission, where
    // it gave no answer or the engine refused.
    void cluster(const QString &about, const QString &message);
    void submitFailed(const QStringList &args, const QString &message);
    // sbatch took a job with these arguments.
    void submitted(const QString &job, const QStringList &args);
    // What the controller reports of a submitted job, when it changes.
    void job(const QString &job, const JsonValues::Fields &report);

    // Nothing is written after this: the host is ending.
    void close();

    // From now on the debug lines of the default logging category become
    // trace events; every other message goes on to standard error.
    void captureTrace();

private:
    void write(const QString &event, JsonValues::Fields fields);

    std::FILE *m_out;
    // The host writes from its GUI thread alone, but once captureTrace() has
    // installed the message handler, trace events come from whatever thread
    // calls qDebug, Qt's own threads included; lines must not interleave.
    QMutex m_mutex;
    bool m_closed = false;
};

#endif // TRANSCRIPT_H
