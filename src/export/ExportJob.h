#pragma once

#include <memory>

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include "base/SafeFile.h"
#include "bouncelist/BounceListModel.h"
#include "export/ExportWriter.h"

class QSaveFile;

// Writes the marked rows of a bounce list to a file in slices on the event loop, so a window stays
// live and shows progress over a million rows. The file is written through QSaveFile: a file that
// existed stays whole until the export is complete, and a failed or cancelled export leaves it as it
// was. Only after the file is complete are the exported rows removed, when asked, through the list
// model, so the totals and the address index follow; a row that was listed again after it was written
// keeps those new bounces. Rows added while the export runs are neither written nor removed. A list
// that loses or reorders rows while the export runs ends the export with an error, writing and
// removing nothing.
class ExportJob : public QObject {
    Q_OBJECT
public:
    ExportJob(BounceListModel *model, const ExportWriter &writer, const QString &path, QObject *parent = nullptr);
    ~ExportJob() override;

    // Rows visited per slice.
    void setSliceRows(int rows) { m_sliceRows = qMax(1, rows); }

    // Opens the file and queues the first slice. False, with error(), when the file cannot be opened.
    bool start();
    // Runs every remaining slice at once (benchmarks and tests). True when the export completed.
    bool runToEnd();
    // Ends the export: the file is not written and no row is removed.
    void cancel();

    bool isRunning() const { return m_running; }
    qint64 rowsWritten() const { return m_written; }
    // Written rows taken off the list; a row listed again meanwhile stays with its new bounces.
    qint64 rowsRemoved() const { return m_removed; }
    QString error() const { return m_error; }
    // Why the file could not be written; kind None when the export failed for another reason.
    const SafeFile::Failure &failure() const { return m_failure; }
    bool wasCancelled() const { return m_cancelled; }

signals:
    // Rows visited of the rows the list held when the export started.
    void progress(qint64 done, qint64 total);
    // ok: the file is complete (and the rows removed when asked); else error() or wasCancelled().
    void finished(bool ok);

private:
    // One slice; true when more remain.
    bool step();
    bool flush();
    void fail(const QString &error);
    void failWrite();
    void finish();

    QPointer<BounceListModel> m_model;
    ExportWriter m_writer;
    QString m_path;
    std::unique_ptr<QSaveFile> m_file;
    QTimer m_timer;
    QString m_buffer;
    QList<BounceListModel::WrittenRow> m_exported; // in list order
    int m_next = 0;
    int m_total = 0;
    int m_sliceRows = 20000;
    qint64 m_written = 0;
    qint64 m_removed = 0;
    bool m_running = false;
    bool m_cancelled = false;
    QString m_error;
    SafeFile::Failure m_failure;
    QList<QMetaObject::Connection> m_watch;
};
