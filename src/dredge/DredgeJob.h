#pragma once

#include "DredgeFolderWalk.h"
#include "DredgeReading.h"
#include "base/FileLook.h"
#include "base/RegularFile.h"
#include "engine/BounceEngine.h"

#include <QElapsedTimer>
#include <QObject>
#include <QStringList>
#include <QThreadPool>
#include <QTimer>

#include <deque>
#include <memory>
#include <optional>

class DredgeSink;

// Dredges files, folders and texts of the user's own into a window's engine as a job that runs in
// slices on the event loop, so that the window stays responsive and a mailbox session can run beside
// it. Each call of add() or addText() is one request (a chosen file, the items of one drop, a pasted
// text); requests run in order. The files and texts are read on one worker of the run (DredgeReading),
// a walk's next files given to it while the engine takes what it read, and it hands the job their
// messages in batches: a file whose server stopped answering holds the worker, never the event loop,
// and Cancel lets the worker go. What each path names, and each folder's entries, are looked at off the
// event loop's thread (FileLook): the job waits for them without holding the loop. Any regular file is
// read and told by its content, whatever its name. A path that is not a regular file or a folder, or
// is gone, and a file that cannot be read (one removed while its folder is walked), is passed over and
// counted with the files that are no text; the request goes on, and what was handed on before stays.
// An error of the engine ends its request there. The window owns the job and cancels it on close.
class DredgeJob : public QObject {
    Q_OBJECT
public:
    explicit DredgeJob(DredgeSink &sink, QObject *parent = nullptr);
    ~DredgeJob() override;

    // Queues files and folders (a folder with everything inside it) and starts the slices.
    void add(const QStringList &paths);
    // Queues a file the user chose by name. It is first opened off the event loop's thread, said to be
    // waited for (with progress and so Cancel) while its folder does not answer; one that cannot be
    // opened is not passed over but handed back with unopened(), for the window to say why.
    void addChosen(const QString &path);
    // What the open of a chosen file found where it failed.
    struct Unopened {
        QString path;
        QString error;
        RegularFile::Kind kind = RegularFile::Kind::Unknown;
        QString linkTarget; // where a link to nothing leads
    };
    // Queues a pasted or dropped text (UTF-8, any line ends): mail is cut into its messages as a text
    // file's is, any other text is the user's own and all its addresses are listed, a stretch at a time.
    // status is the status line while it is read.
    void addText(const QByteArray &text, const QString &status);
    // The same for a text that came decoded (a paste the platform decoded): it is made UTF-8 once, on a
    // thread of the job's own, and the job waits for it without holding the event loop.
    void addText(const QString &text, const QString &status);
    // Stops the job: nothing more is handed on, and the queued requests are dropped. Called from a slot
    // of one of the job's own signals, it takes effect as soon as the current unit is done.
    void cancel();
    bool isRunning() const;
    // Why a file was passed over, or its rest: read in part, what was read before stays.
    enum class Skip { NotText, NotAFile, Unreadable, ReadInPart };
    // The files passed over since the job last started: how many, and the first one's name and why.
    qint64 skippedFiles() const { return m_skippedFiles; }
    QString firstSkippedFile() const { return m_firstSkipped; }
    Skip firstSkip() const { return m_firstSkip; }

    // How long one slice may work before it gives the event loop back; at least one unit is done.
    void setSliceMilliseconds(int ms) { m_sliceMs = ms; }

    // Works for one slice; false when nothing is left. The timer calls it.
    bool runSlice();

signals:
    // The status line: the file being dredged, then "Idle..." when the job has ended.
    void statusChanged(const QString &text);
    // Bytes of the current file read so far, of its size; characters of a text listed, of its size.
    void progressChanged(qint64 done, qint64 total);
    // The job has ended: cancelled by the user, or with the last error met (empty when none).
    void finished(bool cancelled, const QString &error);
    // A chosen file could not be opened; its request ends, and the job goes on with the next.
    void unopened(const DredgeJob::Unopened &why);

private:
    struct Request {
        QStringList paths;
        qsizetype index = 0;
        std::unique_ptr<DredgeFolderWalk> walk;
        std::shared_ptr<FileLook::Answer<FileLook::Facts>> look; // at the path in front, until it is in
        bool chosen = false;
        std::shared_ptr<FileLook::Answer<Unopened>> tried; // the chosen file's open, until it is in
        bool isText = false;
        bool textStarted = false;
        QByteArray text;
        QString decoded; // until it is made UTF-8
        bool encoding = false;
        quint64 id = 0;
        QString status;
    };
    void push(Request request);
    void pushText(const QByteArray &text, const QString &decoded, const QString &status);
    bool unit();
    bool textUnit(Request &request);
    bool pathUnit(Request &request);
    bool startFile(const QString &path);
    bool chosenUnit(Request &request);
    void skip(const QString &name, Skip why, const QString &logLine);
    void wake();
    void encoded(quint64 id, const QByteArray &text);
    void endRequest(const QString &error);
    void finish(bool cancelled);

    DredgeSink &m_sink;
    QTimer m_timer;
    int m_sliceMs = 20;
    std::deque<Request> m_requests;
    bool readingUnit();
    void feed();
    void showFront();
    void handOn(DredgeReading::Item &item);
    // The worker of the run, made with its first file or text; the files and the text of the request in
    // front given to it and not yet ended, and the batch of what it read being handed on; then a text of
    // the user's own it gave, listed here.
    std::unique_ptr<DredgeReading> m_reading;
    std::deque<std::shared_ptr<const DredgeReading::Source>> m_sources;
    std::deque<DredgeReading::Item> m_batch;
    size_t m_handed = 0; // of the batch
    std::unique_ptr<BounceEngine::TextListing> m_listing;
    QString m_lastError;
    qint64 m_skippedFiles = 0;
    QString m_firstSkipped;
    Skip m_firstSkip = Skip::NotText;
    bool m_inSlice = false;
    bool m_shownInSlice = false; // a file or text was told of in this slice
    bool m_showFront = false;    // the one in front is told of as the slice ends
    bool m_cancelPending = false;
    bool m_waiting = false; // for the text in front to be made UTF-8, or for a look or a listing
    quint64 m_lastId = 0;
    QThreadPool m_encoder;
    // A file whose worker has handed nothing on for a while, and whose step (an open, a read) has not
    // come back in that while, is said to be waited for; its own status comes back once a step does.
    QTimer m_stall;
    QElapsedTimer m_lastRead;
    qint64 m_stepsSeen = -1; // of the file in front, at the stall watch's last look
    bool m_saidWaiting = false;
    // While a chosen file's open is awaited: what is said once it is waited for.
    QString m_openWaiting;
};
