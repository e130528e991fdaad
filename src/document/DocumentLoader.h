#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include <QDateTime>
#include <QObject>
#include <QString>

#include "document/DocumentData.h"

// Reads and parses a document file on a thread of its own, so that a file on a network mount whose
// server stopped holds that thread, never the window: the worker opens the file (FileLook's read seam
// sees the path first), reads it in pieces and parses it, and hands the window its progress and then
// the document. Nobody joins the worker: a stopped load lets it go, and it ends when the file system
// answers, handing nothing on.
class DocumentLoader {
public:
    struct Loaded {
        bool ok = false;
        QString error; // the reason a file could not be read
        DocumentData data;
    };
    class Loading {
    public:
        void stop() { m_stopped = true; }
        bool stopped() const { return m_stopped; }

    private:
        std::atomic<bool> m_stopped{false};
    };

    // progress gets the share done, 0 to 100 (reading the first half, parsing the second), and done
    // the end, both on receiver's thread and only while the receiver is there and the load not stopped.
    static std::shared_ptr<Loading> start(QObject *receiver, const QString &path, const QDateTime &openingTime,
                                          std::function<void(double percent)> progress,
                                          std::function<void(Loaded loaded)> done);
};
