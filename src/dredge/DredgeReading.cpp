#include "DredgeReading.h"

#include "DredgeFile.h"
#include "DredgeSink.h"
#include "base/FileLook.h"

#include "text/CatalogKeys.h"
#include "text/TextCatalog.h"

#include <QDir>
#include <QFileInfo>
#include <QMetaObject>

#include <condition_variable>
#include <exception>
#include <iterator>
#include <mutex>
#include <thread>

namespace {
struct Task {
    std::shared_ptr<DredgeReading::Source> source;
    QString path; // of a file; null for a text
    QByteArray text;
    DredgeReading::Verdict verdict;
};
} // namespace

struct DredgeReading::Shared {
    std::mutex lock;
    // The worker waits here for a file to read or for room ahead.
    std::condition_variable worker;
    std::deque<Task> tasks;
    std::deque<Item> items;
    // Handed on by the job, freed on the worker's thread, which made them.
    std::deque<Item> spent;
    // The bytes of the items in.
    qint64 bytes = 0;
    std::atomic<bool> stopped{false};
    bool full = false;   // the worker waits for room
    bool wanted = false; // take() found nothing: what comes next wakes the job
    QObject *post = nullptr;
    std::function<void()> woken;

    // Called with lock held.
    void wakeIfWanted()
    {
        if (!std::exchange(wanted, false) || !post)
            return;
        QMetaObject::invokeMethod(post, woken, Qt::QueuedConnection);
    }
    void push(Item item)
    {
        std::deque<Item> freed; // after the lock is let go
        std::unique_lock<std::mutex> held(lock);
        freed.swap(spent);
        // Something is always taken, however large: a text of the user's own is one item. The batch the
        // job hands on is not counted, so that the next is ready when it is done: a job that finds none
        // gives the event loop back, and the window draws the list again.
        const auto room = [this] {
            return stopped || items.empty() || (bytes < kAhead && items.size() < size_t(kAheadItems));
        };
        if (!room()) {
            full = true;
            worker.wait(held, room);
            full = false;
        }
        if (stopped)
            return;
        bytes += item.bytes.size();
        items.push_back(std::move(item));
        wakeIfWanted();
    }

    void work();
    End readFile(const Task &task);
    End readText(Task &task);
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

// The worker: the files and texts given, one after the other, until the reading is destroyed.
void DredgeReading::Shared::work()
{
    for (;;) {
        Task task;
        {
            std::unique_lock<std::mutex> held(lock);
            worker.wait(held, [this] { return stopped || !tasks.empty(); });
            if (stopped)
                return;
            task = std::move(tasks.front());
            tasks.pop_front();
            spent.clear();
        }
        Item end;
        end.kind = Item::Kind::End;
        end.end = task.path.isNull() ? readText(task) : readFile(task);
        task.source->done = task.source->size.load();
        const std::lock_guard<std::mutex> held(lock);
        if (stopped)
            return;
        items.push_back(std::move(end));
        wakeIfWanted();
    }
}

DredgeReading::End DredgeReading::Shared::readFile(const Task &task)
{
    QueuedSink sink(*this);
    DredgeFile file(task.path, sink);
    file.setVerdict(task.verdict);
    FileLook::beforeRead(task.path);
    End end;
    try {
        end.opened = file.open();
        task.source->size = file.size();
        ++task.source->steps;
        while (end.opened && !stopped && file.step()) {
            task.source->size = file.size();
            task.source->done = file.done();
            ++task.source->steps;
        }
        end.failed = file.failed();
        end.errorString = file.errorString();
    } catch (const std::exception &e) {
        end.failed = true;
        end.errorString = task.path + QStringLiteral(": ") + QString::fromLocal8Bit(e.what());
    }
    end.skipped = file.skipped();
    return end;
}

DredgeReading::End DredgeReading::Shared::readText(Task &task)
{
    QueuedSink sink(*this);
    DredgeFile file(std::exchange(task.text, QByteArray()), task.source->status, sink);
    file.setVerdict(task.verdict);
    End end;
    end.opened = file.open();
    task.source->size = file.size();
    while (!stopped && file.step()) {
        task.source->size = file.size();
        task.source->done = file.done();
        ++task.source->steps;
    }
    end.failed = file.failed();
    end.errorString = file.errorString();
    return end;
}

DredgeReading::DredgeReading(QObject *receiver, std::function<void()> woken) : m_shared(std::make_shared<Shared>())
{
    m_shared->woken = std::move(woken);
    m_shared->post = new QObject(receiver);
    std::thread([shared = m_shared] { shared->work(); }).detach();
}

DredgeReading::~DredgeReading()
{
    QObject *post = nullptr;
    {
        const std::lock_guard<std::mutex> held(m_shared->lock);
        m_shared->stopped = true;
        m_shared->tasks.clear();
        m_shared->items.clear();
        post = std::exchange(m_shared->post, nullptr);
    }
    m_shared->worker.notify_all();
    delete post;
}

std::shared_ptr<const DredgeReading::Source> DredgeReading::add(const QString &path, Verdict verdict)
{
    auto source = std::make_shared<Source>();
    {
        // Only its name and status line are asked of it here; it reads nothing.
        QueuedSink none(*m_shared);
        const DredgeFile named(path, none);
        source->status = named.statusText();
        source->name = named.fileName();
    }
    source->waiting = TextCatalog::fill(GenericStatus::kStatus_WaitingForFile(), source->name,
                                        QDir::toNativeSeparators(QFileInfo(path).absolutePath()));
    {
        const std::lock_guard<std::mutex> held(m_shared->lock);
        m_shared->tasks.push_back({source, path, QByteArray(), std::move(verdict)});
    }
    m_shared->worker.notify_one();
    return source;
}

std::shared_ptr<const DredgeReading::Source> DredgeReading::add(const QByteArray &text, const QString &status,
                                                                Verdict verdict)
{
    auto source = std::make_shared<Source>();
    source->status = status;
    source->waiting = status;
    {
        const std::lock_guard<std::mutex> held(m_shared->lock);
        m_shared->tasks.push_back({source, QString(), text, std::move(verdict)});
    }
    m_shared->worker.notify_one();
    return source;
}

void DredgeReading::take(std::deque<Item> &batch)
{
    bool room = false;
    {
        const std::lock_guard<std::mutex> held(m_shared->lock);
        if (m_shared->spent.empty())
            m_shared->spent.swap(batch);
        else
            std::move(batch.begin(), batch.end(), std::back_inserter(m_shared->spent));
        batch.clear();
        if (m_shared->items.empty()) {
            m_shared->wanted = true;
        } else {
            batch.swap(m_shared->items);
            m_shared->bytes = 0;
        }
        room = m_shared->full;
    }
    if (room)
        m_shared->worker.notify_one();
}
