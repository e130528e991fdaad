#include "export/ExportJob.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include <QScopeGuard>

#include "base/FileLook.h"
#include "base/RewriteFile.h"
#include "base/SafeFile.h"

namespace {
// Text gathered before it is encoded and handed on: large enough to keep the encoder busy, small enough
// to cost little memory.
constexpr qsizetype kFlushChars = 1 << 20;
// Bytes the file's thread may have waiting before the slices pause for it.
constexpr qsizetype kQueuedBytes = 8 << 20;
} // namespace

// What the file's thread and the job share; the thread keeps it when the job goes first.
struct ExportJob::Shared {
    std::mutex lock;
    std::condition_variable changed;
    std::deque<QByteArray> chunks;
    qsizetype queued = 0;     // bytes in chunks
    bool last = false;        // every chunk is handed over: the file is put in place after them
    bool cancelled = false;   // given up: nothing is put in place
    bool committing = false;  // the file is being put in place
    bool ended = false;       // the thread's end, said below
    bool ok = false;
    SafeFile::Failure failure;
    QString error;
    ExportJob *job = nullptr; // gone: nothing is posted
    bool posted = false;      // a hand-on is on its way

    // Wakes the job's thread; called with lock held.
    void wake()
    {
        changed.notify_all();
        if (!job || posted)
            return;
        posted = true;
        ExportJob *to = job;
        QMetaObject::invokeMethod(to, [to] { to->handOn(); }, Qt::QueuedConnection);
    }

    // The file's thread.
    void run(const QString &path, const QByteArray &start)
    {
        // Every touch of the place is made here, off the window's thread.
        FileLook::beforeRead(path);
        // What an export here left when its folder's server went.
        SafeFile::tidyLeftIn(path);
        QString temporary;
        // After the file: its temporary is removed or committed by then.
        const auto noted = qScopeGuard([&temporary] { SafeFile::endWriting(temporary); });
        RewriteFile file(path);
        const auto end = [&](bool written) {
            std::lock_guard<std::mutex> held(lock);
            if (!written) {
                // Taken before the file is cancelled, which puts its own words in place of the cause.
                failure = SafeFile::failureOf(file, path);
                error = failure.reason;
            }
            ended = true;
            ok = written;
            wake();
        };
        const auto givenUp = [&] {
            // The new file goes, where the file system lets it be removed.
            file.cancelWriting();
            std::lock_guard<std::mutex> held(lock);
            ended = true;
            changed.notify_all();
        };
        // Noted before its create is asked: a folder that goes meanwhile leaves it known as ours.
        const bool opened = file.open();
        temporary = file.temporary();
        if (!opened || !SafeFile::writeAll(file, start)) {
            end(false);
            file.cancelWriting();
            return;
        }
        for (;;) {
            QByteArray chunk;
            {
                std::unique_lock<std::mutex> held(lock);
                changed.wait(held, [this] { return cancelled || !chunks.empty() || last; });
                if (cancelled) {
                    held.unlock();
                    return givenUp();
                }
                if (chunks.empty()) {
                    committing = true;
                    break;
                }
                chunk = std::move(chunks.front());
                chunks.pop_front();
            }
            const bool written = SafeFile::writeAll(file, chunk);
            {
                std::lock_guard<std::mutex> held(lock);
                const bool wasFull = queued >= kQueuedBytes;
                queued -= chunk.size();
                if (wasFull && queued < kQueuedBytes)
                    wake();
            }
            if (!written) {
                end(false);
                file.cancelWriting();
                return;
            }
        }
        const bool committed = file.commit();
        end(committed);
        if (!committed)
            file.cancelWriting();
    }
};

ExportJob::ExportJob(BounceListModel *model, const ExportWriter &writer, const QString &path, QObject *parent)
    : QObject(parent), m_model(model), m_writer(writer), m_path(path)
{
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (!step())
            m_timer.stop();
    });
}

ExportJob::~ExportJob()
{
    if (!m_shared)
        return;
    const std::lock_guard<std::mutex> held(m_shared->lock);
    m_shared->job = nullptr;
    if (!m_shared->committing)
        m_shared->cancelled = true;
    m_shared->changed.notify_all();
}

bool ExportJob::start()
{
    if (!m_model) {
        m_error = QStringLiteral("The bounce list is gone.");
        return false;
    }
    m_running = true;
    m_shared = std::make_shared<Shared>();
    m_shared->job = this;
    // An export given up removes its new file once its folder answers: the program's end waits for it.
    SafeFile::writerBegins();
    std::thread([shared = m_shared, path = m_path, start = m_writer.byteOrderMark()] {
        shared->run(path, start);
        SafeFile::writerEnds();
    }).detach();
    // A removal still running is put in place first: its rows are not written again.
    m_model->finishRemoval();
    m_total = m_model->rowCount();
    // Rows that move or go while the file is written would be written or removed wrongly.
    m_watch << connect(m_model, &QAbstractItemModel::rowsAboutToBeRemoved, this, &ExportJob::listChanged)
            << connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, &ExportJob::listChanged)
            << connect(m_model, &QAbstractItemModel::layoutAboutToBeChanged, this, &ExportJob::listChanged);
    if (m_writer.settings().headers)
        m_writer.appendHeader(m_buffer);
    m_timer.start();
    return true;
}

bool ExportJob::runToEnd()
{
    m_timer.stop();
    while (m_running) {
        if (!step() && m_running) {
            // Every line is handed over, or the queue is full: the file's thread is waited for.
            std::unique_lock<std::mutex> held(m_shared->lock);
            m_shared->changed.wait(held, [this] {
                return m_shared->ended || (!m_allHanded && m_shared->queued < kQueuedBytes);
            });
            held.unlock();
            handOn();
        }
    }
    return m_error.isEmpty() && !m_cancelled;
}

void ExportJob::cancel()
{
    if (!m_running)
        return;
    m_cancelled = true;
    fail(QString());
}

bool ExportJob::step()
{
    if (!m_running || m_allHanded)
        return false;
    const int end = qMin(m_total, m_next + m_sliceRows);
    bool room = true;
    while (m_next < end && room) {
        const int r = m_next++;
        const BounceListModel::Row &row = m_model->row(r);
        if (!row.marked)
            continue;
        m_writer.appendRow(m_buffer, row);
        m_exported.append({r, row.count});
        m_addresses.append(row.address);
        if (m_buffer.size() >= kFlushChars)
            room = flush();
    }
    emit progress(m_next, m_total);
    // A full queue: the file's thread resumes the slices once it has room.
    if (m_next < m_total)
        return room;
    flush();
    m_allHanded = true;
    const std::lock_guard<std::mutex> held(m_shared->lock);
    m_shared->last = true;
    m_shared->changed.notify_all();
    return false;
}

bool ExportJob::flush()
{
    if (m_buffer.isEmpty())
        return true;
    QByteArray bytes = m_writer.encode(m_buffer);
    m_buffer.clear();
    const std::lock_guard<std::mutex> held(m_shared->lock);
    m_shared->queued += bytes.size();
    m_shared->chunks.push_back(std::move(bytes));
    m_shared->changed.notify_all();
    return m_shared->queued < kQueuedBytes;
}

void ExportJob::handOn()
{
    if (!m_shared || !m_running)
        return;
    bool ended = false;
    bool ok = false;
    bool room = false;
    SafeFile::Failure failure;
    QString error;
    {
        const std::lock_guard<std::mutex> held(m_shared->lock);
        m_shared->posted = false;
        ended = m_shared->ended;
        ok = m_shared->ok;
        failure = m_shared->failure;
        error = m_shared->error;
        room = m_shared->queued < kQueuedBytes;
    }
    if (ended) {
        this->ended(ok, failure, error);
        return;
    }
    if (room && !m_allHanded && !m_timer.isActive())
        m_timer.start();
}

void ExportJob::listChanged()
{
    if (!m_running)
        return;
    {
        const std::lock_guard<std::mutex> held(m_shared->lock);
        if (m_shared->committing) {
            m_listMoved = true;
            return;
        }
    }
    fail(tr("The list changed while it was being exported."));
}

void ExportJob::fail(const QString &error)
{
    if (!m_running)
        return;
    m_running = false;
    m_timer.stop();
    m_error = error;
    for (const auto &c : std::as_const(m_watch))
        disconnect(c);
    m_watch.clear();
    if (m_shared) {
        const std::lock_guard<std::mutex> held(m_shared->lock);
        m_shared->cancelled = true;
        m_shared->chunks.clear();
        m_shared->changed.notify_all();
    }
    m_exported.clear();
    m_addresses.clear();
    emit finished(false);
}

void ExportJob::ended(bool ok, const SafeFile::Failure &failure, const QString &error)
{
    if (!ok) {
        m_failure = failure;
        fail(error.isEmpty() ? tr("The file could not be written.") : error);
        return;
    }
    for (const auto &c : std::as_const(m_watch))
        disconnect(c);
    m_watch.clear();
    m_running = false;
    m_written = m_exported.size();
    if (m_writer.settings().removeExported && m_model && !m_exported.isEmpty()) {
        // The list moved while the file was put in place: each row is where its address now is.
        if (m_listMoved)
            for (qsizetype i = 0; i < m_exported.size(); ++i)
                m_exported[i].row = m_model->rowOf(m_addresses.at(i));
        for (const BounceListModel::WrittenRow &w : std::as_const(m_exported))
            m_removed += w.row >= 0 ? 1 : 0;
        m_model->removeWrittenRowsAside(m_exported);
    }
    m_exported.clear();
    m_addresses.clear();
    emit finished(true);
}
