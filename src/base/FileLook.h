#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include "base/OffThread.h"

// The one place the windows look at the file system. A folder on a network mount whose server stopped
// answering holds a thread of its own, never the window's: every look runs off the window's thread,
// and the window either waits at most kBound for it or is handed its answer later. A folder is listed
// in batches, however many entries it holds. Tests stand in for a file system that does not answer
// through setStandIn, which every look passes through.
class FileLook {
public:
    // The longest the window waits for a look it needs before it can go on.
    static constexpr std::chrono::milliseconds kBound{400};
    // Entries a listing hands over at once.
    static constexpr int kBatch = 2048;

    // What a look at one path found; a link is followed, and isLink says it was one.
    struct Facts {
        QString path;
        QString name;
        bool exists = false;
        bool isDir = false;
        bool isFile = false; // a regular file
        bool isLink = false;
        // A look at one path (not a listing) also gives where a link leads, and the path with every
        // link and "." or ".." resolved (empty where nothing is).
        QString linkTarget;
        QString canonical;
        bool isHidden = false;
        bool readable = false;
        bool writable = false;
        qint64 size = 0;
        QDateTime modified;
    };

    // Facts of the file system at path, read on the calling thread: only for code already off the
    // window's thread (a look's own work).
    static Facts factsHere(const QString &path);

    // Facts at path, or none when the file system did not answer within bound.
    static std::optional<Facts> facts(const QString &path, std::chrono::milliseconds bound = kBound);

    // work's answer, run off the window's thread after the stand-in has seen path; none past bound.
    template <class T>
    static std::optional<T> within(const QString &path, std::function<T()> work,
                                   std::chrono::milliseconds bound = kBound)
    {
        return OffThread::within<T>(bound, [path, work = std::move(work)] {
            beforeLook(path);
            return work();
        });
    }

    // Runs work off the window's thread and hands its answer to done on receiver's thread, unless the
    // receiver went first. Nothing bounds it: done comes when the file system answers.
    template <class T>
    static void then(QObject *receiver, const QString &path, std::function<T()> work,
                     std::function<void(T)> done)
    {
        OffThread::then<T>(
            receiver,
            [path, work = std::move(work)] {
                beforeLook(path);
                return work();
            },
            std::move(done));
    }

    // An answer asked for off the window's thread, to be taken as soon as it is in, whether or not the
    // asker's event loop has run since.
    template <class T>
    class Answer {
    public:
        std::optional<T> take()
        {
            const std::lock_guard<std::mutex> held(m_lock);
            return std::exchange(m_answer, std::nullopt);
        }
        void put(T answer)
        {
            const std::lock_guard<std::mutex> held(m_lock);
            m_answer = std::move(answer);
        }

    private:
        std::mutex m_lock;
        std::optional<T> m_answer;
    };
    // Runs work off the window's thread and keeps its answer; then woken is called on receiver's
    // thread, unless the receiver went first. Nothing bounds it.
    template <class T>
    static std::shared_ptr<Answer<T>> ask(QObject *receiver, const QString &path, std::function<T()> work,
                                          std::function<void()> woken)
    {
        auto answer = std::make_shared<Answer<T>>();
        then<bool>(
            receiver, path,
            [answer, work = std::move(work)] {
                answer->put(work());
                return true;
            },
            [woken = std::move(woken)](bool) {
                if (woken)
                    woken();
            });
        return answer;
    }

    // A folder's entries (hidden ones, links and special files included; "." and ".." not), handed to
    // batch on receiver's thread kBatch at a time in the order the file system gives them, then
    // ended(true) once all are given, or ended(false) when the folder could not be listed. Nothing is
    // handed on after stop() or once the receiver is gone.
    class Listing {
    public:
        void stop() { m_stopped = true; }
        bool stopped() const { return m_stopped; }

    private:
        std::atomic<bool> m_stopped{false};
    };
    static std::shared_ptr<Listing> list(QObject *receiver, const QString &folder,
                                         std::function<void(const QList<Facts> &)> batch,
                                         std::function<void(bool listed)> ended);

    // Tests stand in for a file system that does not answer: called on the looking thread before each
    // look at path. An empty function ends the stand-in.
    static void setStandIn(std::function<void(const QString &path)> standIn);
    // Called by each look, on its own thread, before it looks at path.
    static void beforeLook(const QString &path);

    // Tests stand in for a file whose reads or writes never return: called on the worker thread before
    // it opens, reads or writes path (a document, a dredged file, a print to a file, a log). An empty
    // function ends the stand-in.
    static void setReadStandIn(std::function<void(const QString &path)> standIn);
    // Called by each worker, on its own thread, before it opens, reads or writes path.
    static void beforeRead(const QString &path);
};
