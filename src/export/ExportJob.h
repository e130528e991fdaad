#pragma once

#include <memory>

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include "base/SafeFile.h"
#include "bouncelist/BounceListModel.h"
#include "export/ExportWriter.h"

// Writes the marked rows of a bounce list to a file. The lines are made in slices on the event loop, so
// a window stays live and shows progress over a million rows; the file is opened, written, synced and
// put in place by a thread of its own, so a folder on a network mount whose server stopped holds that
// thread, never the window (the slices pause while that thread has a few megabytes still to write). The
// file is written through QSaveFile: a file that existed stays whole until the export is complete, and a
// failed or cancelled export leaves it as it was. Only after the file is complete are the exported rows
// removed, when asked, through the list model, so the totals and the address index follow; a row that
// was listed again after it was written keeps those new bounces. Rows added while the export runs are
// neither written nor removed. A list that loses or reorders rows before the file is put in place ends
// the export with an error, writing and removing nothing; once it is being put in place, such a change
// no longer stops it, and the rows written are found by their addresses. A cancel at that point gives
// the export up for the window (nothing is removed), and the file put in place stays.
class ExportJob : public QObject {
    Q_OBJECT
public:
    ExportJob(BounceListModel *model, const ExportWriter &writer, const QString &path, QObject *parent = nullptr);
    // A write still held by the file system goes on alone, given up: it puts no file in place.
    ~ExportJob() override;

    // Rows visited per slice.
    void setSliceRows(int rows) { m_sliceRows = qMax(1, rows); }

    // Starts the file's thread, which opens the file, and queues the first slice. False, with error(),
    // when there is no list; a file that cannot be opened or written ends the export through finished().
    bool start();
    // Runs every remaining slice at once and waits for the file (benchmarks and tests). True when the
    // export completed.
    bool runToEnd();
    // Ends the export: the file is not written and no row is removed.
    void cancel();

    bool isRunning() const { return m_running; }
    QString path() const { return m_path; }
    // The lines are all made: what is left is the file's thread writing them and putting the file in
    // place.
    bool isWriting() const { return m_running && m_allHanded; }
    qint64 rowsWritten() const { return m_written; }
    // Written rows taken off the list; a row listed again meanwhile stays with its new bounces.
    qint64 rowsRemoved() const { return m_removed; }
    QString error() const { return m_error; }
    // Why the file could not be written; kind None when the export failed for another reason.
    const SafeFile::Failure &failure() const { return m_failure; }
    bool wasCancelled() const { return m_cancelled; }

    struct Shared;

signals:
    // Rows visited of the rows the list held when the export started.
    void progress(qint64 done, qint64 total);
    // ok: the file is complete (and the rows removed when asked); else error() or wasCancelled().
    void finished(bool ok);

private:
    // One slice; true when more remain.
    bool step();
    // Hands the lines made to the file's thread; false when they would wait on a full queue.
    bool flush();
    // Takes what the file's thread said: its end, or room in its queue.
    void handOn();
    void listChanged();
    void fail(const QString &error);
    void ended(bool ok, const SafeFile::Failure &failure, const QString &error);

    QPointer<BounceListModel> m_model;
    ExportWriter m_writer;
    QString m_path;
    std::shared_ptr<Shared> m_shared;
    QTimer m_timer;
    QString m_buffer;
    QList<BounceListModel::WrittenRow> m_exported; // in list order
    QStringList m_addresses;                       // of the rows exported, to find them once the list moved
    int m_next = 0;
    int m_total = 0;
    int m_sliceRows = 20000;
    qint64 m_written = 0;
    qint64 m_removed = 0;
    bool m_running = false;
    bool m_cancelled = false;
    bool m_allHanded = false; // every line is with the file's thread
    bool m_listMoved = false; // the list changed while the file was put in place
    QString m_error;
    SafeFile::Failure m_failure;
    QList<QMetaObject::Connection> m_watch;
};
