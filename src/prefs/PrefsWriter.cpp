#include "prefs/PrefsWriter.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include <QMetaObject>
#include <QScopeGuard>

struct PrefsWriter::State {
    struct Job {
        QString folder;
        bool removal = false; // the file goes, rather than a state being written
        StoredSettings settings;
        QStringList recent;
    };

    // Guards everything below but the store.
    std::mutex lock;
    std::condition_variable changed;
    // In the order handed over: at most a removal, then the last state.
    std::deque<Job> waiting;
    bool writing = false;
    bool gone = false;
    bool waitedOut = false; // a wait for the writes ran out: the folder does not answer
    int untaken = 0;        // results posted to the owner's thread and not yet taken there
    PrefsStore::SaveResult last = PrefsStore::SaveResult::Saved;
    PrefsWriter *owner = nullptr;

    // Held by the write that runs and by a load.
    std::mutex storeLock;
    PrefsStore store;

    void run()
    {
        std::unique_lock<std::mutex> held(lock);
        for (;;) {
            changed.wait(held, [this] { return !waiting.empty() || gone; });
            if (waiting.empty())
                return;
            Job job = std::move(waiting.front());
            waiting.pop_front();
            writing = true;
            held.unlock();
            PrefsStore::SaveResult result = PrefsStore::SaveResult::Failed;
            SafeFile::Failure failure;
            {
                const std::lock_guard<std::mutex> stored(storeLock);
                try {
                    result = job.removal ? store.remove(job.folder) : store.save(job.folder, job.settings, job.recent);
                    failure = store.lastFailure();
                } catch (...) {
                    // The folder was checked when the state was handed over; nothing else throws here.
                }
            }
            held.lock();
            writing = false;
            last = result;
            if (owner) {
                PrefsWriter *to = owner;
                ++untaken;
                QMetaObject::invokeMethod(
                    to, [to, result, failure] { to->deliver(result, failure); }, Qt::QueuedConnection);
            }
            changed.notify_all();
        }
    }
};

namespace {

std::atomic<std::chrono::milliseconds::rep> g_endBoundMs{5000};

} // namespace

void PrefsWriter::setEndBound(std::chrono::milliseconds bound)
{
    g_endBoundMs = bound.count();
}

PrefsWriter::PrefsWriter(QObject *parent) : QObject(parent), m_state(std::make_shared<State>())
{
    m_state->owner = this;
    // Let go: a write held by a stopped file system must not hold the program's end.
    std::thread([state = m_state] { state->run(); }).detach();
}

PrefsWriter::~PrefsWriter()
{
    std::unique_lock<std::mutex> held(m_state->lock);
    m_state->owner = nullptr;
    m_state->gone = true;
    m_state->changed.notify_all();
    // The program's statics go after this, and a write under way uses them: it ends first, unless a
    // wait for it ran out already (a folder that does not answer holds the end once, not twice).
    if (!m_state->waitedOut)
        m_state->changed.wait_for(held, std::chrono::milliseconds(g_endBoundMs.load()), [this] { return m_state->waiting.empty() && !m_state->writing; });
}

PrefsStore::LoadResult PrefsWriter::load(const QString &folder, StoredSettings &s,
                                         const std::function<QStringList()> &builtInRules)
{
    waitWritten();
    const std::lock_guard<std::mutex> stored(m_state->storeLock);
    return m_state->store.load(folder, s, builtInRules, PrefsStore::FirstRun::InMemory);
}

void PrefsWriter::save(const QString &folder, const StoredSettings &s, const QStringList &recentDocuments)
{
    State::Job job{folder, false, s, recentDocuments};
    const std::lock_guard<std::mutex> held(m_state->lock);
    auto &waiting = m_state->waiting;
    if (!waiting.empty() && !waiting.back().removal)
        waiting.back() = std::move(job);
    else
        waiting.push_back(std::move(job));
    m_state->changed.notify_all();
}

void PrefsWriter::remove(const QString &folder)
{
    const std::lock_guard<std::mutex> held(m_state->lock);
    auto &waiting = m_state->waiting;
    // A state not yet written would only be removed.
    while (!waiting.empty() && !waiting.back().removal && waiting.back().folder == folder)
        waiting.pop_back();
    if (waiting.empty() || !waiting.back().removal || waiting.back().folder != folder)
        waiting.push_back(State::Job{folder, true, {}, {}});
    m_state->changed.notify_all();
}

bool PrefsWriter::waitWritten(std::chrono::milliseconds bound)
{
    std::unique_lock<std::mutex> held(m_state->lock);
    const bool done = m_state->changed.wait_for(held, bound, [this] { return m_state->waiting.empty() && !m_state->writing; });
    m_state->waitedOut = m_state->waitedOut || !done;
    return done && m_state->last == PrefsStore::SaveResult::Saved;
}

bool PrefsWriter::busy() const
{
    const std::lock_guard<std::mutex> held(m_state->lock);
    return !m_state->waiting.empty() || m_state->writing || m_state->untaken > 0;
}

void PrefsWriter::deliver(PrefsStore::SaveResult result, const SafeFile::Failure &failure)
{
    // Busy until the result's receivers have returned (an alert among them runs its own loop): what
    // waits for the writer comes after them, never above their alert.
    bool idle = false;
    {
        const auto taken = qScopeGuard([this, &idle] {
            const std::lock_guard<std::mutex> held(m_state->lock);
            --m_state->untaken;
            idle = m_state->waiting.empty() && !m_state->writing && m_state->untaken == 0;
        });
        emit written(result, failure);
    }
    if (idle)
        emit settled();
}
