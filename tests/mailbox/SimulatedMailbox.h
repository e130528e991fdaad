#pragma once
// A mailbox held as a model, served over loopback in POP3 or IMAP from its state: messages with names
// (POP3 UIDL; IMAP UID under a UIDVALIDITY) and sizes, each a bounce or kept mail, known to the model
// by an identity of its own that no server renaming touches. Between sessions another client adds,
// deletes and expunges; the server may refuse its listing or leave messages out of it, give one name
// to two messages, reorder them, rename them, or rebuild its index and name them anew from 1.

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>
#include <functional>
#include <utility>

struct ModelMessage {
    qint64 id = 0; // the model's own identity, never given again; the text carries it
    bool bounce = false;
    QByteArray name;      // POP3: its UIDL
    qint64 uid = 0;       // IMAP: its UID under the mailbox's UIDVALIDITY
    bool flagged = false; // IMAP: \Deleted
    QByteArray text;      // CR LF line ends; its size is the model's alone
};

class SimulatedMailbox : public QObject
{
public:
    enum class Listing { Answered, Refused, Partial };
    // What the server does with a command line: answers it, or closes the connection unanswered.
    enum class Fate { Answer, HangUp };

    explicit SimulatedMailbox(bool imap) : m_imap(imap)
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *c = m_server.nextPendingConnection())
                accept(c);
        });
    }

    quint16 port() const { return m_server.serverPort(); }
    bool imap() const { return m_imap; }
    const QList<ModelMessage> &messages() const { return m_messages; }
    QByteArray uidValidity() const { return QByteArray::number(m_uidValidity); }

    // How the server names its messages in the connections to come: Partial leaves the messages at
    // positions partialFrom..partialFrom+partialCount-1 (from 1) out of the listing.
    Listing listing = Listing::Answered;
    qsizetype partialFrom = 1;
    qsizetype partialCount = 1;
    bool refuseWithBad = false; // IMAP: a refused UID command is answered BAD, not NO

    // Each command line, before it is answered.
    std::function<Fate(const QByteArray &line)> onCommand;
    // Our client deleted a message: POP3 when QUIT commits it, IMAP when our client flags it.
    std::function<void(const ModelMessage &)> onDeleted;
    // POP3: a connection hung up on its QUIT, with messages marked (nothing committed): the messages
    // from the first one marked on, which the client may read again.
    std::function<void(const QList<qint64> &ids)> onQuitUnanswered;

    // ---- Another client, between sessions ----

    qint64 arrive(bool bounce)
    {
        ModelMessage m;
        m.id = ++m_lastId;
        m.bounce = bounce;
        m.uid = m_uidNext++;
        m.name = m_namePrefix + QByteArray::number(m_nameNext++, 16).toUpper().rightJustified(8, '0');
        // Every message a size of its own, so that a name with its size proves the message.
        QByteArray head = "From: <mailer@model.example>\r\nSubject: " + QByteArray(bounce ? "Bounce " : "Kept ")
            + QByteArray::number(m.id) + "\r\nX-Model-Id: " + QByteArray::number(m.id) + "\r\n\r\n";
        const qsizetype size = 200 + 7 * m.id;
        m.text = head + QByteArray(qMax<qsizetype>(1, size - head.size() - 2), 'x') + "\r\n";
        m_messages << m;
        return m.id;
    }

    // Removes the messages at these positions (from 1), as a move to another folder does.
    QList<ModelMessage> removeAt(QList<qsizetype> positions)
    {
        std::sort(positions.begin(), positions.end(), std::greater<>());
        positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
        QList<ModelMessage> gone;
        for (const qsizetype p : std::as_const(positions))
            if (p >= 1 && p <= m_messages.size())
                gone.prepend(m_messages.takeAt(p - 1));
        return gone;
    }

    // IMAP: another client's EXPUNGE removes what is flagged.
    QList<ModelMessage> expungeFlagged()
    {
        QList<qsizetype> at;
        for (qsizetype i = 0; i < m_messages.size(); ++i)
            if (m_messages[i].flagged)
                at << i + 1;
        return removeAt(at);
    }

    // The index rebuilt: POP3 names made of the UID alone start at 1 again, so old names land on other
    // messages; IMAP gets a new UIDVALIDITY and UIDs from 1.
    void rebuildIndex()
    {
        m_nameNext = 1;
        m_uidNext = 1;
        ++m_uidValidity;
        renameAll();
    }

    // Every message a new name that was never given (IMAP: a new UIDVALIDITY).
    void rename()
    {
        m_namePrefix = "R" + QByteArray::number(++m_renames) + ".";
        ++m_uidValidity;
        renameAll();
    }

    // POP3: the message at position to (from 1) gets the name of the one at from.
    void shareName(qsizetype from, qsizetype to)
    {
        if (from >= 1 && to >= 1 && from <= m_messages.size() && to <= m_messages.size() && from != to)
            m_messages[to - 1].name = m_messages[from - 1].name;
    }

    // POP3: the message at position from moves to position to, its name with it.
    void move(qsizetype from, qsizetype to)
    {
        if (from >= 1 && to >= 1 && from <= m_messages.size() && to <= m_messages.size())
            m_messages.move(from - 1, to - 1);
    }

    bool namesUnique() const
    {
        QSet<QByteArray> seen;
        for (const ModelMessage &m : m_messages) {
            if (seen.contains(m.name))
                return false;
            seen.insert(m.name);
        }
        return true;
    }

    // Closes every connection still open (a session the window closed leaves the server's end).
    void hangUpAll()
    {
        for (Connection &c : m_connections) {
            c.ended = true;
            if (c.socket)
                c.socket->abort();
        }
    }

private:
    struct Connection {
        QPointer<QTcpSocket> socket;
        QByteArray buffer;
        QList<qint64> marked; // POP3: DELE marks, by model identity
        bool ended = false;
    };

    void renameAll()
    {
        for (ModelMessage &m : m_messages) {
            m.uid = m_uidNext++;
            m.name = m_namePrefix + QByteArray::number(m_nameNext++, 16).toUpper().rightJustified(8, '0');
        }
    }

    void accept(QTcpSocket *socket)
    {
        const qsizetype index = m_connections.size();
        m_connections.append(Connection{socket, {}, {}, false});
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1); // each reply out at once
        QObject::connect(socket, &QTcpSocket::readyRead, this, [this, index] { read(index); });
        send(index, m_imap ? "* OK [CAPABILITY IMAP4rev1] model ready\r\n" : "+OK model ready <1896.697170952@model.example>\r\n");
    }

    void send(qsizetype index, const QByteArray &bytes)
    {
        Connection &c = m_connections[index];
        if (!c.socket || c.ended)
            return;
        c.socket->write(bytes);
        c.socket->flush();
    }

    void hangUp(qsizetype index)
    {
        Connection &c = m_connections[index];
        c.ended = true;
        if (c.socket)
            c.socket->disconnectFromHost();
    }

    void read(qsizetype index)
    {
        if (index >= m_connections.size() || !m_connections[index].socket)
            return;
        m_connections[index].buffer += m_connections[index].socket->readAll();
        qsizetype eol;
        while (index < m_connections.size() && !m_connections[index].ended
               && (eol = m_connections[index].buffer.indexOf("\r\n")) >= 0) {
            const QByteArray line = m_connections[index].buffer.left(eol);
            m_connections[index].buffer.remove(0, eol + 2);
            if (onCommand && onCommand(line) == Fate::HangUp) {
                if (!m_imap && line.toUpper().startsWith("QUIT") && onQuitUnanswered && !m_connections[index].marked.isEmpty())
                    onQuitUnanswered(fromFirstMarked(m_connections[index].marked));
                hangUp(index);
                return;
            }
            if (index >= m_connections.size()) // every connection closed meanwhile
                return;
            if (m_imap)
                answerImap(index, line);
            else
                answerPop3(index, line);
        }
    }

    QList<qint64> fromFirstMarked(const QList<qint64> &marked) const
    {
        QList<qint64> out;
        for (const ModelMessage &m : m_messages)
            if (!out.isEmpty() || marked.contains(m.id))
                out << m.id;
        return out;
    }

    qsizetype positionOf(qint64 id) const
    {
        for (qsizetype i = 0; i < m_messages.size(); ++i)
            if (m_messages[i].id == id)
                return i + 1;
        return 0;
    }

    bool listed(qsizetype position) const
    {
        return listing != Listing::Partial || position < partialFrom || position >= partialFrom + partialCount;
    }

    static QByteArray stuffed(const QByteArray &text)
    {
        QByteArray out = text;
        if (out.startsWith('.'))
            out.prepend('.');
        out.replace("\r\n.", "\r\n..");
        return out;
    }

    // ---- POP3 (the mailbox holds still during a connection; QUIT commits the marks) ----

    void answerPop3(qsizetype index, const QByteArray &line)
    {
        Connection &c = m_connections[index];
        const QList<QByteArray> w = line.split(' ');
        const QByteArray cmd = w.value(0).toUpper();
        const bool hasArg = w.size() > 1;
        const qsizetype n = w.value(1).toLongLong();
        const bool valid = n >= 1 && n <= m_messages.size() && !c.marked.contains(m_messages[n - 1].id);
        const auto ok = [&](const QByteArray &rest) { send(index, "+OK" + (rest.isEmpty() ? QByteArray() : " " + rest) + "\r\n"); };
        const auto err = [&](const QByteArray &why) { send(index, "-ERR " + why + "\r\n"); };
        if (cmd == "USER" || cmd == "PASS" || cmd == "APOP" || cmd == "NOOP") {
            ok(QByteArray());
        } else if (cmd == "STAT") {
            qint64 count = 0;
            qint64 bytes = 0;
            for (const ModelMessage &m : std::as_const(m_messages))
                if (!c.marked.contains(m.id)) {
                    ++count;
                    bytes += m.text.size();
                }
            ok(QByteArray::number(count) + ' ' + QByteArray::number(bytes));
        } else if (cmd == "LIST" && !hasArg) {
            QByteArray out = "+OK scan listing follows\r\n";
            for (qsizetype i = 0; i < m_messages.size(); ++i)
                if (!c.marked.contains(m_messages[i].id))
                    out += QByteArray::number(i + 1) + ' ' + QByteArray::number(m_messages[i].text.size()) + "\r\n";
            send(index, out + ".\r\n");
        } else if (cmd == "LIST") {
            valid ? ok(QByteArray::number(n) + ' ' + QByteArray::number(m_messages[n - 1].text.size())) : err("No such message");
        } else if (cmd == "UIDL" && listing == Listing::Refused) {
            err("Unknown command");
        } else if (cmd == "UIDL" && !hasArg) {
            QByteArray out = "+OK unique-id listing follows\r\n";
            for (qsizetype i = 0; i < m_messages.size(); ++i)
                if (!c.marked.contains(m_messages[i].id) && listed(i + 1))
                    out += QByteArray::number(i + 1) + ' ' + m_messages[i].name + "\r\n";
            send(index, out + ".\r\n");
        } else if (cmd == "UIDL") {
            valid && listed(n) ? ok(QByteArray::number(n) + ' ' + m_messages[n - 1].name) : err("No such message");
        } else if ((cmd == "RETR" || cmd == "TOP") && valid) {
            QByteArray text = m_messages[n - 1].text;
            if (cmd == "TOP") {
                const qsizetype body = text.indexOf("\r\n\r\n") + 4;
                qsizetype end = body;
                for (qint64 k = w.value(2).toLongLong(); k > 0 && end < text.size(); --k)
                    end = text.indexOf("\r\n", end) + 2;
                text.truncate(end);
            }
            send(index, "+OK " + QByteArray::number(text.size()) + " octets\r\n" + stuffed(text) + ".\r\n");
        } else if (cmd == "DELE" && valid) {
            c.marked << m_messages[n - 1].id;
            ok("Marked to be deleted.");
        } else if (cmd == "RSET") {
            c.marked.clear();
            ok(QByteArray());
        } else if (cmd == "QUIT") {
            const QList<qint64> marked = std::exchange(c.marked, {});
            for (const qint64 id : marked) {
                const qsizetype at = positionOf(id);
                if (at == 0)
                    continue;
                const ModelMessage gone = m_messages.takeAt(at - 1);
                if (onDeleted)
                    onDeleted(gone);
            }
            ok("Logging out, messages deleted.");
            hangUp(index);
        } else {
            err("No such message or command");
        }
    }

    // ---- IMAP (as the client speaks it: sequence and UID sets, the usual fetch items) ----

    // The positions (from 1) a set names, by number or by UID; "n:*" always names the last message.
    QList<qsizetype> positionsOf(const QByteArray &set, bool byUid) const
    {
        QList<qsizetype> out;
        const qint64 last = m_messages.isEmpty() ? 0 : (byUid ? m_messages.last().uid : m_messages.size());
        const auto value = [last](const QByteArray &v) { return v == "*" ? last : v.toLongLong(); };
        for (const QByteArray &range : set.split(',')) {
            const qsizetype colon = range.indexOf(':');
            qint64 a = value(colon < 0 ? range : range.left(colon));
            qint64 b = colon < 0 ? a : value(range.mid(colon + 1));
            if (a > b)
                std::swap(a, b);
            for (qsizetype i = 0; i < m_messages.size(); ++i) {
                const qint64 key = byUid ? m_messages[i].uid : i + 1;
                if (key >= a && key <= b && !out.contains(i + 1))
                    out << i + 1;
            }
        }
        std::sort(out.begin(), out.end());
        return out;
    }

    void answerImap(qsizetype index, const QByteArray &line)
    {
        const QList<QByteArray> w = line.split(' ');
        const QByteArray tag = w.value(0);
        QByteArray cmd = w.value(1).toUpper();
        qsizetype at = 2;
        const bool byUid = cmd == "UID";
        if (byUid)
            cmd = w.value(at++).toUpper();
        const QByteArray upper = line.toUpper();
        const auto done = [&](const QByteArray &untagged, const QByteArray &what) {
            send(index, untagged + tag + " OK " + what + " completed (0.001 + 0.000 secs).\r\n");
        };
        const bool namesAsked = byUid || upper.contains("UID");
        if ((cmd == "FETCH" || cmd == "STORE" || cmd == "SEARCH") && namesAsked && listing == Listing::Refused) {
            send(index, tag + (refuseWithBad ? " BAD Error in IMAP command: Unknown item\r\n" : " NO UIDs are not available\r\n"));
            return;
        }
        if (cmd == "LOGIN" || cmd == "NOOP" || cmd == "CHECK") {
            done(QByteArray(), cmd);
        } else if (cmd == "CAPABILITY") {
            done("* CAPABILITY IMAP4rev1\r\n", cmd);
        } else if (cmd == "SELECT" || cmd == "EXAMINE") {
            done("* FLAGS (\\Answered \\Flagged \\Deleted \\Seen \\Draft)\r\n* " + QByteArray::number(m_messages.size())
                     + " EXISTS\r\n* 0 RECENT\r\n* OK [UIDVALIDITY " + uidValidity() + "] UIDs valid\r\n* OK [UIDNEXT "
                     + QByteArray::number(m_uidNext) + "] Predicted next UID\r\n",
                 "[READ-WRITE] Select");
        } else if (cmd == "FETCH") {
            const QByteArray items = w.mid(at + 1).join(' ').toUpper();
            const bool text = items.contains("BODY") || QByteArray(items).replace("RFC822.SIZE", "").contains("RFC822");
            QByteArray out;
            for (const qsizetype p : positionsOf(w.value(at), byUid)) {
                const ModelMessage &m = m_messages[p - 1];
                QByteArray parts;
                const auto add = [&parts](const QByteArray &part) { parts += (parts.isEmpty() ? "" : " ") + part; };
                if (!text && !listed(p))
                    continue;
                if (byUid || items.contains("UID"))
                    add("UID " + QByteArray::number(m.uid));
                if (items.contains("FLAGS"))
                    add(QByteArray("FLAGS (") + (m.flagged ? "\\Deleted" : "") + ")");
                if (items.contains("RFC822.SIZE"))
                    add("RFC822.SIZE " + QByteArray::number(m.text.size()));
                const qsizetype limitAt = items.indexOf("BODY[]<0.");
                const qsizetype peekAt = items.indexOf("BODY.PEEK[]<0.");
                if (limitAt >= 0 || peekAt >= 0) {
                    const qsizetype from = limitAt >= 0 ? limitAt + 9 : peekAt + 14;
                    const QByteArray body = m.text.left(items.mid(from, items.indexOf('>', from) - from).toLongLong());
                    add("BODY[]<0> {" + QByteArray::number(body.size()) + "}\r\n" + body);
                } else if (items.contains("BODY[]") || items.contains("BODY.PEEK[]")) {
                    add("BODY[] {" + QByteArray::number(m.text.size()) + "}\r\n" + m.text);
                } else if (text) {
                    add("RFC822 {" + QByteArray::number(m.text.size()) + "}\r\n" + m.text);
                }
                out += "* " + QByteArray::number(p) + " FETCH (" + parts + ")\r\n";
            }
            done(out, byUid ? "UID FETCH" : "Fetch");
        } else if (cmd == "STORE") {
            const bool silent = upper.contains(".SILENT");
            QByteArray out;
            if (upper.contains("+FLAGS") && upper.contains("\\DELETED")) {
                for (const qsizetype p : positionsOf(w.value(at), byUid)) {
                    ModelMessage &m = m_messages[p - 1];
                    if (m.flagged)
                        continue;
                    m.flagged = true;
                    if (onDeleted)
                        onDeleted(m);
                    if (!silent)
                        out += "* " + QByteArray::number(p) + " FETCH (" + (byUid ? "UID " + QByteArray::number(m.uid) + " " : QByteArray())
                            + "FLAGS (\\Deleted))\r\n";
                }
            }
            done(out, "Store");
        } else if (cmd == "EXPUNGE") {
            QByteArray out;
            for (qsizetype i = 0; i < m_messages.size();) {
                if (m_messages[i].flagged) {
                    out += "* " + QByteArray::number(i + 1) + " EXPUNGE\r\n";
                    m_messages.removeAt(i);
                } else {
                    ++i;
                }
            }
            done(out, "Expunge");
        } else if (cmd == "CLOSE") {
            expungeFlagged();
            done(QByteArray(), "Close");
        } else if (cmd == "LOGOUT") {
            done("* BYE Logging out\r\n", "Logout");
            hangUp(index);
        } else {
            send(index, tag + " BAD Error in IMAP command\r\n");
        }
    }

    bool m_imap;
    QTcpServer m_server;
    QList<Connection> m_connections;
    QList<ModelMessage> m_messages;
    qint64 m_lastId = 0;
    qint64 m_uidNext = 1;
    qint64 m_uidValidity = 1700000001;
    qint64 m_nameNext = 1;
    QByteArray m_namePrefix;
    int m_renames = 0;
};
