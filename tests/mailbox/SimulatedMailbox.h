#pragma once
// A mailbox held as a model, served over loopback in POP3 or IMAP from its state: messages with names
// (POP3 UIDL; IMAP UID under a UIDVALIDITY) and sizes, each a bounce or kept mail, known to the model
// by an identity of its own that no server renaming touches. Sizes come from a small set, as bounces of
// one template do, so a name with its size does not tell two messages apart; their headers do. Between
// sessions another client adds, deletes and expunges; the server may refuse or cut its listings, give
// one name to two messages, reorder or rename them, rebuild its index and name them anew from 1, or add
// a header line to a message (another size and header). Another client may copy a message, byte for
// byte, or put in a handled message's place one of the same header and size whose body differs by a
// byte. The server may mark what it served (a Status line at the QUIT after it, as mbox servers do),
// answer TOP with a header line RETR lacks, or list sizes other than the octets RETR sends; a proxy
// before it may add a header line to what it serves, and change it. A header may be of a few bytes or
// past a megabyte (a To: of thousands, thousands of lines, one long line, no empty line at all), and an
// IMAP server may give a message's items in a response each. During a session it may refuse one
// command, stall, list out of order or past its count, and (IMAP) tell another client's expunge or flag.
// It has habits too (Habits), for a session or for good: a relay before a POP3 server that offers
// PIPELINING but closes the connection after some pipelined commands, or answers only the first command
// of each burst; CAPA closed, left unanswered or refused; DELE refused always or now and then; TOP
// refused from some command of each connection on; the messages' texts refused; a proxy that cuts each
// connection once it has carried a budget of bytes.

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
    qint64 id = 0;  // the model's identity of what the message holds, carried in its text: a copy shares it
    qint64 key = 0; // this very message's, never given again
    bool bounce = false;
    QByteArray name;      // POP3: its UIDL
    qint64 uid = 0;       // IMAP: its UID under the mailbox's UIDVALIDITY
    bool flagged = false; // IMAP: \Deleted
    bool gone = false;    // IMAP: expunged by another client during a session, not yet told
    QByteArray text;      // CR LF line ends; its size is the model's alone
};

class SimulatedMailbox : public QObject
{
public:
    enum class Listing { Answered, Refused, Partial };
    // What the server does with a command line: answers it, refuses it (IMAP: NO or BAD), closes the
    // connection unanswered, or falls silent on that connection for good.
    enum class Fate { Answer, RefuseNo, RefuseBad, HangUp, Stall };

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

    // How the server names and sizes its messages in the connections to come: Partial leaves the
    // messages at positions partialFrom..partialFrom+partialCount-1 (from 1) out of the listing.
    Listing listing = Listing::Answered;
    Listing sizes = Listing::Answered; // POP3: LIST without a number
    qsizetype partialFrom = 1;
    qsizetype partialCount = 1;
    bool refuseWithBad = false; // IMAP: a refused UID command is answered BAD, not NO
    bool topRefused = false;    // POP3: a server without TOP
    bool lastFirst = false;     // listings (UIDL, LIST, UIDs) give the last message first
    bool aboveCount = false;    // listings add a line for a number past the mailbox's count
    // IMAP: another client's expunge is told before any reply but a message's fetch or flagging (a
    // server that takes a fetch of UIDs alone as a UID command); else only where RFC 3501 allows.
    bool eagerExpunge = false;
    bool noUidValidity = false; // IMAP: SELECT gives no UIDVALIDITY
    bool oddNames = false; // POP3: names given from now on are long and of odd characters
    bool marksServed = false;  // POP3: a message served by RETR gains "Status: RO" at the QUIT after it
    bool topExtraLine = false; // POP3: TOP's header holds a line that RETR's lacks
    bool listSkewed = false;   // POP3: sizes are given as stored with LF line ends, not as RETR sends them
    QByteArray proxyLine;      // POP3: a proxy adds this line to the header RETR and TOP give, not to the sizes
    // IMAP: a header FETCH answered in a response for each item of a message (RFC 3501 allows it),
    // with its flags between them; the size first where sizeFirst.
    bool splitFetch = false;
    bool sizeFirst = false;
    bool pipelining = false; // POP3: CAPA offers PIPELINING (without it CAPA is refused)

    // What the server, or a relay before it, does on every connection while they hold. A burst is the
    // command lines that arrive together, sent before the reply to the first of them: a pipeline.
    enum class Capa { Answered, Closed, Silent, Refused };
    struct Habits {
        int pipelineBreaksAfter = 0; // POP3: closes the connection once it has answered so many commands of bursts
        bool firstOfBurst = false;   // POP3: answers only the first command of a burst, the rest lost
        Capa capa = Capa::Answered;  // POP3: CAPA as it comes (answered: as pipelining says), or hung up on, unanswered, refused
        int deleRefusedEvery = 0;    // POP3: every n-th DELE is refused (1: every one)
        int topRefusedFrom = 0;      // POP3: each connection's k-th TOP and those after it are refused
        bool textRefused = false;    // RETR (IMAP: a FETCH of the text) refused: nothing can be read
        qint64 connectionBytes = 0;  // a proxy's budget: each connection cut once it has carried so many bytes to the client
        bool any() const
        {
            return pipelineBreaksAfter > 0 || firstOfBurst || capa != Capa::Answered || deleRefusedEvery > 0 || topRefusedFrom > 0
                || textRefused || connectionBytes > 0;
        }
    };
    Habits habits;
    // Connections the habits closed, or left a command of unanswered, since the model last set it to 0.
    int habitFaults = 0;
    // POP3: command lines that came in a burst with others (a pipeline), since the model last set it to 0.
    int pipelinedLines = 0;

    // Each command line, before it is answered.
    std::function<Fate(const QByteArray &line)> onCommand;
    // Our client deleted a message: POP3 when QUIT commits it, IMAP when our client flags it.
    std::function<void(const ModelMessage &)> onDeleted;
    // POP3: our client marked a message (DELE answered), which only a QUIT answered commits.
    std::function<void(const ModelMessage &)> onMarked;
    // POP3: the server's habit refused our client's DELE of a message.
    std::function<void(const ModelMessage &)> onDeleteRefused;
    // POP3: a connection hung up on its QUIT, with messages marked (nothing committed): the messages
    // from the first one marked on, which the client may read again.
    std::function<void(const QList<qint64> &ids)> onQuitUnanswered;

    // ---- Another client, between sessions (and IMAP during one) ----

    qint64 arrive(bool bounce, qsizetype size)
    {
        ModelMessage m;
        m.id = ++m_lastId;
        m.key = ++m_lastKey;
        m.bounce = bounce;
        m.uid = m_uidNext++;
        m.name = nameFor(m_nameNext++);
        const QByteArray head = "From: <mailer@model.example>\r\nSubject: " + QByteArray(bounce ? "Bounce " : "Kept ")
            + QByteArray::number(m.id) + "\r\nX-Model-Id: " + QByteArray::number(m.id) + "\r\n\r\n";
        m.text = head + QByteArray(qMax<qsizetype>(1, size - head.size() - 2), 'x') + "\r\n";
        m_messages << m;
        return m.id;
    }

    // How a header is made, for a message that arrives with one of its own shape.
    enum class Header { Tiny, LongTo, ManyLines, OneLine, NoEmptyLine };

    // A message whose header is of about headerBytes, made as shape says, and a short body (none where
    // the message has no empty line: it is all header).
    qint64 arriveShaped(bool bounce, Header shape, qsizetype headerBytes)
    {
        ModelMessage m;
        m.id = ++m_lastId;
        m.key = ++m_lastKey;
        m.bounce = bounce;
        m.uid = m_uidNext++;
        m.name = nameFor(m_nameNext++);
        QByteArray head = "X-Model-Id: " + QByteArray::number(m.id) + "\r\n";
        if (shape != Header::Tiny)
            head += "From: <list@model.example>\r\nSubject: " + QByteArray(bounce ? "Bounce " : "Kept ") + QByteArray::number(m.id) + "\r\n";
        const qsizetype target = qMax<qsizetype>(head.size(), headerBytes);
        if (shape == Header::LongTo) {
            head += "To: reader1@list.model.example";
            for (int i = 2; head.size() < target; ++i)
                head += ",\r\n reader" + QByteArray::number(i) + "@list.model.example";
            head += "\r\n";
        } else if (shape == Header::ManyLines || shape == Header::NoEmptyLine) {
            for (int i = 1; head.size() < target; ++i)
                head += "Received: from relay" + QByteArray::number(i) + ".model.example by mx.model.example; hop "
                    + QByteArray::number(i) + "\r\n";
        } else if (shape == Header::OneLine) {
            head += "X-Long: " + QByteArray(qMax<qsizetype>(1, target - head.size() - 10), 'y') + "\r\n";
        }
        m.text = shape == Header::NoEmptyLine ? head : head + "\r\nbody\r\n";
        m_messages << m;
        return m.id;
    }

    // Another client copies the message at position (from 1) to the end, byte for byte: a message of its
    // own, with a name (IMAP: a UID) of its own. Returns the copy's identity (the original's), 0 for none.
    qint64 copy(qsizetype position)
    {
        if (position < 1 || position > m_messages.size())
            return 0;
        ModelMessage m = m_messages[position - 1];
        m.key = ++m_lastKey;
        m.uid = m_uidNext++;
        m.name = nameFor(m_nameNext++);
        m.flagged = false;
        m.gone = false;
        m_messages << m;
        return m.id;
    }

    // Another client puts in the place of the message at position (from 1) one of the same header and
    // size whose body differs by a byte: a message of its own, with a name of its own (IMAP: the old one
    // expunged, the new one at the end under a new UID). Returns the identity it shares with the one it
    // replaced, 0 for none (a message without a body).
    qint64 substitute(qsizetype position)
    {
        if (position < 1 || position > m_messages.size())
            return 0;
        ModelMessage m = m_messages[position - 1];
        const qsizetype empty = m.text.indexOf("\r\n\r\n");
        if (empty < 0 || empty + 4 >= m.text.size() - 2)
            return 0;
        m.text[empty + 4] = m.text[empty + 4] == 'x' ? 'z' : 'x';
        m.key = ++m_lastKey;
        m.uid = m_uidNext++;
        m.name = nameFor(m_nameNext++);
        m.flagged = false;
        m.gone = false;
        if (m_imap) {
            m_messages.removeAt(position - 1);
            m_messages << m;
        } else {
            m_messages[position - 1] = m;
        }
        return m.id;
    }

    // The size the server gives for a message in its listings and STAT.
    qint64 listedSize(const ModelMessage &m) const { return m.text.size() - (listSkewed ? m.text.count("\r\n") : 0); }

    // Removes the messages at these positions (from 1), as a move to another folder does.
    QList<ModelMessage> removeAt(QList<qsizetype> positions)
    {
        std::sort(positions.begin(), positions.end(), std::greater<>());
        positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
        QList<ModelMessage> gone;
        for (const qsizetype p : std::as_const(positions))
            if (p >= 1 && p <= m_messages.size())
                gone.prepend(m_messages.takeAt(p - 1));
        for (const ModelMessage &m : std::as_const(gone))
            m_lastGone = m;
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

    // IMAP: another client flags the message at position (from 1) \Deleted and leaves it.
    bool flag(qsizetype position)
    {
        if (position < 1 || position > m_messages.size() || m_messages[position - 1].flagged)
            return false;
        m_messages[position - 1].flagged = true;
        return true;
    }

    // IMAP: another client expunges the message at position now; the server tells it at the next
    // reply where it may, and keeps serving it until then.
    bool expungeDuring(qsizetype position)
    {
        if (position < 1 || position > m_messages.size() || m_messages[position - 1].gone)
            return false;
        m_messages[position - 1].gone = true;
        return true;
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

    // POP3: the server adds a header line to the message at position, as a filter on it does: its size
    // and its header change, its name stays.
    void addHeaderLine(qsizetype position)
    {
        if (position >= 1 && position <= m_messages.size())
            m_messages[position - 1].text.prepend("X-Spam-Level: **\r\n");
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
        QList<qint64> marked; // POP3: DELE marks, by key
        QList<qint64> served; // POP3: messages served by RETR, by key
        bool ended = false;
        bool stalled = false;
        int burstAnswered = 0; // commands of bursts answered
        int tops = 0;
        qint64 bytesSent = 0;
    };

    // Names of up to 70 characters from 0x21 to 0x7E, as a UIDL may be.
    QByteArray nameFor(qint64 n) const
    {
        const QByteArray hex = QByteArray::number(n, 16).toUpper().rightJustified(8, '0');
        if (!oddNames)
            return m_namePrefix + hex;
        return (m_namePrefix + "<" + hex + ">!\"#$%&'()*+,-./:;=?@[\\]^_`{|}~" + QByteArray(70, 'z')).left(70);
    }

    void renameAll()
    {
        for (ModelMessage &m : m_messages) {
            m.uid = m_uidNext++;
            m.name = nameFor(m_nameNext++);
        }
    }

    void accept(QTcpSocket *socket)
    {
        const qsizetype index = m_connections.size();
        m_connections.append(Connection{socket, {}, {}, {}, false, false, 0, 0, 0});
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1); // each reply out at once
        QObject::connect(socket, &QTcpSocket::readyRead, this, [this, index] { read(index); });
        send(index, m_imap ? "* OK [CAPABILITY IMAP4rev1] model ready\r\n" : "+OK model ready <1896.697170952@model.example>\r\n");
    }

    void send(qsizetype index, const QByteArray &bytes)
    {
        Connection &c = m_connections[index];
        if (!c.socket || c.ended)
            return;
        if (habits.connectionBytes > 0 && c.bytesSent + bytes.size() > habits.connectionBytes) {
            // The proxy passes what its budget allows, then cuts: a reply broken off anywhere.
            c.socket->write(bytes.left(habits.connectionBytes - c.bytesSent));
            c.socket->flush();
            c.bytesSent = habits.connectionBytes;
            ++habitFaults;
            hangUp(index);
            return;
        }
        c.bytesSent += bytes.size();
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
        // Lines that came together were sent before the reply to the first of them.
        const bool burst = m_connections[index].buffer.count("\r\n") > 1;
        bool first = true;
        qsizetype eol;
        while (index < m_connections.size() && !m_connections[index].ended && !m_connections[index].stalled
               && (eol = m_connections[index].buffer.indexOf("\r\n")) >= 0) {
            const QByteArray line = m_connections[index].buffer.left(eol);
            m_connections[index].buffer.remove(0, eol + 2);
            if (!m_imap && burst)
                ++pipelinedLines;
            if (!m_imap && burst && habits.firstOfBurst && !std::exchange(first, false)) {
                ++habitFaults;
                continue; // lost in the relay
            }
            const Fate fate = onCommand ? onCommand(line) : Fate::Answer;
            if (index >= m_connections.size()) // every connection closed meanwhile
                return;
            if ((fate == Fate::HangUp || fate == Fate::Stall) && !m_imap && line.toUpper().startsWith("QUIT") && onQuitUnanswered
                && !m_connections[index].marked.isEmpty())
                onQuitUnanswered(fromFirstMarked(m_connections[index].marked));
            if (fate == Fate::HangUp) {
                hangUp(index);
                return;
            }
            if (fate == Fate::Stall) {
                m_connections[index].stalled = true;
                return;
            }
            if (fate == Fate::RefuseNo || fate == Fate::RefuseBad) {
                if (!m_imap)
                    send(index, "-ERR Command refused\r\n");
                else
                    send(index, line.split(' ').value(0) + (fate == Fate::RefuseBad ? " BAD Error in IMAP command\r\n" : " NO Command refused\r\n"));
                continue;
            }
            if (m_imap)
                answerImap(index, line);
            else
                answerPop3(index, line);
            if (!m_imap && burst && habits.pipelineBreaksAfter > 0 && index < m_connections.size()
                && ++m_connections[index].burstAnswered >= habits.pipelineBreaksAfter) {
                ++habitFaults;
                hangUp(index);
                return;
            }
        }
    }

    QList<qint64> fromFirstMarked(const QList<qint64> &marked) const
    {
        QList<qint64> out;
        for (const ModelMessage &m : m_messages)
            if (!out.isEmpty() || marked.contains(m.key))
                out << m.id;
        return out;
    }

    qsizetype positionOf(qint64 key) const
    {
        for (qsizetype i = 0; i < m_messages.size(); ++i)
            if (m_messages[i].key == key)
                return i + 1;
        return 0;
    }

    bool listed(qsizetype position, Listing how) const
    {
        return how != Listing::Partial || position < partialFrom || position >= partialFrom + partialCount;
    }

    // A multi-line listing's lines in the order the server gives them.
    QByteArray ordered(QList<QByteArray> lines) const
    {
        if (lastFirst)
            std::reverse(lines.begin(), lines.end());
        QByteArray out;
        for (const QByteArray &l : std::as_const(lines))
            out += l;
        return out;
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
        const bool valid = n >= 1 && n <= m_messages.size() && !c.marked.contains(m_messages[n - 1].key);
        const auto ok = [&](const QByteArray &rest) { send(index, "+OK" + (rest.isEmpty() ? QByteArray() : " " + rest) + "\r\n"); };
        const auto err = [&](const QByteArray &why) { send(index, "-ERR " + why + "\r\n"); };
        const QByteArray above = QByteArray::number(m_messages.size() + 1) + ' ';
        const bool offersPipelining = pipelining || habits.pipelineBreaksAfter > 0 || habits.firstOfBurst;
        if (cmd == "USER" || cmd == "PASS" || cmd == "APOP" || cmd == "NOOP") {
            ok(QByteArray());
        } else if (cmd == "CAPA" && habits.capa == Capa::Closed) {
            ++habitFaults;
            hangUp(index);
        } else if (cmd == "CAPA" && habits.capa == Capa::Silent) {
            ++habitFaults;
            c.stalled = true;
        } else if (cmd == "CAPA" && offersPipelining && habits.capa == Capa::Answered) {
            send(index, "+OK Capability list follows\r\nTOP\r\nUIDL\r\nPIPELINING\r\n.\r\n");
        } else if (cmd == "STAT") {
            qint64 count = 0;
            qint64 bytes = 0;
            for (const ModelMessage &m : std::as_const(m_messages))
                if (!c.marked.contains(m.key)) {
                    ++count;
                    bytes += listedSize(m);
                }
            ok(QByteArray::number(count) + ' ' + QByteArray::number(bytes));
        } else if (cmd == "LIST" && !hasArg && sizes == Listing::Refused) {
            err("Unknown command");
        } else if (cmd == "LIST" && !hasArg) {
            QList<QByteArray> lines;
            for (qsizetype i = 0; i < m_messages.size(); ++i)
                if (!c.marked.contains(m_messages[i].key) && listed(i + 1, sizes))
                    lines << QByteArray::number(i + 1) + ' ' + QByteArray::number(listedSize(m_messages[i])) + "\r\n";
            if (aboveCount)
                lines << above + QByteArray::number(m_lastGone.text.isEmpty() ? 600 : listedSize(m_lastGone)) + "\r\n";
            send(index, "+OK scan listing follows\r\n" + ordered(lines) + ".\r\n");
        } else if (cmd == "LIST") {
            valid ? ok(QByteArray::number(n) + ' ' + QByteArray::number(listedSize(m_messages[n - 1]))) : err("No such message");
        } else if (cmd == "UIDL" && listing == Listing::Refused) {
            err("Unknown command");
        } else if (cmd == "UIDL" && !hasArg) {
            QList<QByteArray> lines;
            for (qsizetype i = 0; i < m_messages.size(); ++i)
                if (!c.marked.contains(m_messages[i].key) && listed(i + 1, listing))
                    lines << QByteArray::number(i + 1) + ' ' + m_messages[i].name + "\r\n";
            if (aboveCount)
                lines << above + (m_lastGone.name.isEmpty() ? QByteArray("ZZ") : m_lastGone.name) + "\r\n";
            send(index, "+OK unique-id listing follows\r\n" + ordered(lines) + ".\r\n");
        } else if (cmd == "UIDL") {
            valid && listed(n, listing) ? ok(QByteArray::number(n) + ' ' + m_messages[n - 1].name) : err("No such message");
        } else if (cmd == "TOP" && (topRefused || (habits.topRefusedFrom > 0 && ++c.tops >= habits.topRefusedFrom))) {
            err("Unknown command");
        } else if (cmd == "RETR" && habits.textRefused) {
            err("Message cannot be read");
        } else if (cmd == "DELE" && valid && habits.deleRefusedEvery > 0 && ++m_deles % habits.deleRefusedEvery == 0) {
            if (onDeleteRefused)
                onDeleteRefused(m_messages[n - 1]);
            err("Cannot delete message");
        } else if ((cmd == "RETR" || cmd == "TOP") && valid) {
            QByteArray text = m_messages[n - 1].text;
            if (!proxyLine.isEmpty())
                text.prepend(proxyLine + "\r\n");
            if (cmd == "TOP") {
                // A message without an empty line is all header.
                const qsizetype empty = text.indexOf("\r\n\r\n");
                const qsizetype body = empty < 0 ? text.size() : empty + 4;
                qsizetype end = body;
                for (qint64 k = w.value(2).toLongLong(); k > 0 && end < text.size(); --k)
                    end = text.indexOf("\r\n", end) + 2;
                text.truncate(end);
                if (topExtraLine)
                    text.insert(empty < 0 ? body : body - 2, "X-Top-Note: header only\r\n");
            } else if (!c.served.contains(m_messages[n - 1].key)) {
                c.served << m_messages[n - 1].key;
            }
            send(index, "+OK " + QByteArray::number(text.size()) + " octets\r\n" + stuffed(text) + ".\r\n");
        } else if (cmd == "DELE" && valid) {
            c.marked << m_messages[n - 1].key;
            if (onMarked)
                onMarked(m_messages[n - 1]);
            ok("Marked to be deleted.");
        } else if (cmd == "RSET") {
            c.marked.clear();
            ok(QByteArray());
        } else if (cmd == "QUIT") {
            const QList<qint64> marked = std::exchange(c.marked, {});
            for (const qint64 key : marked) {
                const qsizetype at = positionOf(key);
                if (at == 0)
                    continue;
                const ModelMessage gone = m_messages.takeAt(at - 1);
                if (onDeleted)
                    onDeleted(gone);
            }
            // What was served and stays is marked as read, once.
            for (const qint64 key : std::exchange(c.served, {})) {
                const qsizetype at = marksServed ? positionOf(key) : 0;
                if (at > 0 && !m_messages[at - 1].text.startsWith("Status: RO\r\n"))
                    m_messages[at - 1].text.prepend("Status: RO\r\n");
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

    // Another client's expunges not yet told: told now, lowest first, each number as it stands then.
    QByteArray tellExpunged()
    {
        QByteArray out;
        for (qsizetype i = 0; i < m_messages.size();) {
            if (m_messages[i].gone) {
                out += "* " + QByteArray::number(i + 1) + " EXPUNGE\r\n";
                m_lastGone = m_messages.takeAt(i);
            } else {
                ++i;
            }
        }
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
        const QByteArray items = w.mid(at + 1).join(' ').toUpper();
        // RFC 3501 7.4.1: no EXPUNGE while a FETCH, STORE or SEARCH by number is answered.
        const bool byNumber = !byUid && (cmd == "FETCH" || cmd == "STORE" || cmd == "SEARCH");
        const bool mayTell = cmd != "SELECT" && cmd != "EXAMINE" && cmd != "LOGIN"
            && (!byNumber || (eagerExpunge && cmd == "FETCH" && items == "(UID)"));
        if (cmd == "SELECT" || cmd == "EXAMINE") // a new look at the mailbox: what went is simply not there
            tellExpunged();
        const QByteArray told = mayTell ? tellExpunged() : QByteArray();
        const auto done = [&](const QByteArray &untagged, const QByteArray &what) {
            send(index, told + untagged + tag + " OK " + what + " completed (0.001 + 0.000 secs).\r\n");
        };
        const bool namesAsked = byUid || upper.contains("UID");
        if ((cmd == "FETCH" || cmd == "STORE" || cmd == "SEARCH") && namesAsked && listing == Listing::Refused) {
            send(index, told + tag + (refuseWithBad ? " BAD Error in IMAP command: Unknown item\r\n" : " NO UIDs are not available\r\n"));
            return;
        }
        if (cmd == "LOGIN" || cmd == "NOOP" || cmd == "CHECK") {
            done(QByteArray(), cmd);
        } else if (cmd == "CAPABILITY") {
            done("* CAPABILITY IMAP4rev1\r\n", cmd);
        } else if (cmd == "SELECT" || cmd == "EXAMINE") {
            done("* FLAGS (\\Answered \\Flagged \\Deleted \\Seen \\Draft)\r\n* " + QByteArray::number(m_messages.size())
                     + " EXISTS\r\n* 0 RECENT\r\n"
                     + (noUidValidity ? QByteArray() : "* OK [UIDVALIDITY " + uidValidity() + "] UIDs valid\r\n") + "* OK [UIDNEXT "
                     + QByteArray::number(m_uidNext) + "] Predicted next UID\r\n",
                 "[READ-WRITE] Select");
        } else if (cmd == "FETCH" && items.contains("[HEADER]")) {
            // The header up to its empty line; a message without one is all header.
            QByteArray out;
            for (const qsizetype p : positionsOf(w.value(at), byUid)) {
                const ModelMessage &m = m_messages[p - 1];
                const qsizetype empty = m.text.indexOf("\r\n\r\n");
                const QByteArray head = empty < 0 ? m.text : m.text.left(empty + 4);
                const QByteArray number = "* " + QByteArray::number(p) + " FETCH (";
                const QByteArray size = "RFC822.SIZE " + QByteArray::number(m.text.size());
                const QByteArray header = "BODY[HEADER] {" + QByteArray::number(head.size()) + "}\r\n" + head;
                if (!splitFetch)
                    out += number + size + " " + header + ")\r\n";
                else
                    out += number + (sizeFirst ? size : header) + ")\r\n" + number + "FLAGS (" + (m.flagged ? "\\Deleted" : "")
                        + "))\r\n" + number + (sizeFirst ? header : size) + ")\r\n";
            }
            done(out, byUid ? "UID FETCH" : "Fetch");
        } else if (cmd == "FETCH" && habits.textRefused
                   && (items.contains("BODY[]") || items.contains("BODY.PEEK[]") || QByteArray(items).replace("RFC822.SIZE", "").contains("RFC822"))) {
            send(index, told + tag + " NO Message cannot be read\r\n");
        } else if (cmd == "FETCH") {
            const bool text = items.contains("BODY") || QByteArray(items).replace("RFC822.SIZE", "").contains("RFC822");
            QList<QByteArray> lines;
            for (const qsizetype p : positionsOf(w.value(at), byUid)) {
                const ModelMessage &m = m_messages[p - 1];
                QByteArray parts;
                const auto add = [&parts](const QByteArray &part) { parts += (parts.isEmpty() ? "" : " ") + part; };
                if (!text && !listed(p, listing))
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
                lines << "* " + QByteArray::number(p) + " FETCH (" + parts + ")\r\n";
            }
            if (!text && aboveCount)
                lines << "* " + QByteArray::number(m_messages.size() + 1) + " FETCH (UID " + QByteArray::number(m_uidNext + 7) + ")\r\n";
            done(text ? lines.join() : ordered(lines), byUid ? "UID FETCH" : "Fetch");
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
            send(index, told + tag + " BAD Error in IMAP command\r\n");
        }
    }

    bool m_imap;
    QTcpServer m_server;
    QList<Connection> m_connections;
    QList<ModelMessage> m_messages;
    ModelMessage m_lastGone; // what a listing past the count names
    qint64 m_lastId = 0;
    qint64 m_lastKey = 0;
    qint64 m_uidNext = 1;
    qint64 m_uidValidity = 1700000001;
    qint64 m_nameNext = 1;
    qint64 m_deles = 0; // DELE commands of valid messages so far, for habits.deleRefusedEvery
    QByteArray m_namePrefix;
    int m_renames = 0;
};
