#include "base/FileLook.h"

#include <mutex>
#include <thread>

#include <QDirIterator>
#include <QFileInfo>
#include <QMetaObject>

namespace {

std::mutex &standInLock()
{
    static std::mutex lock;
    return lock;
}

std::function<void(const QString &)> &standInHeld()
{
    static std::function<void(const QString &)> held;
    return held;
}

std::function<void(const QString &)> &readStandInHeld()
{
    static std::function<void(const QString &)> held;
    return held;
}

void callStandIn(const std::function<void(const QString &)> &kept, const QString &path)
{
    std::function<void(const QString &)> standIn;
    {
        const std::lock_guard<std::mutex> held(standInLock());
        standIn = kept;
    }
    if (standIn)
        standIn(path);
}

FileLook::Facts factsOf(const QFileInfo &info)
{
    FileLook::Facts facts;
    facts.path = info.filePath();
    facts.name = info.fileName();
    // Read before the test of existence: a link whose target is gone comes back with isLink true
    // and exists false, the other fields at their defaults.
    facts.isLink = info.isSymLink();
    facts.exists = info.exists();
    if (!facts.exists)
        return facts;
    facts.isDir = info.isDir();
    facts.isFile = info.isFile();
    facts.isHidden = info.isHidden();
    facts.readable = info.isReadable();
    facts.writable = info.isWritable();
    facts.size = facts.isFile ? info.size() : 0;
    facts.modified = info.lastModified();
    return facts;
}

} // namespace

FileLook::Facts FileLook::factsHere(const QString &path)
{
    const QFileInfo info(path);
    Facts facts = factsOf(info);
    if (facts.isLink)
        facts.linkTarget = info.symLinkTarget();
    if (facts.exists)
        facts.canonical = info.canonicalFilePath();
    return facts;
}

std::optional<FileLook::Facts> FileLook::facts(const QString &path, std::chrono::milliseconds bound)
{
    // The path is captured by value because the work may still be running after the bound has
    // passed and the caller has gone on.
    return within<Facts>(path, [path] { return factsHere(path); }, bound);
}

std::shared_ptr<FileLook::Listing> FileLook::list(QObject *receiver, const QString &folder,
                                                   std::function<void(const QList<Facts> &)> batch,
                                                   std::function<void(bool listed)> ended)
{
    // As in OffThread::then: a child of the receiver takes the posts, and goes with it.
    struct Shared {
        std::mutex lock;
        QObject *post = nullptr;
    };
    auto listing = std::make_shared<Listing>();
    auto shared = std::make_shared<Shared>();
    auto *post = new QObject(receiver);
    shared->post = post;
    // Taking the lock here makes the post's destruction wait for a hand-over in progress; later
    // ones find null and give up.
    QObject::connect(post, &QObject::destroyed, [shared] {
        const std::lock_guard<std::mutex> held(shared->lock);
        shared->post = nullptr;
    });
    auto hand = [shared, listing](std::function<void()> call, bool last) {
        const std::lock_guard<std::mutex> held(shared->lock);
        if (!shared->post)
            return false;
        QObject *post = shared->post;
        QMetaObject::invokeMethod(
            post,
            [post, listing, call = std::move(call), last] {
                // Tested again on the receiver's thread, so a batch already queued when stop() is
                // called is dropped. The post is still deleted after the last call.
                if (!listing->stopped())
                    call();
                if (last)
                    post->deleteLater();
            },
            Qt::QueuedConnection);
        return true;
    };
    std::thread([folder, listing, hand, batch = std::move(batch), ended = std::move(ended)] {
        beforeLook(folder);
        const QFileInfo info(folder);
        const bool listable = info.isDir() && info.isReadable();
        QList<Facts> held;
        if (listable) {
            QDirIterator entries(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
            while (entries.hasNext() && !listing->stopped()) {
                entries.next();
                held.append(factsOf(entries.fileInfo()));
                // With 5000 entries the loop hands over 2048 twice, and the 904 left go out after
                // it.
                if (held.size() >= kBatch) {
                    if (!hand([batch, held] { batch(held); }, false))
                        return;
                    held.clear();
                }
            }
        }
        if (!held.isEmpty() && !hand([batch, held] { batch(held); }, false))
            return;
        // Posted even after stop(), since this last call is what frees the post; ended itself is
        // then skipped.
        hand([ended, listable] { ended(listable); }, true);
    }).detach();
    return listing;
}

void FileLook::setStandIn(std::function<void(const QString &)> standIn)
{
    const std::lock_guard<std::mutex> held(standInLock());
    standInHeld() = std::move(standIn);
}

void FileLook::beforeLook(const QString &path)
{
    callStandIn(standInHeld(), path);
}

void FileLook::setReadStandIn(std::function<void(const QString &)> standIn)
{
    const std::lock_guard<std::mutex> held(standInLock());
    readStandInHeld() = std::move(standIn);
}

void FileLook::beforeRead(const QString &path)
{
    callStandIn(readStandInHeld(), path);
}
