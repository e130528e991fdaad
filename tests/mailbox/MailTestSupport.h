#pragma once
// Shared pieces of the mailbox tests: a handler that records every event in order, a driver that
// reconnects as the window does, and scripted in-process POP3 and IMAP servers.

#include "base/AppFolders.h"
#include "base/LogWriter.h"
#include "mailbox/MAIL_Socket.h"
#include "mailbox/Utils.h"
#include "mailbox/cInterfaceHandler.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

// The moment the mailbox tests pin the clock to; the pointer log is named after its day.
inline QDateTime pinnedMoment()
{
    return QDateTime(QDate(2026, 3, 5), QTime(7, 8, 9));
}

inline QString pointerLogPath()
{
    return QDir(AppFolders::connectionLogs()).filePath(QStringLiteral("Pointer Log 2026-03-05.log"));
}

// Removes the pointer log once every line handed to the writer of the logs has landed.
inline void removePointerLog()
{
    LogWriter::waitWritten();
    QFile::remove(pointerLogPath());
}

// The pointer log's lines as written, each with its "3/5 07:08:09 " time; none when there is no log.
inline QStringList pointerLog()
{
    LogWriter::waitWritten();
    QFile f(pointerLogPath());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList out = QString::fromUtf8(f.readAll()).split(QString::fromLatin1(Utils::kLineEnd));
    out.removeLast();
    return out;
}

// The lines a server should have received, written as one text joined with '|'.
inline QList<QByteArray> lines(const QString &joined)
{
    QList<QByteArray> out;
    for (const QString &l : joined.split(QLatin1Char('|')))
        out << l.toUtf8();
    return out;
}

// The account the scripted servers expect, with a size limit the tests' messages stay under.
inline cServerSettings scriptedAccount(const QString &protocol)
{
    cServerSettings s;
    s.Server_Protocol = protocol;
    s.User_ID = QStringLiteral("bob");
    s.User_Password = QStringLiteral("secret");
    s.MaximumSize = 1000;
    return s;
}

inline QString stateText(const MailboxPointerState &s)
{
    return QStringLiteral("%1,%2,%3,%4").arg(s.pointer).arg(s.skipped).arg(s.downloaded).arg(s.deleted);
}

// Records the events of one or more sessions, in the order they come.
class RecordingHandler : public cInterfaceHandler
{
public:
    QStringList events;           // "status:-1:text", "progress:25", "message", "pointer:P,K,dl,D", "reconnect:...", "finish"
    QStringList logs;             // log texts, line end removed
    QList<QByteArray> messages;   // messages handed over
    QList<MailboxPointerState> reconnects;
    MailboxPointerState lastState;   // as the window keeps it for the next session
    MailboxPointerState lastPointer; // its numbers only, without the names of what was handled, digests or server habits
    int finishes = 0;
    std::function<bool(const QByteArray &)> isBounce = [](const QByteArray &) { return false; };
    std::function<void(const MailboxPointerState &)> onReconnect;
    std::function<void()> onFinish;
    bool logEndsWithLineEnd = true;

    QStringList statuses() const
    {
        QStringList out;
        for (const QString &e : events)
            if (e.startsWith(QLatin1String("status:")))
                out << e.mid(7);
        return out;
    }
    QStringList pointerReports() const
    {
        QStringList out;
        for (const QString &e : events)
            if (e.startsWith(QLatin1String("pointer:")) || e.startsWith(QLatin1String("reconnect:")) || e == QLatin1String("finish"))
                out << e;
        return out;
    }
    QStringList commandLogs() const
    {
        QStringList out;
        for (const QString &l : logs)
            if (l.startsWith(QLatin1String("> ")))
                out << l.mid(2);
        return out;
    }

protected:
    void Finish() override
    {
        ++finishes;
        events << QStringLiteral("finish");
        if (onFinish)
            onFinish();
    }
    void UpdateStatusMsg(const QString &text, qint64 level) override
    {
        events << QStringLiteral("status:%1:%2").arg(level).arg(text);
    }
    void LogConnection(const QString &text, qint64) override
    {
        const QLatin1String eol(Utils::kLineEnd);
        if (!text.endsWith(eol))
            logEndsWithLineEnd = false;
        logs << text.chopped(text.endsWith(eol) ? eol.size() : 0);
    }
    void SetProgressBar(qint64 value, qint64 maximum) override
    {
        events << QStringLiteral("progress:%1/%2").arg(value).arg(maximum);
    }
    bool NewMessage(const QByteArray &message) override
    {
        messages << message;
        events << QStringLiteral("message");
        return isBounce(message);
    }
    void Reconnect(const MailboxPointerState &state) override
    {
        reconnects << state;
        events << QStringLiteral("reconnect:") + stateText(state);
        if (onReconnect)
            onReconnect(state);
    }
    void PointerUpdate(const MailboxPointerState &state) override
    {
        lastState = state;
        lastPointer = state;
        lastPointer.handled.clear();
        lastPointer.handledCount = 0;
        lastPointer.handledScope.clear();
        lastPointer.handledSizes.clear();
        lastPointer.handledDigests.clear();
        lastPointer.handledInDoubt = false;
        lastPointer.noPipelineServer.clear();
        lastPointer.noPipelineSince = 0;
        for (PendingDeletion &p : lastPointer.pendingDeletions) {
            p.digest = 0;
            p.text = 0;
        }
        events << QStringLiteral("pointer:") + stateText(state);
    }
};

// Runs sessions as the window does: a new session for every Reconnect, until Finish.
class SessionDriver
{
public:
    SessionDriver(const cServerSettings &settings, QString host, quint16 port)
        : settings(settings), host(std::move(host)), port(port)
    {
        handler.onReconnect = [this](const MailboxPointerState &state) { start(state); };
    }
    ~SessionDriver() { qDeleteAll(sessions); }

    void start(const MailboxPointerState &state = MailboxPointerState())
    {
        auto *s = new MAIL_Socket(&handler, settings, 0, state);
        if (messageTimeoutMs > 0)
            s->setTimeouts(messageTimeoutMs, commandTimeoutMs);
        if (messageCeiling > 0)
            s->setMessageCeiling(messageCeiling);
        s->setReconnectWait(reconnectWaitMs);
        sessions << s;
        s->connectToServer(host, port);
    }
    bool done() const { return handler.finishes > 0; }

    RecordingHandler handler;
    cServerSettings settings;
    QString host;
    quint16 port;
    int messageTimeoutMs = 0;
    int commandTimeoutMs = 0;
    qint64 messageCeiling = 0;
    int reconnectWaitMs = 5; // the back-off's first wait, kept short where it is not what is tried
    QList<MAIL_Socket *> sessions;
};

// What a scripted server does with one command line.
struct Reply {
    QList<QByteArray> chunks; // sent one after another, 30 ms apart, so that they arrive in separate reads
    bool drop = false;        // close the connection after the chunks
    int intervalMs = 30;
    static Reply send(const QByteArray &bytes) { return Reply{{bytes}, false}; }
    static Reply split(QList<QByteArray> parts) { return Reply{std::move(parts), false}; }
    static Reply silence() { return Reply{{}, false}; }
    static Reply dropAfter(const QByteArray &bytes = QByteArray()) { return Reply{bytes.isEmpty() ? QList<QByteArray>() : QList<QByteArray>{bytes}, true}; }
};

// An in-process server on 127.0.0.1 that answers each command line through a script and records the
// lines it received, per connection.
class ScriptServer : public QObject
{
public:
    std::function<Reply()> greeting;
    std::function<Reply(int connection, const QByteArray &line)> respond;
    QList<QList<QByteArray>> wire; // received lines (without CR LF), per connection
    // The line being answered came in one read with readLines - 1 others (a client's pipeline, sent
    // before the server could read), at place readLine from 0.
    int readLines = 0;
    int readLine = 0;
    // A proxy in front that closes each connection once it has passed so many bytes from the server
    // (0: none), cutting the reply it is in.
    qint64 byteBudget = 0;

    ScriptServer()
    {
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *c = server.nextPendingConnection()) {
                const int index = int(wire.size());
                wire.append(QList<QByteArray>());
                buffers.append(QByteArray());
                clients.append(c);
                QObject::connect(c, &QTcpSocket::readyRead, this, [this, c, index] { onData(c, index); });
                if (greeting)
                    perform(c, greeting());
            }
        });
    }
    quint16 port() const { return server.serverPort(); }
    int connections() const { return int(wire.size()); }
    QList<QByteArray> allLines() const
    {
        QList<QByteArray> out;
        for (const auto &w : wire)
            out += w;
        return out;
    }

private:
    void onData(QTcpSocket *c, int index)
    {
        buffers[index] += c->readAll();
        readLines = int(buffers[index].count("\r\n"));
        readLine = 0;
        qsizetype eol;
        for (; (eol = buffers[index].indexOf("\r\n")) >= 0; ++readLine) {
            const QByteArray line = buffers[index].left(eol);
            buffers[index].remove(0, eol + 2);
            wire[index].append(line);
            if (respond)
                perform(c, respond(index, line));
        }
    }
    void perform(QTcpSocket *c, const Reply &reply)
    {
        QPointer<QTcpSocket> client(c);
        int delay = 0;
        // Out at once, as another process's write would be, rather than on the next pass.
        const auto send = [this](QTcpSocket *to, const QByteArray &chunk) {
            qint64 &sent = this->sent[to];
            if (byteBudget > 0 && sent >= byteBudget)
                return;
            const bool cut = byteBudget > 0 && sent + chunk.size() >= byteBudget;
            const QByteArray out = cut ? chunk.left(byteBudget - sent) : chunk;
            sent += out.size();
            to->write(out);
            to->flush();
            if (cut)
                to->disconnectFromHost();
        };
        for (const QByteArray &chunk : reply.chunks) {
            if (delay == 0)
                send(c, chunk);
            else
                QTimer::singleShot(delay, this, [client, chunk, send] { if (client) send(client, chunk); });
            delay += reply.intervalMs;
        }
        if (reply.drop)
            QTimer::singleShot(delay + 10, this, [client] { if (client) client->disconnectFromHost(); });
    }

    QTcpServer server;
    QList<QByteArray> buffers;
    QList<QTcpSocket *> clients;
    QHash<QTcpSocket *, qint64> sent;
};

// A POP3 mailbox behind a ScriptServer. intercept may answer a line in its place.
class FakePop3
{
public:
    QList<QByteArray> messages; // as stored; numbered from 1
    QList<bool> marked;
    QList<QByteArray> uids;     // each message's identity, given as it is first seen
    bool uidl = true;           // false: a server without UIDL
    bool top = true;            // false: a server without TOP
    int topRefusals = 0;        // the next TOP commands refused, where there is TOP
    bool topExtraLine = false;  // TOP's header holds a line that RETR's lacks
    bool marksServed = false;   // a message served by RETR gains a Status line at the QUIT after it
    bool listAll = true;        // false: LIST without a number is refused
    bool pipelining = false;    // CAPA offers PIPELINING (without it CAPA is refused)
    QList<qsizetype> leftOut;   // numbers (from 1) the UIDL listing leaves out
    QByteArray greetingLine = "+OK ready <1896.697170952@dbc.mtview.ca.us>\r\n";
    std::function<std::optional<Reply>(int connection, const QByteArray &line)> intercept;

    explicit FakePop3(ScriptServer &server)
    {
        server.greeting = [this] {
            marked = QList<bool>(messages.size(), false);
            served.clear();
            nameMessages();
            return Reply::send(greetingLine);
        };
        server.respond = [this](int connection, const QByteArray &line) { return answer(connection, line); };
    }

    static QByteArray stuffed(const QByteArray &message)
    {
        QByteArray out;
        for (const QByteArray &l : message.split('\n')) {
            if (l.startsWith('.'))
                out += '.';
            out += l + '\n';
        }
        out.chop(1);
        return out;
    }

    // Another program removes message n (from 1) between two sessions.
    void takeAway(qsizetype n)
    {
        nameMessages();
        messages.removeAt(n - 1);
        uids.removeAt(n - 1);
    }

    // The server rebuilds its list: every message gets a new identity.
    void rename()
    {
        uids.clear();
        prefix = "new-";
        nameMessages();
    }

    // What the server itself answers to a line, for an intercept that moves answers around.
    Reply plainAnswer(int connection, const QByteArray &line) { return answer(connection, line, false); }

private:
    void nameMessages()
    {
        while (uids.size() < messages.size())
            uids << prefix + QByteArray::number(++lastUid);
    }

    // A message as the server gives it: a Status line after its first once it was served, whatever
    // becomes of the list it is stored in.
    QByteArray shown(qsizetype n) const
    {
        QByteArray m = messages[n - 1];
        if (markedContents.contains(m))
            m.insert(m.indexOf("\r\n") + 2, "Status: RO\r\n");
        return m;
    }

    QByteArray prefix = "uid-";
    QSet<QByteArray> markedContents;
    QList<QByteArray> served; // by RETR, in the connection under way

    Reply answer(int connection, const QByteArray &line, bool intercepted = true)
    {
        if (intercepted && intercept)
            if (auto r = intercept(connection, line))
                return *r;
        const QByteArray cmd = line.split(' ').value(0).toUpper();
        const qsizetype n = line.split(' ').value(1).toLongLong();
        nameMessages(); // also where a test greets in the server's place
        if (cmd == "USER" || cmd == "PASS" || cmd == "APOP")
            return Reply::send("+OK\r\n");
        if (cmd == "STAT") { // a message marked for deletion is not counted
            qint64 count = 0;
            qint64 octets = 0;
            for (qsizetype i = 0; i < messages.size(); ++i)
                if (!marked.value(i)) {
                    ++count;
                    octets += shown(i + 1).size();
                }
            return Reply::send("+OK " + QByteArray::number(count) + ' ' + QByteArray::number(octets) + "\r\n");
        }
        if (cmd == "LIST" && n >= 1 && n <= messages.size())
            return Reply::send("+OK " + QByteArray::number(n) + ' ' + QByteArray::number(shown(n).size()) + "\r\n");
        if (cmd == "LIST" && !line.contains(' ') && listAll) {
            QByteArray listing = "+OK " + QByteArray::number(messages.size()) + " messages\r\n";
            for (qsizetype i = 0; i < messages.size(); ++i)
                if (!marked.value(i))
                    listing += QByteArray::number(i + 1) + ' ' + QByteArray::number(shown(i + 1).size()) + "\r\n";
            return Reply::send(listing + ".\r\n");
        }
        if (cmd == "RETR" && n >= 1 && n <= messages.size()) {
            served << messages[n - 1];
            const QByteArray message = shown(n);
            QByteArray body = stuffed(message);
            if (!body.isEmpty() && !body.endsWith("\r\n"))
                body += "\r\n";
            return Reply::send("+OK " + QByteArray::number(message.size()) + " octets\r\n" + body + ".\r\n");
        }
        if (cmd == "TOP" && top && topRefusals > 0) {
            --topRefusals;
            return Reply::send("-ERR Try again later\r\n");
        }
        if (cmd == "TOP" && top && n >= 1 && n <= messages.size()) {
            // The header and its empty line, as the message has them; the whole of one without.
            QByteArray head = shown(n);
            const qsizetype blank = head.indexOf("\r\n\r\n");
            head.truncate(blank < 0 ? head.size() : blank + 4);
            if (topExtraLine)
                head.insert(head.indexOf("\r\n") + 2, "X-Top-Note: header only\r\n");
            head = stuffed(head);
            if (!head.isEmpty() && !head.endsWith("\r\n"))
                head += "\r\n";
            return Reply::send("+OK\r\n" + head + ".\r\n");
        }
        if (cmd == "UIDL" && uidl && line.contains(' ')) {
            if (n < 1 || n > messages.size() || marked.value(n - 1))
                return Reply::send("-ERR No such message\r\n");
            return Reply::send("+OK " + QByteArray::number(n) + ' ' + uids[n - 1] + "\r\n");
        }
        if (cmd == "UIDL" && uidl) {
            QByteArray listing = "+OK\r\n";
            for (qsizetype i = 0; i < messages.size(); ++i)
                if (!marked.value(i) && !leftOut.contains(i + 1))
                    listing += QByteArray::number(i + 1) + ' ' + uids[i] + "\r\n";
            return Reply::send(listing + ".\r\n");
        }
        if (cmd == "CAPA" && pipelining)
            return Reply::send("+OK Capability list follows\r\nTOP\r\nUSER\r\nPIPELINING\r\n.\r\n");
        if (cmd == "DELE" && n >= 1 && n <= messages.size()) {
            marked[n - 1] = true;
            return Reply::send("+OK Marked to be deleted.\r\n");
        }
        if (cmd == "QUIT") {
            for (qsizetype i = messages.size() - 1; i >= 0; --i) {
                if (marked.value(i)) {
                    messages.removeAt(i);
                    uids.removeAt(i);
                }
            }
            if (marksServed)
                for (const QByteArray &m : std::as_const(served))
                    markedContents.insert(m);
            served.clear();
            marked = QList<bool>(messages.size(), false);
            return Reply::dropAfter("+OK Logging out.\r\n");
        }
        return Reply::send("-ERR Unknown command\r\n");
    }

    qint64 lastUid = 0;
};

// An IMAP mailbox behind a ScriptServer. intercept may answer a line in its place.
class FakeImap
{
public:
    QList<QByteArray> messages;
    QList<bool> flagged;
    QList<qint64> uids;      // each message's UID, given as it is first seen
    bool uidCommands = true; // false: UID commands and the UID item are refused
    QByteArray uidValidity = "1700000001"; // empty: SELECT gives none
    std::function<std::optional<Reply>(int connection, const QByteArray &tag, const QByteArray &line)> intercept;
    // Untagged replies sent ahead of the answer to a line (another client's doings, told then).
    std::function<QByteArray(int connection, const QByteArray &line)> tellFirst;

    explicit FakeImap(ScriptServer &server)
    {
        server.greeting = [this] {
            flagged.resize(messages.size()); // flags stay on the server across connections
            nameMessages();
            return Reply::send("* OK [CAPABILITY IMAP4rev1] ready\r\n");
        };
        server.respond = [this](int connection, const QByteArray &line) { return answer(connection, line); };
    }

    static QByteArray fetchReply(qsizetype n, const QByteArray &body, const QByteArray &item = "RFC822")
    {
        return "* " + QByteArray::number(n) + " FETCH (" + item + " {" + QByteArray::number(body.size()) + "}\r\n" + body + ")\r\n";
    }

    // Another client removes message n (from 1), as a move to another folder does.
    void takeAway(qsizetype n)
    {
        nameMessages();
        messages.removeAt(n - 1);
        flagged.removeAt(n - 1);
        uids.removeAt(n - 1);
    }

    // A new UIDVALIDITY: every message gets a new UID, counted from 1 again.
    void rename()
    {
        uidValidity = QByteArray::number(uidValidity.toLongLong() + 1);
        uids.clear();
        lastUid = 0;
        nameMessages();
    }

    // Another client's EXPUNGE: the flagged messages go.
    void expungeFlagged()
    {
        for (qsizetype i = messages.size() - 1; i >= 0; --i)
            if (flagged.value(i))
                takeAway(i + 1);
    }

private:
    void nameMessages()
    {
        flagged.resize(messages.size());
        while (uids.size() < messages.size())
            uids << ++lastUid;
    }

    Reply answer(int connection, const QByteArray &line)
    {
        const QByteArray told = tellFirst ? tellFirst(connection, line) : QByteArray();
        Reply r = answerLine(connection, line);
        if (!told.isEmpty())
            r.chunks.prepend(told);
        return r;
    }

    Reply answerLine(int connection, const QByteArray &line)
    {
        nameMessages(); // also where a test greets in the server's place
        const QList<QByteArray> w = line.split(' ');
        const QByteArray tag = w.value(0);
        if (intercept)
            if (auto r = intercept(connection, tag, line))
                return *r;
        const QByteArray cmd = w.value(1).toUpper();
        const qsizetype n = w.value(2).toLongLong();
        if (cmd == "LOGIN")
            return Reply::send(tag + " OK Logged in\r\n");
        if (cmd == "SELECT")
            return Reply::send("* " + QByteArray::number(messages.size()) + " EXISTS\r\n* 0 RECENT\r\n"
                               + (uidValidity.isEmpty() ? QByteArray() : "* OK [UIDVALIDITY " + uidValidity + "] UIDs valid\r\n")
                               + "* OK [UIDNEXT 99] Predicted next UID\r\n" + tag
                               + " OK [READ-WRITE] Select completed (0.001 + 0.000 secs).\r\n");
        if (cmd == "FETCH" && w.value(3) == "(UID)") { // "n:*" or one message
            if (!uidCommands)
                return Reply::send(tag + " BAD Error in IMAP command FETCH: Unknown item\r\n");
            const bool range = w.value(2).endsWith(":*");
            const qsizetype last = range ? messages.size() : qMin<qsizetype>(w.value(2).toLongLong(), messages.size());
            QByteArray listing;
            for (qsizetype i = qMax<qsizetype>(range ? w.value(2).chopped(2).toLongLong() : last, 1); i <= last; ++i)
                listing += "* " + QByteArray::number(i) + " FETCH (UID " + QByteArray::number(uids[i - 1]) + ")\r\n";
            return Reply::send(listing + tag + " OK Fetch completed.\r\n");
        }
        if (cmd == "UID" && uidCommands && w.value(2).toUpper() == "FETCH" && w.value(3).endsWith(":*")) {
            // As a real server does, "n:*" names the last message even when its UID is below n.
            const qint64 from = w.value(3).chopped(2).toLongLong();
            QByteArray listing;
            for (qsizetype i = 0; i < messages.size(); ++i)
                if (uids[i] >= from || i == messages.size() - 1)
                    listing += "* " + QByteArray::number(i + 1) + " FETCH (UID " + QByteArray::number(uids[i]) + ")\r\n";
            return Reply::send(listing + tag + " OK Fetch completed.\r\n");
        }
        if (cmd == "UID" && uidCommands && w.value(2).toUpper() == "FETCH") {
            const qsizetype i = uids.indexOf(w.value(3).toLongLong());
            if (i < 0)
                return Reply::send(tag + " OK Fetch completed.\r\n");
            return Reply::send("* " + QByteArray::number(i + 1) + " FETCH (UID " + w.value(3) + ")\r\n" + tag + " OK Fetch completed.\r\n");
        }
        if (cmd == "UID" && uidCommands && w.value(2).toUpper() == "STORE") {
            // As a real server does, a FETCH reply only for a message whose flags change.
            const qsizetype i = uids.indexOf(w.value(3).toLongLong());
            if (i < 0 || flagged[i])
                return Reply::send(tag + " OK Store completed.\r\n");
            flagged[i] = true;
            return Reply::send("* " + QByteArray::number(i + 1) + " FETCH (UID " + w.value(3) + " FLAGS (\\Deleted))\r\n" + tag
                               + " OK Store completed.\r\n");
        }
        if (cmd == "FETCH" && w.value(2).contains(':') && line.endsWith(" (RFC822.SIZE)")) {
            const QList<QByteArray> range = w.value(2).split(':');
            QByteArray listing;
            for (qsizetype i = qMax<qsizetype>(range.value(0).toLongLong(), 1); i <= qMin<qsizetype>(range.value(1).toLongLong(), messages.size()); ++i)
                listing += "* " + QByteArray::number(i) + " FETCH (RFC822.SIZE " + QByteArray::number(messages[i - 1].size()) + ")\r\n";
            return Reply::send(listing + tag + " OK Fetch completed.\r\n");
        }
        if (cmd == "FETCH" && w.value(2).contains(':') && line.endsWith(" (RFC822.SIZE BODY.PEEK[HEADER])")) {
            const QList<QByteArray> range = w.value(2).split(':');
            QByteArray listing;
            for (qsizetype i = qMax<qsizetype>(range.value(0).toLongLong(), 1); i <= qMin<qsizetype>(range.value(1).toLongLong(), messages.size()); ++i) {
                const QByteArray &m = messages[i - 1];
                const qsizetype blank = m.indexOf("\r\n\r\n");
                listing += fetchReply(i, blank < 0 ? m : m.left(blank + 4), "RFC822.SIZE " + QByteArray::number(m.size()) + " BODY[HEADER]");
            }
            return Reply::send(listing + tag + " OK Fetch completed.\r\n");
        }
        if (cmd == "FETCH" && n >= 1 && n <= messages.size()) {
            const QByteArray item = w.value(3);
            QByteArray body = messages[n - 1];
            QByteArray shown = "RFC822";
            if (item.startsWith("BODY[]<0.")) {
                body = body.left(item.mid(9).chopped(1).toLongLong());
                shown = "BODY[]<0>";
            }
            return Reply::send(fetchReply(n, body, shown) + tag + " OK Fetch completed.\r\n");
        }
        if (cmd == "STORE" && n >= 1 && n <= messages.size()) {
            flagged[n - 1] = true;
            return Reply::send("* " + QByteArray::number(n) + " FETCH (FLAGS (\\Deleted))\r\n" + tag + " OK Store completed.\r\n");
        }
        if (cmd == "EXPUNGE") {
            QByteArray untagged;
            qsizetype removed = 0;
            for (qsizetype i = 0; i < flagged.size(); ++i) {
                if (!flagged[i])
                    continue;
                untagged += "* " + QByteArray::number(i + 1 - removed) + " EXPUNGE\r\n";
                ++removed;
            }
            expungeFlagged();
            return Reply::send(untagged + tag + " OK Expunge completed.\r\n");
        }
        if (cmd == "CLOSE") {
            expungeFlagged();
            return Reply::send(tag + " OK Close completed.\r\n");
        }
        if (cmd == "LOGOUT")
            return Reply::dropAfter("* BYE Logging out\r\n" + tag + " OK Logout completed.\r\n");
        return Reply::send(tag + " BAD Error in IMAP command\r\n");
    }

    qint64 lastUid = 0;
};
