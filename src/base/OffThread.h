#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include <QList>
#include <QMetaObject>
#include <QObject>

// A look at the file system that the window never waits on for longer than a bound: a folder on a
// network mount whose server stopped holds a thread of its own, not the window. The thread is let go
// (nobody joins it); it ends when the file system answers, or with the program.
class OffThread {
public:
    // work's answer, or none when it did not come within bound.
    template <class T>
    static std::optional<T> within(std::chrono::milliseconds bound, std::function<T()> work)
    {
        struct Shared {
            std::mutex lock;
            std::condition_variable done;
            std::optional<T> answer;
        };
        auto shared = std::make_shared<Shared>();
        std::thread([shared, work = std::move(work)] {
            T answer = work();
            const std::lock_guard<std::mutex> held(shared->lock);
            shared->answer = std::move(answer);
            shared->done.notify_all();
        }).detach();
        std::unique_lock<std::mutex> held(shared->lock);
        shared->done.wait_for(held, bound, [&] { return shared->answer.has_value(); });
        return shared->answer;
    }

    // work's answer for each item, asked one after another on one thread, and none for those not
    // answered when bound passed.
    template <class T, class R>
    static QList<std::optional<R>> eachWithin(std::chrono::milliseconds bound, const QList<T> &items,
                                              std::function<R(const T &)> work)
    {
        struct Shared {
            std::mutex lock;
            std::condition_variable done;
            QList<std::optional<R>> answers;
            qsizetype answered = 0;
        };
        auto shared = std::make_shared<Shared>();
        shared->answers.resize(items.size());
        std::thread([shared, items, work = std::move(work)] {
            for (qsizetype i = 0; i < items.size(); ++i) {
                R answer = work(items.at(i));
                const std::lock_guard<std::mutex> held(shared->lock);
                shared->answers[i] = std::move(answer);
                ++shared->answered;
                shared->done.notify_all();
            }
        }).detach();
        std::unique_lock<std::mutex> held(shared->lock);
        shared->done.wait_for(held, bound, [&] { return shared->answered == items.size(); });
        return shared->answers;
    }

    // Runs work on a thread of its own and hands its answer to done on receiver's thread, unless the
    // receiver went first.
    template <class T>
    static void then(QObject *receiver, std::function<T()> work, std::function<void(T)> done)
    {
        // A child of the receiver, in its thread: it goes with the receiver, and the answer is posted to it
        // only while it is there (a posted call of an object that goes is dropped with it).
        struct Shared {
            std::mutex lock;
            QObject *post = nullptr;
        };
        auto shared = std::make_shared<Shared>();
        auto *post = new QObject(receiver);
        shared->post = post;
        QObject::connect(post, &QObject::destroyed, [shared] {
            const std::lock_guard<std::mutex> held(shared->lock);
            shared->post = nullptr;
        });
        std::thread([shared, work = std::move(work), done = std::move(done)]() mutable {
            T answer = work();
            const std::lock_guard<std::mutex> held(shared->lock);
            if (!shared->post)
                return;
            QObject *post = shared->post;
            QMetaObject::invokeMethod(
                post,
                [post, answer = std::move(answer), done = std::move(done)]() mutable {
                    done(std::move(answer));
                    post->deleteLater();
                },
                Qt::QueuedConnection);
        }).detach();
    }
};
