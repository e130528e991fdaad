#include "document/DocumentSaveJob.h"

#include <utility>

#include "text/TextUtil.h"

DocumentSaveJob::DocumentSaveJob(QObject *parent) : QObject(parent)
{
    m_worker.setMaxThreadCount(1);
}

DocumentSaveJob::~DocumentSaveJob()
{
    // The save posts its end to this job; it must be over before the job is.
    m_worker.waitForDone();
}

DocumentStore::SaveResult DocumentSaveJob::save(const QString &path, Snapshot snapshot,
                                                const std::function<void(DocumentWriter::Section)> &entering,
                                                const DocumentWriter::Progress &progress)
{
    DocumentData d = std::move(snapshot.document);
    d.bounces.clear();
    d.bounces.reserve(snapshot.rows.size());
    for (const BounceListModel::Row &row : std::as_const(snapshot.rows))
        d.bounces.append({row.address, row.reason, row.count, row.marked, row.date,
                          TextUtil::equalsNoCase(row.kind, snapshot.hardWord)});
    // The list's rows are let go as soon as they are copied: while they are shared, a change to the
    // list copies the block of rows it touches.
    snapshot.rows = BlockList<BounceListModel::Row>();
    return DocumentStore::save(path, DocumentWriter::write(d, entering, progress));
}

bool DocumentSaveJob::start(const QString &path, Snapshot snapshot)
{
    if (m_running)
        return false;
    m_running = true;
    m_worker.start([this, path, snapshot = std::move(snapshot)]() mutable {
        // Only what changed is posted: a few hundred events for a file of any size.
        int percent = -1;
        const auto entering = [this, &percent](DocumentWriter::Section section) {
            percent = -1;
            QMetaObject::invokeMethod(this, [this, section] { emit sectionEntered(section); }, Qt::QueuedConnection);
        };
        const auto progress = [this, &percent](qsizetype done, qsizetype total) {
            const int now = total > 0 ? int(qMin<qint64>(100, 100 * qint64(done) / qint64(total))) : 0;
            if (now == std::exchange(percent, now))
                return;
            QMetaObject::invokeMethod(this, [this, now] { emit progressChanged(now); }, Qt::QueuedConnection);
        };
        const DocumentStore::SaveResult result = save(path, std::move(snapshot), entering, progress);
        QMetaObject::invokeMethod(
            this,
            [this, result] {
                m_running = false;
                emit finished(result);
            },
            Qt::QueuedConnection);
    });
    return true;
}
