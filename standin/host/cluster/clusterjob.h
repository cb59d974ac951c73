// SPDX-License-Identifier: BSD-3-Clause
#ifndef CLUSTERJOB_H
#define CLUSTERJOB_H

#include <QObject>
#include <QString>

#include <memory>

// How something the host asked of the cluster ended: no error, or a code
// and the text that says why, in the words the host writes.
struct ClusterError
{
    enum Code {
        None = 0,
        // The cluster folder may not be used (refused, or lost: its guard has
        // said so once already).
        FolderUnusable,
        // Nothing to run: the cluster is not set up, the host is ending, the
        // saved settings give no job.
        NotPossible,
        // An engine could not be started, gave no answer in time, or failed.
        EngineNotStarted,
        EngineTimedOut,
        EngineFailed,
        // An engine answered, but not as it does.
        BadAnswer,
    };

    Code code = None;
    QString text;

    bool isError() const { return code != None; }
    static ClusterError failure(Code code, const QString &text) { return { code, text }; }
};

// A piece of work against the cluster: an engine command, or an operation of
// several of them. It ends once, with result(), from the event loop or from
// start(), and then deletes itself; a receiver connects to result() before
// it starts, and what it learned is read from the job inside that slot.
// A job abandoned ends without result().
class ClusterJob : public QObject
{
    Q_OBJECT
public:
    explicit ClusterJob(QObject *parent = nullptr);
    ~ClusterJob() override;

    ClusterError::Code error() const { return m_error.code; }
    const QString &errorText() const { return m_error.text; }
    const ClusterError &failure() const { return m_error; }
    bool hasEnded() const { return m_ended; }

signals:
    // The job has ended: error() says how.
    void result(ClusterJob *job);

protected:
    void setError(const ClusterError &error) { m_error = error; }
    // Emits result() once, then deletes the job from the event loop.
    void emitResult();
    // Ends the job without result().
    void endQuietly();
    // Goes on with `then(step)` once `step` has ended with result(); a step
    // that ends without one ends this job without one too.
    template<typename Step, typename Then>
    void after(Step *step, Then then)
    {
        auto delivered = std::make_shared<bool>(false);
        connect(step, &ClusterJob::result, this, [step, then, delivered] {
            *delivered = true;
            then(step);
        });
        connect(step, &QObject::destroyed, this, [this, delivered] {
            if (!*delivered)
                endQuietly();
        });
    }

private:
    ClusterError m_error;
    bool m_ended = false;
};

#endif // CLUSTERJOB_H
