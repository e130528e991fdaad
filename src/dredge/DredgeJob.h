#pragma once

#include "DredgeFolderWalk.h"

#include <QElapsedTimer>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <deque>
#include <memory>

class DredgeFile;
class DredgeSink;

// Dredges files and folders into a window's engine as a job that runs in slices on the event loop, so
// that the window stays responsive and a mailbox session can run beside it. Each call of add() is one
// request (a chosen file, or the items of one drop); requests run in order. An error on a file ends its
// request there, and what was handed on before stays. The window owns the job and cancels it on close.
class DredgeJob : public QObject {
    Q_OBJECT
public:
    explicit DredgeJob(DredgeSink &sink, QObject *parent = nullptr);
    ~DredgeJob() override;

    // Queues files and folders (a folder with everything inside it) and starts the slices.
    void add(const QStringList &paths);
    // Stops the job: nothing more is handed on, and the queued requests are dropped. Called from a slot
    // of one of the job's own signals, it takes effect as soon as the current unit is done.
    void cancel();
    bool isRunning() const;

    // How long one slice may work before it gives the event loop back; at least one unit is done.
    void setSliceMilliseconds(int ms) { m_sliceMs = ms; }

    // Works for one slice; false when nothing is left. The timer calls it.
    bool runSlice();

signals:
    // The status line: the file being dredged, then "Idle..." when the job has ended.
    void statusChanged(const QString &text);
    // Bytes of the current file read so far, of its size.
    void progressChanged(qint64 done, qint64 total);
    // The job has ended: cancelled by the user, or with the last error met (empty when none).
    void finished(bool cancelled, const QString &error);

private:
    struct Request {
        QStringList paths;
        qsizetype index = 0;
        std::unique_ptr<DredgeFolderWalk> walk;
    };
    bool unit();
    bool startFile(const QString &path);
    void endRequest(const QString &error);
    void finish(bool cancelled);

    DredgeSink &m_sink;
    QTimer m_timer;
    int m_sliceMs = 20;
    std::deque<Request> m_requests;
    std::unique_ptr<DredgeFile> m_file;
    QString m_lastError;
    bool m_inSlice = false;
    bool m_cancelPending = false;
};
