#pragma once

#include "app/ProgramBeacon.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

#include <sys/types.h>

class QFileSystemWatcher;
class QLocalServer;
class QLocalSocket;
class QTimer;

// One running program per user, so that only one process ever writes the preferences file.
//
// The program holds a lock for its whole life (the kernel frees it when the process ends, however it
// ends) and listens on a local socket beside it, in a folder that only its user can reach; it holds a
// ProgramBeacon for the folder too, which outlives the folder's removal. A later launch that finds the
// lock held hands its documents to that program and ends. A lock file is made under a name of its own
// and linked into place once it is held, so no launch finds one free that a program is taking; nor does
// a launch take a lock while a program of its user holds the beacon. It waits as long as the program
// is busy (or stopped, or still starting); it never runs beside a program that holds the lock or the
// beacon, and where the folder, the lock or the socket's place cannot be trusted it says so instead of
// running.
// The program listens again when its server stops (a connection it could not accept) or its socket
// goes, makes its folder (with the folders above it) and lock again when they go, and holds only so
// many connections at once.
//
// The exchange: the launch sends its message, the program answers kAccepted, the launch kConfirmed,
// the program kDone. The program opens the documents once it has read kConfirmed; the launch has
// handed them over only when it has read kDone, and tries again otherwise.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    // A launch tries again this often while the running program does not listen yet.
    static constexpr int kRetryInterval = 100;
    // After this long a waiting launch says so (stillWaiting), so the user can cancel it.
    static constexpr int kNoticeAfter = 1500;
    // A launch that could not hand over in this time gives up: it says so and ends.
    static constexpr int kGiveUpAfter = 10 * 60 * 1000;
    // A running program that drops the message this many times will not take it.
    static constexpr int kRefusalsToGiveUp = 3;
    // The running program drops a connection that stays this long without its message, and again
    // without its confirmation once the message was accepted.
    static constexpr int kConnectionLife = 5000;
    // Something else where the socket should be, or no socket that answers, while a program holds the
    // lock, for this long: the running program cannot be reached (said before the launch would say it
    // waits for a busy one). A program listens within moments of taking the lock.
    static constexpr int kBlockedFor = 1000;
    // The running program talks with at most this many launches at once; the others wait their turn
    // in the queue of the socket.
    static constexpr int kMaxConversations = 32;
    // A program whose server could not listen again tries again this often.
    static constexpr int kListenAgainAfter = 250;
    // The mark (WorkMark) of the thread while it makes the server's socket and listens there, the server
    // before it gone with its socket: the window's, as Qt makes and removes a local server's socket only
    // on the server's own thread.
    static constexpr const char *kListeningMark = "the single-instance server made to listen";
    // A removal of its folders goes on for a moment (rm -r of the settings folder): they are made again
    // once the watched folders have been still this long, or the removal would fail on them.
    static constexpr int kStillBeforeMakingAgain = 100;
    // A launch that finds no lock waits at least this long for a running program whose folder was
    // removed to make it again and take its lock, and on for as long as a program of this user holds
    // the folder's beacon, before it takes the lock itself.
    static constexpr int kTakeOverAfter = 1000;

    // folder: the private folder of the lock and the socket; empty, this program runs alone. base: a
    // folder above it (the configuration folder); the running program notices when a folder from base
    // down to folder is removed or moved away. The folders above folder are made again as they are
    // missing.
    explicit SingleInstance(const QString &folder, const QString &base = QString(), QObject *parent = nullptr);
    ~SingleInstance() override;

    // Where the user's private folder belongs, beside the preferences it guards (start() makes it, or
    // finds it unusable). Empty when there is no folder of preferences to guard.
    static QString userFolder();
    // The configuration folder that userFolder() lies in.
    static QString userBase();

    enum class Outcome {
        First,         // this launch holds the lock: it is the running program, listening for later ones
        Pending,       // a program runs; finished() tells how the hand-over ended
        HandedOver,    // the running program took the documents
        Cancelled,     // the user cancelled the waiting launch
        Undeliverable, // a program runs, but it could not take the documents
        Unusable,      // the folder, the lock or the socket's place is not this user's own: see problemPath()
        Unanswered,    // a program holds the lock but nothing answers at its socket: it no longer listens
    };
    Q_ENUM(Outcome)

    // Hands files (absolute paths; none asks for a new window) to the running program, or makes this
    // launch the running program when there is none. First, Pending or Unusable; after Pending,
    // finished() follows with any other outcome, or with First when the running program ended
    // meanwhile (or, where there was no lock yet, none came to take it within kTakeOverAfter and no
    // program holds the folder's beacon).
    Outcome start(const QStringList &files);
    // Ends a pending launch with Cancelled; unless it had already confirmed, the running program opens
    // nothing of it.
    void cancel();
    // The program has begun to quit (false), or goes on after all (true). Meanwhile a launch that
    // talks with it is dropped before its documents are taken, and later ones wait in the socket's
    // queue: they try again, and once this process has ended one of them runs in its place.
    void setServing(bool serving);
    // The end of the program: a function for another thread that removes this program's socket, then
    // gives up its lock, so that a launch meanwhile runs only once what the end keeps is kept; empty
    // where this program holds no lock. The mark that a program runs goes when this is called (a
    // launch takes no lock while it is there). From here on nothing of this object's touches the
    // socket or the lock: its server goes without Qt's removal of its socket, which on a settings
    // folder whose server stopped would hold the end. Once the function has run, connections that
    // wait unanswered are dropped, so the launches behind them run in this program's place.
    std::function<void()> letGo();
    // Tests wait less than the user does.
    void setGiveUpAfter(int milliseconds) { m_giveUpAfter = milliseconds; }

    bool isListening() const;
    bool holdsLock() const { return m_holdsLock; }
    QString socketPath() const;
    // After Unusable: the folder or file in the way, for the user to remove.
    QString problemPath() const { return m_problem; }

signals:
    // A later launch's documents; empty when it gave none. Emitted from the socket's signal before
    // the launch is told they were taken: a receiver queues them and returns.
    void documentsReceived(const QStringList &files);
    // A pending launch has waited kNoticeAfter.
    void stillWaiting();
    void finished(SingleInstance::Outcome outcome);

private:
    // How far a launch's exchange on its current connection has come.
    enum class Stage { Connecting, Sending, Sent, Confirmed };
    // Which socket file stands at the socket's place: one made again, even at the same inode, has
    // another change time.
    struct SocketFile {
        dev_t device = 0;
        ino_t inode = 0;
        qint64 changed = 0;
        bool operator==(const SocketFile &) const = default;
    };
    SocketFile socketFile() const;

    // How a try for the lock went: taken; held by another program; no lock file (where it was not to
    // be made); or something not this user's own in its place.
    enum class LockTry { Taken, Held, Missing, Unusable };
    QString lockPath() const;
    // make: a missing lock file is made, held before it is seen. take: false, a lock file found is not
    // taken but counted Held (this user's program holds the beacon). Taken, the beacon is held too.
    LockTry tryLock(bool make, bool take = true);
    // The lock file at name, made or opened into lock (-1 where there is none): Taken where it was made
    // (or found, when take) and is held. Touches nothing of this object, so a worker may call it.
    static LockTry openLock(const QByteArray &name, bool make, bool take, int &lock);
    void holdBeacon();
    void listen();
    // The server stopped, or its socket or folder went: the old server goes (its socket with it, by Qt)
    // and a new one listens. newFolder: the lock was made again, in a folder made again.
    void listenAnew(bool newFolder);
    void attempt();
    void answered(QLocalSocket *socket);
    void lost(QLocalSocket *socket, bool refused);
    void finish(Outcome outcome);
    void serveNextConnections();
    // Looks on a worker whether the lock and the socket are still in place, and listens again where
    // they are not; the lock, with its folders, is made again there when make.
    void keepListening(bool make = true);
    // keepListening() once timer (made the first time) runs out; a pending one starts over.
    void keepListeningAfter(QTimer *&timer, int ms);
    // What a worker found in the run folder, acted on here.
    struct Look;
    void looked(std::unique_ptr<Look> look);
    // The lock file this launch has open is still the one at the lock's path.
    bool lockIsInPlace() const;

    QString m_folder;
    QString m_base;
    QString m_within; // the folders below it are made again when they go
    QString m_problem;
    int m_lock = -1;
    bool m_holdsLock = false;
    dev_t m_lockDevice = 0; // the lock file held, to tell it from one put in its place
    ino_t m_lockInode = 0;
    Look *m_look = nullptr; // the look under way, one at a time: its worker's until it comes back
    bool m_lookAgain = false; // something changed while it ran
    bool m_makeWhenLookingAgain = false;
    ProgramBeacon m_beacon;
    QTimer *m_beaconAgain = nullptr;
    mutable int m_folderHandle = -1; // reaches the socket when its full path is too long for Qt's local socket
    QLocalServer *m_server = nullptr;
    dev_t m_socketDevice = 0; // the socket file the server made, to tell it from one put in its place
    ino_t m_socketInode = 0;
    QFileSystemWatcher *m_watcher = nullptr;
    QTimer *m_listenAgain = nullptr;
    QTimer *m_makeAgain = nullptr;
    int m_conversations = 0;
    bool m_serving = true;
    bool m_letGo = false;   // the socket and the lock are the end's
    bool m_released = false; // the end has given them up
    // What the end's function tells once it has run; owner guarded as a look's.
    struct Ending {
        SingleInstance *owner = nullptr;
    };
    std::shared_ptr<Ending> m_ending;

    // A pending launch.
    bool m_pending = false;
    QByteArray m_message;
    QLocalSocket *m_socket = nullptr;
    Stage m_stage = Stage::Connecting;
    int m_refusals = 0;
    SocketFile m_reached;                 // the socket file of the current connection
    std::optional<SocketFile> m_dropped;  // the one of a connection dropped with the message, not yet judged
    QElapsedTimer m_lockAwaited; // since a launch that found no lock began to wait for one
    QElapsedTimer m_blocked; // since something else stands at the socket's place, or nothing answers
    int m_giveUpAfter = kGiveUpAfter;
    QTimer *m_retry = nullptr;
    QTimer *m_notice = nullptr;
    QTimer *m_giveUp = nullptr;
};
