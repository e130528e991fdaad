#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include <QList>
#include <QObject>
#include <QString>

#include "bouncelist/BounceListModel.h"
#include "document/DocumentData.h"
#include "document/DocumentStore.h"
#include "document/DocumentWriter.h"

// Saves a document from a snapshot on a thread of its own, so that the window that asked goes on
// answering: the checks of the place (FileLook's seam sees the path first), the bytes, the write through
// DocumentStore::save and the file's tags kept all happen there, and the progress and the result come
// back on the job's own thread. A folder on a network mount whose server stopped holds that thread, never
// the window. The snapshot is one moment of the window: the settings, the log and the rules as values,
// the rows as the list's own, shared until the list changes them. Nothing but the snapshot is read on
// the other thread. A job destroyed while its save runs lets the thread go: it hands nothing on, and the
// file lands when its folder answers unless the save was cancelled.
class DocumentSaveJob : public QObject {
    Q_OBJECT
public:
    struct Snapshot {
        DocumentData document; // its bounces are made from the rows
        BlockList<BounceListModel::Row> rows;
        QString hardWord; // the kind of a row that is a hard bounce, in the list's language
        bool keepTags = false; // the file's creation date and tags, put back once it is written
    };

    explicit DocumentSaveJob(QObject *parent = nullptr);
    ~DocumentSaveJob() override;

    // Starts writing the snapshot to path; false, and nothing started, while a save runs.
    bool start(const QString &path, Snapshot snapshot);
    bool isRunning() const { return m_running; }
    // Waits at most bound for the save that runs, handing its sections, progress and end on (as the
    // signals) as they come, so that the caller paints them; true when it ended within bound. A small
    // save is over in milliseconds; one that does not answer goes on, its end handed on later.
    bool waitFor(std::chrono::milliseconds bound);

    // The whole save on the calling thread, the writer's sections and progress handed to the callbacks.
    static DocumentStore::SaveResult save(const QString &path, Snapshot snapshot,
                                          const std::function<void(DocumentWriter::Section)> &entering = {},
                                          const DocumentWriter::Progress &progress = {},
                                          const std::function<bool()> &givenUp = {},
                                          const std::function<void()> &toPlace = {});
    // Gives the running save up: the old file stays whole unless the file system already holds the new
    // one at the rename; its end is still handed on, Cancelled where it was given up in time.
    void cancel();
    // How long the running save has been at its place (the checks, the write, the commit) without
    // ending; zero while it makes the file's bytes, which needs the processor alone however long it takes.
    std::chrono::milliseconds heldAtPlace() const;

signals:
    // A section of the file begins; its share written is then given in whole percents as it grows.
    void sectionEntered(DocumentWriter::Section section);
    void progressChanged(int percent);
    // The save has ended, the file committed when result.ok().
    void finished(const DocumentStore::SaveResult &result);

private:
    struct Update {
        enum Kind { Section, Progress, End } kind;
        DocumentWriter::Section section{};
        int percent = 0;
        DocumentStore::SaveResult result;
    };
    // What the save's thread and the job share; the thread keeps it when the job goes first.
    struct Updates {
        std::mutex lock;
        std::condition_variable came;
        std::deque<Update> queue;
        DocumentSaveJob *job = nullptr; // gone: nothing is posted
        std::atomic<bool> cancelled{false};
        // When the save went to its place, on the steady clock in milliseconds; 0 before.
        std::atomic<qint64> atPlaceSince{0};
        // Called with lock held.
        void post(Update update);
    };
    // Hands on what came; true when the end was among it.
    bool handOn();

    std::shared_ptr<Updates> m_updates;
    bool m_running = false;
};
