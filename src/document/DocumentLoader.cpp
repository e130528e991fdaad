/*
 * Loads a document on a detached thread and hands the outcome back through queued calls on the
 * receiver's thread. The worker reads the file in pieces, moves the bytes into a DocumentReader
 * and parses them in batches, looking at the stop flag between pieces and batches. Worker and
 * receiver share the Loading flag and a locked pointer to a small QObject, which takes the posts.
 */
#include "document/DocumentLoader.h"

#include <mutex>
#include <thread>

#include <QMetaObject>

#include "base/FileLook.h"
#include "document/DocumentFileReader.h"
#include "document/DocumentReader.h"

namespace {
// Lines parsed between two looks at whether the load was stopped.
constexpr qsizetype kLinesAtOnce = 20000;
} // namespace

std::shared_ptr<DocumentLoader::Loading> DocumentLoader::start(QObject *receiver, const QString &path,
                                                               const QDateTime &openingTime,
                                                               std::function<void(double)> progress,
                                                               std::function<void(Loaded)> done)
{
    // As in OffThread::then: a child of the receiver takes the posts, and goes with it.
    struct Shared {
        std::mutex lock;
        QObject *post = nullptr;
    };
    auto loading = std::make_shared<Loading>();
    auto shared = std::make_shared<Shared>();
    auto *post = new QObject(receiver);
    shared->post = post;
    QObject::connect(post, &QObject::destroyed, [shared] {
        const std::lock_guard<std::mutex> held(shared->lock);
        shared->post = nullptr;
    });
    // The lock is held from the check to the post, so the object cannot finish being destroyed in
    // between: its destroyed handler waits for the same lock.
    auto hand = [shared, loading](std::function<void()> call, bool last) {
        const std::lock_guard<std::mutex> held(shared->lock);
        if (!shared->post)
            return;
        QObject *post = shared->post;
        QMetaObject::invokeMethod(
            post,
            [post, loading, call = std::move(call), last] {
                // Looked at again on delivery, so a stop also silences calls already queued.
                if (!loading->stopped())
                    call();
                if (last)
                    post->deleteLater();
            },
            Qt::QueuedConnection);
    };
    std::thread([path, openingTime, loading, hand, progress = std::move(progress), done = std::move(done)] {
        auto loaded = std::make_shared<Loaded>();
        const auto end = [&] { hand([done, loaded] { done(std::move(*loaded)); }, true); };
        // Only what changed is posted: a hundred updates for a file of any size.
        int shown = -1;
        const auto show = [&](double percent) {
            if (int(percent) != std::exchange(shown, int(percent)))
                hand([progress, percent] { progress(percent); }, false);
        };
        FileLook::beforeRead(path);
        DocumentFileReader file(path);
        if (!file.open()) {
            loaded->error = file.errorString();
            return end();
        }
        while (!file.readSome()) {
            // A stopped load still goes through end(): done is skipped, but the posting object is
            // deleted.
            if (loading->stopped())
                return end();
            show(file.progress() / 2);
        }
        // readSome() also returns true on failure, with the bytes cleared; without this check a
        // failed read would parse as an empty document.
        if (file.failed()) {
            loaded->error = file.errorString();
            return end();
        }
        DocumentReader reader(file.takeBytes(), openingTime);
        while (!reader.readLines(kLinesAtOnce)) {
            if (loading->stopped())
                return end();
            show(50 + reader.progress() / 2);
        }
        loaded->data = reader.takeData();
        loaded->ok = true;
        end();
    }).detach();
    return loading;
}
