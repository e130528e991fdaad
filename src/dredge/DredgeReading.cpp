#include "DredgeReading.h"

#include "DredgeFile.h"
#include "DredgeSink.h"
#include "base/FileLook.h"

#include "text/CatalogKeys.h"
#include "text/TextCatalog.h"

#include <QDir>
#include <QFileInfo>
#include <QMetaObject>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

struct DredgeReading::Shared {
    std::mutex lock;
    std::condition_variable room;
    std::deque<Item> items;
    qint64 bytes = 0;
    std::optional<End> end;
    bool stopped = false;
    bool wanted = false; // take() found nothing: what comes next wakes the job
    QObject *post = nullptr;
    std::function<void()> woken;
    std::atomic<qint64> size{0};
    std::atomic<qint64> done{0};

    // Called with lock held.
    void wakeIfWanted()
    {
        if (!std::exchange(wanted, false) || !post)
            return;
        QMetaObject::invokeMethod(post, woken, Qt::QueuedConnection);
    }
    void push(Item item)
    {
        std::unique_lock<std::mutex> held(lock);
        // Something is always taken, however large: a text of the user's own is one item.
        room.wait(held, [this] { return stopped || items.empty() || (bytes < kAhead && items.size() < size_t(kAheadItems)); });
        if (stopped)
            return;
        bytes += item.bytes.size();
        items.push_back(std::move(item));
        wakeIfWanted();
    }
    bool isStopped()
    {
        const std::lock_guard<std::mutex> held(lock);
        return stopped;
    }
};

namespace {

// The sink of the worker: what the file gives is queued for the job, in order. A text of the user's own
// is listed by the job, on the engine's thread, so none is listed here.
class QueuedSink final : public DredgeSink {
public:
    explicit QueuedSink(DredgeReading::Shared &shared) : m_shared(shared) {}

    bool POP3_GetMessage(const QByteArray &start, qint64 size) override
    {
        DredgeReading::Item item;
        item.kind = DredgeReading::Item::Kind::Message;
        item.bytes = start;
        item.size = size;
        m_shared.push(std::move(item));
        return true;
    }
    std::unique_ptr<BounceEngine::TextListing> POP3_GetText(const QByteArray &text) override
    {
        DredgeReading::Item item;
        item.kind = DredgeReading::Item::Kind::Text;
        item.bytes = text;
        m_shared.push(std::move(item));
        return nullptr;
    }
    void Bounce_Add(const QString &address, const QString &status, const QDateTime &date, const QString &,
                    BounceListModel::DailyLog log) override
    {
        DredgeReading::Item item;
        item.kind = DredgeReading::Item::Kind::Bounce;
        item.address = address;
        item.status = status;
        item.date = date;
        item.daily = log;
        m_shared.push(std::move(item));
    }
    void log(const QString &line) override
    {
        DredgeReading::Item item;
        item.kind = DredgeReading::Item::Kind::Log;
        item.status = line;
        m_shared.push(std::move(item));
    }

private:
    DredgeReading::Shared &m_shared;
};

} // namespace

DredgeReading::DredgeReading(const QString &path, QObject *receiver, std::function<void()> woken)
    : m_shared(std::make_shared<Shared>())
{
    {
        // Only its name and status line are asked of it here; it reads nothing.
        QueuedSink none(*m_shared);
        const DredgeFile named(path, none);
        m_status = named.statusText();
        m_name = named.fileName();
    }
    m_waiting = TextCatalog::fill(GenericStatus::kStatus_WaitingForFile(), m_name,
                                  QDir::toNativeSeparators(QFileInfo(path).absolutePath()));
    start(std::move(woken), receiver);
    std::thread([shared = m_shared, path] {
        QueuedSink sink(*shared);
        DredgeFile file(path, sink);
        FileLook::beforeRead(path);
        End end;
        try {
            end.opened = file.open();
            shared->size = file.size();
            while (end.opened && !shared->isStopped() && file.step()) {
                shared->size = file.size();
                shared->done = file.done();
            }
            end.failed = file.failed();
            end.errorString = file.errorString();
        } catch (const std::exception &e) {
            end.failed = true;
            end.errorString = path + QStringLiteral(": ") + QString::fromLocal8Bit(e.what());
        }
        end.skipped = file.skipped();
        shared->done = shared->size.load();
        const std::lock_guard<std::mutex> held(shared->lock);
        shared->end = end;
        shared->wakeIfWanted();
    }).detach();
}

DredgeReading::DredgeReading(const QByteArray &text, const QString &status, QObject *receiver,
                             std::function<void()> woken)
    : m_status(status), m_waiting(status), m_shared(std::make_shared<Shared>())
{
    start(std::move(woken), receiver);
    std::thread([shared = m_shared, text, status] {
        QueuedSink sink(*shared);
        DredgeFile file(text, status, sink);
        End end;
        end.opened = file.open();
        shared->size = file.size();
        while (!shared->isStopped() && file.step()) {
            shared->size = file.size();
            shared->done = file.done();
        }
        end.failed = file.failed();
        end.errorString = file.errorString();
        shared->done = shared->size.load();
        const std::lock_guard<std::mutex> held(shared->lock);
        shared->end = end;
        shared->wakeIfWanted();
    }).detach();
}

void DredgeReading::start(std::function<void()> woken, QObject *receiver)
{
    const std::lock_guard<std::mutex> held(m_shared->lock);
    m_shared->woken = std::move(woken);
    m_shared->post = new QObject(receiver);
}

DredgeReading::~DredgeReading()
{
    QObject *post = nullptr;
    {
        const std::lock_guard<std::mutex> held(m_shared->lock);
        m_shared->stopped = true;
        m_shared->items.clear();
        post = std::exchange(m_shared->post, nullptr);
    }
    m_shared->room.notify_all();
    delete post;
}

std::optional<DredgeReading::Item> DredgeReading::take()
{
    std::optional<Item> item;
    {
        const std::lock_guard<std::mutex> held(m_shared->lock);
        if (m_shared->items.empty()) {
            m_shared->wanted = true;
            return std::nullopt;
        }
        item = std::move(m_shared->items.front());
        m_shared->items.pop_front();
        m_shared->bytes -= item->bytes.size();
    }
    m_shared->room.notify_all();
    return item;
}

std::optional<DredgeReading::End> DredgeReading::ended()
{
    const std::lock_guard<std::mutex> held(m_shared->lock);
    if (!m_shared->items.empty() || !m_shared->end) {
        m_shared->wanted = true;
        return std::nullopt;
    }
    return m_shared->end;
}

qint64 DredgeReading::size() const
{
    return m_shared->size;
}

qint64 DredgeReading::done() const
{
    return m_shared->done;
}
