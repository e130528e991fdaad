#include "base/LogWriter.h"

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSaveFile>
#include <QSet>

#include "base/AppFolders.h"
#include "base/ErrorLog.h"
#include "base/FileLook.h"
#include "base/KeptLogLines.h"
#include "base/OffThread.h"
#include "base/RegularFile.h"
#include "base/SafeFile.h"

namespace {

struct Job {
    QString path;
    std::function<void()> write;
    QByteArray lines;
    bool makeFolder = false;
    // Set for lines appended whole (appendLines): those may share one write with the next ones.
    std::function<void(bool, const QString &)> said;
};

using Kept = KeptLogLines::Append;

// The lock beside the kept file (KeptLogLines::holdFileName()), held while an append the end took
// may still land: a start looks at the kept lines only once no run holds it. Let go with the last
// share of it.
struct EndHold {
    int fd = -1;
    ~EndHold()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

struct Queue {
    std::mutex lock;
    std::condition_variable changed;
    std::deque<Job> jobs;
    // Appends handed over, and appends run (or taken away to be kept), since the start.
    quint64 handed = 0;
    quint64 done = 0;
    bool started = false;
    bool finished = false;
    // The writer waits for an append, or for more lines to the file of the one it took; a hand-over
    // wakes it only then, so that a producer handing many lines does not wake it for each.
    bool idle = false;
    bool gathering = false;
    qint64 waitingBytes = 0;
    int waiters = 0;
    // What the writer runs now: what the end keeps should the file system hold it (the first one
    // held), how many appends it stands for, and whether the end took it to keep.
    QList<Kept> running;
    int runningAppends = 0;
    bool runningTaken = false;
    // The hold of the kept file's lock that the append running shares, let go once it has run.
    std::shared_ptr<EndHold> hold;
    QString stateFolder;
    QString dataFolder;
};

// Held while the kept file is removed, rewritten or appended to, so that the end never appends to
// one a start of this run removes.
std::mutex &keptFileLock()
{
    static std::mutex *const m = new std::mutex;
    return *m;
}

// Never destroyed: the thread may still be held by a file system when the program's statics go.
Queue &queue()
{
    static Queue *const q = new Queue;
    return *q;
}

// Memory held by lines waiting that makes the writer write without waiting for more.
constexpr qint64 kGatherBytes = 64 * 1024;
// The most one write gathers: what the end keeps of a write the file system held is one record.
constexpr qsizetype kGatherCap = 4 * 1024 * 1024;

// What a waiting append holds: its lines and, for short ones mostly, itself and its allocations.
qint64 memoryOf(const Job &job)
{
    return job.lines.capacity() + qint64(sizeof(Job)) + 32;
}

// On the writer's thread: the folder of a log, made when it is missing. The first use in a run also
// gives its owner back the right to write in it, as the start once did for every data folder.
void makeFolderOf(const QString &path)
{
    // Never destroyed, as the queue: the end of the program may still be writing once statics go.
    static QSet<QString> &unlocked = *new QSet<QString>;
    const QString folder = QFileInfo(path).path();
    if (!unlocked.contains(folder)) {
        AppFolders::makeFolder(folder);
        unlocked.insert(folder);
    } else if (!QFileInfo(folder).isDir()) {
        AppFolders::makeFolder(folder);
    }
}

// Whether the file at path already ends with lines: the append the file system held did land.
bool endsWith(const QString &path, const QByteArray &lines)
{
    QFile file;
    if (lines.isEmpty() || !RegularFile::open(file, path, QIODevice::ReadOnly))
        return false;
    const qint64 size = file.size();
    return size >= lines.size() && file.seek(size - lines.size()) && file.read(lines.size()) == lines;
}

// The kept file's lock in stateFolder, or none where it cannot be opened or another holds it. With
// wait, it waits for it until givenUp() says to give up (checked as it waits), and says once that it
// waits.
std::shared_ptr<EndHold> takeHold(const QString &stateFolder, bool wait, const std::function<bool()> &givenUp = {})
{
    bool said = false;
    const QString path = QDir(stateFolder).filePath(KeptLogLines::holdFileName());
    FileLook::beforeRead(path);
    auto hold = std::make_shared<EndHold>();
    hold->fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (hold->fd < 0)
        return nullptr;
    while (::flock(hold->fd, LOCK_EX | LOCK_NB) != 0) {
        if (!wait || (errno != EWOULDBLOCK && errno != EINTR) || (givenUp && givenUp()))
            return nullptr;
        if (!std::exchange(said, true))
            ErrorLog::toSystemLog(QStringLiteral("The log lines an earlier run kept wait until the append its file system held "
                                                 "at its end has ended; the logs of this run wait behind them"));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return hold;
}

bool takenFromWriter()
{
    Queue &q = queue();
    const std::lock_guard<std::mutex> held(q.lock);
    return q.runningTaken;
}

// On the writer's thread: what a start cannot append (not the program's record, or for a place
// outside the data folder) goes beside the kept file, for the user; false where it could not.
bool writeAside(const QString &asidePath, const QByteArray &bytes)
{
    FileLook::beforeRead(asidePath);
    return bytes.isEmpty() || SafeFile::append(asidePath, bytes, nullptr);
}

// On the writer's thread: appends what an earlier run kept, a record at a time whatever the file's
// size, and keeps only what still cannot land; the kept file goes only once all it held has landed
// or been put aside, and said hears of what was. The kept file's header follows the records that
// landed, so that a start held or ended half way (the end takes it then, and it stops after the
// record it writes) never appends one again.
void appendKept(const QString &stateFolder, const QString &dataFolder, const std::function<void(const QString &)> &said)
{
    const QString keptPath = QDir(stateFolder).filePath(KeptLogLines::fileName());
    const QString asidePath = QDir(stateFolder).filePath(KeptLogLines::asideFileName());
    FileLook::beforeRead(keptPath);
    if (!QFileInfo::exists(keptPath))
        return;
    // An earlier run whose end took an append the file system held holds the lock while that may
    // still land: whether it did is looked at only after.
    const std::shared_ptr<EndHold> hold = takeHold(stateFolder, true, takenFromWriter);
    if (!hold && takenFromWriter())
        return;
    {
        Queue &q = queue();
        const std::lock_guard<std::mutex> held(q.lock);
        q.hold = hold;
    }
    QFile file;
    if (!RegularFile::open(file, keptPath, QIODevice::ReadOnly))
        return;
    // Rewritten with what did not land, whole or not at all.
    std::unique_ptr<QSaveFile> left;
    bool leftOk = true;
    const auto keep = [&](const QByteArray &bytes) {
        if (!left) {
            left = std::make_unique<QSaveFile>(keptPath);
            leftOk = left->open(QIODevice::WriteOnly) && SafeFile::writeAll(*left, KeptLogLines::header());
            if (leftOk)
                left->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
        leftOk = leftOk && SafeFile::writeAll(*left, bytes);
    };
    bool asideSaid = false;
    const auto putAside = [&](const QByteArray &bytes) {
        if (writeAside(asidePath, bytes))
            return asideSaid = true;
        keep(bytes); // at the kept file's end, tried again by the next start
        return false;
    };
    qint64 landedUpTo = 0;
    bool begun = false;
    const bool headed = KeptLogLines::readHeader(file, landedUpTo, begun);
    if (!headed)
        file.seek(0);
    // The header rewritten in place, while every record before the one at hand has landed.
    QFile mark;
    bool marking = headed && landedUpTo >= KeptLogLines::kHeaderSize;
    const auto markAt = [&](qint64 at, bool begins) {
        if (!marking)
            return;
        const auto inPlace = QIODevice::ReadWrite | QIODevice::Unbuffered | QIODevice::ExistingOnly;
        if (!mark.isOpen() && !RegularFile::open(mark, keptPath, inPlace))
            return void(marking = false);
        marking = mark.seek(0) && SafeFile::writeAll(mark, KeptLogLines::headerAt(at, begins));
    };
    for (;;) {
        const qint64 at = file.pos();
        KeptLogLines::Append k;
        const KeptLogLines::Read read = KeptLogLines::next(file, k);
        if (read == KeptLogLines::Read::End)
            break;
        if (read == KeptLogLines::Read::NotOurs) {
            // The rest as it stands, in parts.
            marking = false;
            file.seek(at);
            while (!file.atEnd()) {
                const QByteArray part = file.read(1024 * 1024);
                if (part.isEmpty())
                    break;
                putAside(part);
            }
            break;
        }
        const qint64 after = file.pos();
        if (headed && at < landedUpTo)
            continue;
        // Begun by a start that ended half way, or held by an end: it may have landed after all.
        const bool mayHaveLanded = k.held || (at == landedUpTo && begun);
        bool done = false;
        if (!KeptLogLines::isInside(k.path, dataFolder)) {
            done = putAside(KeptLogLines::encode({k}));
        } else {
            FileLook::beforeRead(k.path);
            if (k.makeFolder)
                makeFolderOf(k.path);
            if (mayHaveLanded && endsWith(k.path, k.lines)) {
                done = true;
            } else {
                markAt(at, true);
                done = SafeFile::append(k.path, k.lines);
                if (!done)
                    keep(KeptLogLines::encode({k}));
            }
        }
        if (done)
            markAt(after, false);
        else {
            markAt(at, false);
            marking = false;
        }
        // The end took the start: the rest is for the next one, the header saying how far this came.
        if (takenFromWriter())
            return;
    }
    file.close();
    mark.close();
    {
        const std::lock_guard<std::mutex> kept(keptFileLock());
        if (takenFromWriter())
            return;
        if (!left)
            QFile::remove(keptPath);
        else if (!leftOk || !SafeFile::commit(*left))
            ErrorLog::toSystemLog(QStringLiteral("Kept log lines not all appended, and \u201c%1\u201d could not be rewritten with those left: "
                                                 "the next start appends those that landed again")
                                      .arg(keptPath));
    }
    if (asideSaid && said)
        said(asidePath);
}

void tell(const Job &job, bool landed, const QString &error)
{
    try {
        job.said(landed, error);
    } catch (...) {
    }
}

// On the writer's thread, first's folder looked at: appends first with the lines for its file handed
// meanwhile, and those handed within kGather, in one write.
void appendGathered(Queue &q, Job first)
{
    const QString path = first.path;
    QList<Job> batch;
    QByteArray all = first.lines;
    bool makeFolder = false;
    {
        std::unique_lock<std::mutex> held(q.lock);
        q.gathering = true;
        q.changed.wait_for(held, LogWriter::kGather,
                           [&] { return q.waiters > 0 || q.finished || q.waitingBytes >= kGatherBytes; });
        q.gathering = false;
        batch << std::move(first);
        // Only up to an append of another kind to the same file, which must run after them.
        for (auto it = q.jobs.begin(); it != q.jobs.end();) {
            if (it->path != path) {
                ++it;
                continue;
            }
            if (!it->said || all.size() + it->lines.size() > kGatherCap)
                break;
            all += it->lines;
            makeFolder = makeFolder || it->makeFolder;
            q.waitingBytes -= memoryOf(*it);
            batch << std::move(*it);
            it = q.jobs.erase(it);
        }
        q.running = {Kept{path, all, batch.first().makeFolder || makeFolder, true}};
        q.runningAppends = int(batch.size());
    }
    if (makeFolder && !batch.first().makeFolder)
        makeFolderOf(path);
    QString error;
    const bool landed = SafeFile::append(path, all, &error);
    if (landed || batch.size() == 1) {
        for (const Job &job : batch)
            tell(job, landed, error);
        return;
    }
    // Alone, so that a line the file cannot take costs no other.
    for (qsizetype i = 0; i < batch.size(); ++i) {
        {
            const std::lock_guard<std::mutex> held(q.lock);
            if (q.runningTaken)
                return;
            q.running.clear();
            for (qsizetype j = i; j < batch.size(); ++j)
                q.running << Kept{path, batch.at(j).lines, batch.at(j).makeFolder, j == i};
        }
        QString why;
        const bool alone = SafeFile::append(path, batch.at(i).lines, &why);
        tell(batch.at(i), alone, why);
    }
}

void run(Queue &q)
{
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> held(q.lock);
            q.idle = true;
            q.changed.wait(held, [&] { return !q.jobs.empty(); });
            q.idle = false;
            job = std::move(q.jobs.front());
            q.jobs.pop_front();
            if (job.said)
                q.waitingBytes -= memoryOf(job);
            q.running = {Kept{job.path, job.lines, job.makeFolder, true}};
            q.runningAppends = 1;
            q.runningTaken = false;
        }
        try {
            FileLook::beforeRead(job.path);
            if (job.makeFolder)
                makeFolderOf(job.path);
            if (job.said)
                appendGathered(q, std::move(job));
            else
                job.write();
        } catch (...) {
        }
        std::shared_ptr<EndHold> hold;
        {
            const std::lock_guard<std::mutex> held(q.lock);
            q.done += q.runningAppends;
            q.running.clear();
            q.runningAppends = 0;
            hold = std::move(q.hold);
        }
        q.changed.notify_all();
    }
}

void hand(Job job, bool first)
{
    Queue &q = queue();
    bool start = false;
    bool wake = false;
    {
        const std::lock_guard<std::mutex> held(q.lock);
        if (job.said)
            q.waitingBytes += memoryOf(job);
        if (first)
            q.jobs.push_front(std::move(job));
        else
            q.jobs.push_back(std::move(job));
        ++q.handed;
        start = !std::exchange(q.started, true);
        wake = q.idle || (q.gathering && q.waitingBytes >= kGatherBytes);
    }
    if (start) {
        std::thread([&q] { run(q); }).detach();
        // A program that ends without finish() (a test) still waits for its lines, within the bound;
        // one that called it has waited once already.
        std::atexit([] {
            bool finished = false;
            {
                Queue &q = queue();
                const std::lock_guard<std::mutex> held(q.lock);
                finished = q.finished;
            }
            if (!finished)
                LogWriter::finish();
        });
    }
    if (wake)
        q.changed.notify_all();
}

} // namespace

namespace LogWriter {

void append(const QString &path, std::function<void()> write, const QByteArray &lines, bool makeFolder)
{
    hand(Job{path, std::move(write), lines, makeFolder, {}}, false);
}

void appendLines(const QString &path, const QByteArray &lines, std::function<void(bool, const QString &)> said,
                 bool makeFolder)
{
    hand(Job{path, {}, lines, makeFolder, std::move(said)}, false);
}

void keepIn(const QString &stateFolder, const QString &dataFolder, std::function<void(const QString &)> setAside)
{
    {
        Queue &q = queue();
        const std::lock_guard<std::mutex> held(q.lock);
        q.stateFolder = stateFolder;
        q.dataFolder = dataFolder;
    }
    if (stateFolder.isEmpty())
        return;
    const QString keptPath = QDir(stateFolder).filePath(KeptLogLines::fileName());
    hand(Job{keptPath, [stateFolder, dataFolder, setAside] { appendKept(stateFolder, dataFolder, setAside); }, {}, false, {}}, true);
}

bool waitWritten(std::chrono::milliseconds bound)
{
    Queue &q = queue();
    std::unique_lock<std::mutex> held(q.lock);
    // The writer gathering lines writes them at once for one who waits.
    ++q.waiters;
    q.changed.notify_all();
    // Those handed over meanwhile too: a failure an append says in the error log is one more append.
    const bool written = q.changed.wait_for(held, bound, [&] { return q.done == q.handed; });
    --q.waiters;
    return written;
}

int waiting()
{
    Queue &q = queue();
    const std::lock_guard<std::mutex> held(q.lock);
    return int(q.handed - q.done);
}

bool finish(std::chrono::milliseconds bound, std::function<void()> afterKept)
{
    Queue &q = queue();
    {
        const std::lock_guard<std::mutex> held(q.lock);
        q.finished = true;
    }
    const bool written = waitWritten(bound);
    QList<Kept> kept;
    int left = 0;
    QString stateFolder;
    // An append under way, which its file system may still land after the end.
    bool running = false;
    std::shared_ptr<EndHold> runningHold;
    if (!written) {
        const std::lock_guard<std::mutex> held(q.lock);
        running = q.runningAppends > 0;
        runningHold = q.hold;
        // Taken from the writer, so that none of them lands now and again at the next start.
        for (const Kept &k : std::as_const(q.running))
            if (!k.lines.isEmpty())
                kept << k;
        q.runningTaken = true;
        for (Job &job : q.jobs)
            if (!job.lines.isEmpty())
                kept << Kept{job.path, job.lines, job.makeFolder, false};
        left = int(q.jobs.size()) + q.runningAppends;
        q.done += q.jobs.size();
        q.jobs.clear();
        q.waitingBytes = 0;
        stateFolder = q.stateFolder;
    }
    const QString keptPath = stateFolder.isEmpty() ? QString() : QDir(stateFolder).filePath(KeptLogLines::fileName());
    const bool keeping = !keptPath.isEmpty() && !kept.isEmpty();
    // What comes after the keeping (the lock given up) waits for it on the same thread, however late:
    // both are in the program's own folder. Neither waits for the append under way: the kept file's
    // lock, held until that has run, keeps a start from looking whether it landed before it has.
    auto keptThere = std::make_shared<std::atomic<bool>>(false);
    if (keeping || afterKept || running) {
        const QByteArray records = KeptLogLines::encode(kept);
        OffThread::within<bool>(LogWriter::kKeepBound, [keeping, keptPath, records, afterKept, keptThere, stateFolder,
                                                       running, runningHold] {
            std::shared_ptr<EndHold> hold = runningHold;
            if (running && !hold && !stateFolder.isEmpty()) {
                hold = takeHold(stateFolder, false);
                Queue &q = queue();
                const std::lock_guard<std::mutex> held(q.lock);
                // The writer lets its share go once the append has run.
                if (hold && q.runningTaken && q.runningAppends > 0 && !q.hold)
                    q.hold = hold;
            }
            if (keeping) {
                const std::lock_guard<std::mutex> keptFile(keptFileLock());
                FileLook::beforeRead(keptPath);
                const bool fresh = !QFileInfo::exists(keptPath);
                keptThere->store(SafeFile::append(keptPath, fresh ? KeptLogLines::header() + records : records));
            }
            if (afterKept)
                afterKept();
            return true;
        });
    }
    if (left == 0)
        return true;
    const QString seconds = QString::number(double(bound.count()) / 1000.0);
    if (keptThere->load())
        ErrorLog::toSystemLog(QStringLiteral("%1 appends to the logs not written: their file system did not answer within %2 s; "
                                             "their lines are kept in \u201c%3\u201d for the next start")
                                  .arg(left)
                                  .arg(seconds, keptPath));
    else
        ErrorLog::toSystemLog(QStringLiteral("%1 appends to the logs not written: their file system did not answer within %2 s")
                                  .arg(left)
                                  .arg(seconds));
    return false;
}

} // namespace LogWriter
