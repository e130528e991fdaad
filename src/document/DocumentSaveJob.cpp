#include "document/DocumentSaveJob.h"

#include <algorithm>
#include <thread>
#include <utility>

#include "base/FileLook.h"
#include "base/FileTags.h"
#include "text/TextUtil.h"

namespace {
qint64 steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
} // namespace

DocumentSaveJob::DocumentSaveJob(QObject *parent) : QObject(parent) {}

std::chrono::milliseconds DocumentSaveJob::heldAtPlace() const
{
    if (!m_running || !m_updates)
        return std::chrono::milliseconds(0);
    const qint64 since = m_updates->atPlaceSince.load();
    return std::chrono::milliseconds(since > 0 ? std::max<qint64>(0, steadyMs() - since) : 0);
}

DocumentSaveJob::~DocumentSaveJob()
{
    // A save held by a folder that does not answer holds its own thread, never the window that goes.
    if (!m_updates)
        return;
    const std::lock_guard<std::mutex> held(m_updates->lock);
    m_updates->job = nullptr;
}

void DocumentSaveJob::cancel()
{
    if (m_updates)
        m_updates->cancelled = true;
}

DocumentStore::SaveResult DocumentSaveJob::save(const QString &path, Snapshot snapshot,
                                                const std::function<void(DocumentWriter::Section)> &entering,
                                                const DocumentWriter::Progress &progress,
                                                const std::function<bool()> &givenUp,
                                                const std::function<void()> &toPlace)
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
    const QByteArray bytes = DocumentWriter::write(d, entering, progress);
    if (toPlace)
        toPlace();
    // Every look at the place is made here, off the window's thread.
    FileLook::beforeLook(path);
    const FileTags::Info tags = snapshot.keepTags ? FileTags::read(path) : FileTags::Info();
    const DocumentStore::SaveResult result = DocumentStore::save(path, bytes, givenUp);
    if (result.ok() && snapshot.keepTags)
        FileTags::restore(path, tags);
    return result;
}

bool DocumentSaveJob::start(const QString &path, Snapshot snapshot)
{
    if (m_running)
        return false;
    m_running = true;
    // Each save has its own: what a save let go posts reaches no later one.
    m_updates = std::make_shared<Updates>();
    m_updates->job = this;
    std::thread([updates = m_updates, path, snapshot = std::move(snapshot)]() mutable {
        const auto post = [&updates](Update update) {
            const std::lock_guard<std::mutex> held(updates->lock);
            updates->post(std::move(update));
        };
        // Only what changed is posted: a few hundred updates for a file of any size.
        int percent = -1;
        const auto entering = [&post, &percent](DocumentWriter::Section section) {
            percent = -1;
            post({Update::Section, section, 0, {}});
        };
        const auto progress = [&post, &percent](qsizetype done, qsizetype total) {
            const int now = total > 0 ? int(qMin<qint64>(100, 100 * qint64(done) / qint64(total))) : 0;
            if (now == std::exchange(percent, now))
                return;
            post({Update::Progress, {}, now, {}});
        };
        const auto givenUp = [&updates] { return updates->cancelled.load(); };
        const auto toPlace = [&updates] { updates->atPlaceSince = std::max<qint64>(1, steadyMs()); };
        const DocumentStore::SaveResult result = save(path, std::move(snapshot), entering, progress, givenUp, toPlace);
        post({Update::End, {}, 0, result});
    }).detach();
    return true;
}

void DocumentSaveJob::Updates::post(Update update)
{
    queue.push_back(std::move(update));
    came.notify_all();
    // Handed on by the event loop unless a wait took it first; the job is there while the lock is held.
    if (job)
        QMetaObject::invokeMethod(job, [to = job] { to->handOn(); }, Qt::QueuedConnection);
}

bool DocumentSaveJob::handOn()
{
    std::deque<Update> came;
    {
        const std::lock_guard<std::mutex> held(m_updates->lock);
        came.swap(m_updates->queue);
    }
    bool ended = false;
    for (const Update &update : came) {
        switch (update.kind) {
        case Update::Section:
            emit sectionEntered(update.section);
            break;
        case Update::Progress:
            emit progressChanged(update.percent);
            break;
        case Update::End:
            m_running = false;
            ended = true;
            emit finished(update.result);
            break;
        }
    }
    return ended;
}

bool DocumentSaveJob::waitFor(std::chrono::milliseconds bound)
{
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (m_running) {
        {
            std::unique_lock<std::mutex> held(m_updates->lock);
            if (!m_updates->came.wait_until(held, deadline, [this] { return !m_updates->queue.empty(); }))
                return false;
        }
        if (handOn())
            return true;
    }
    return false;
}
