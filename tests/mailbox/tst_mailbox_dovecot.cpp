// Sessions against a real dovecot server on loopback (started and stopped by the test fixture):
// POP3, APOP, IMAP, plain and over TLS, deletion, size limits, refusals and resuming.
#include "DovecotFixture.h"
#include "MailTestSupport.h"

#include "base/AppFolders.h"
#include "base/Clock.h"

#include <QRegularExpression>
#include <QSslKey>
#include <QSslServer>
#include <QTest>

namespace {

DovecotFixture fixture;

cServerSettings settingsFor(const QString &protocol, const QString &user, qint64 sslType = 0)
{
    cServerSettings s;
    s.Server_Protocol = protocol;
    s.User_ID = user;
    s.User_Password = QStringLiteral("pw-") + user;
    s.IMAP_Mailbox = QStringLiteral("INBOX");
    s.Server_SSLType = sslType;
    s.MaximumSize = 100000;
    s.MessagesPerSession = 100;
    return s;
}

// The port of the protocol's server without TLS.
quint16 plainPort(const QString &protocol)
{
    return fixture.port(protocol == "IMAP" ? "imap" : "pop3");
}

QByteArray mail(int n, const QByteArray &subject = "Hello", const QByteArray &body = "Body")
{
    return "From: sender@example.com\r\nTo: box@example.com\r\nSubject: " + subject + ' ' + QByteArray::number(n)
        + "\r\n\r\n" + body + ' ' + QByteArray::number(n) + "\r\n";
}

// The RETR answer: the stored size, then the message with the server's dot-stuffing.
QByteArray pop3Answer(const QByteArray &stored)
{
    QByteArray stuffed = stored;
    stuffed.replace("\r\n.", "\r\n..");
    return "+OK " + QByteArray::number(stored.size()) + " octets\r\n" + stuffed + ".\r\n";
}

QByteArray imapAnswer(int n, const QByteArray &stored)
{
    return "* " + QByteArray::number(n) + " FETCH (RFC822 {" + QByteArray::number(stored.size()) + "}\r\n" + stored + ")\r";
}

// A POP3 server that refuses commands dovecot would answer (TOP and UIDL are optional in RFC 1939):
// dovecot behind a relay on loopback that answers the lines refuses() picks itself with -ERR, and
// passes every other line through, both ways. connection counts the relay's connections from 0.
class RefusingRelay : public QObject
{
public:
    using Refuses = std::function<bool(int connection, const QByteArray &line)>;
    RefusingRelay(quint16 target, Refuses refuses) : m_target(target), m_refuses(std::move(refuses))
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *client = m_server.nextPendingConnection())
                relay(client);
        });
    }
    quint16 port() const { return m_server.serverPort(); }

private:
    void relay(QTcpSocket *client)
    {
        auto *server = new QTcpSocket(client);
        auto *pending = new QByteArray;
        const int connection = m_connections++;
        connect(client, &QObject::destroyed, this, [pending] { delete pending; });
        connect(server, &QTcpSocket::readyRead, client, [client, server] { client->write(server->readAll()); });
        connect(client, &QTcpSocket::readyRead, server, [this, client, server, pending, connection] {
            *pending += client->readAll();
            for (qsizetype eol; (eol = pending->indexOf("\r\n")) >= 0;) {
                const QByteArray line = pending->left(eol + 2);
                pending->remove(0, eol + 2);
                if (m_refuses(connection, line.chopped(2).toUpper()))
                    client->write("-ERR Unknown command\r\n");
                else
                    server->write(line);
            }
        });
        connect(server, &QTcpSocket::disconnected, client, &QTcpSocket::disconnectFromHost);
        connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
        server->connectToHost(QHostAddress::LocalHost, m_target);
    }

    QTcpServer m_server;
    quint16 m_target;
    Refuses m_refuses;
    int m_connections = 0;
};

} // namespace

class TestDovecot : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(fixture.load(QStringLiteral(QUORVANE_DOVECOT_DIR)), qPrintable(fixture.error));
        fixture.trustCa();
        QVERIFY(AppFolders::ensure());
        Clock::setFixed(pinnedMoment());
    }

    void walk_data();
    void walk();
    void untrustedCertificateSendsNothing_data();
    void untrustedCertificateSendsNothing();
    void wrongHostNameSendsNothing();
    void deletionLeavesOnlyNonBounces_data();
    void deletionLeavesOnlyNonBounces();
    void sizeLimit_data();
    void sizeLimit();
    void wrongPassword_data();
    void wrongPassword();
    void resumeAfterNewMail_data();
    void resumeAfterNewMail();
    void namesGivenAnew_data();
    void namesGivenAnew();
    void neverNamedListRefusedOnce();
    void copyPutBackAfterABounce();
    void bounceOfAMovedMessagesSize();
    void quotedImapArguments();
};

void TestDovecot::walk_data()
{
    QTest::addColumn<QString>("protocol");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QByteArray>("port");
    QTest::addColumn<qint64>("sslType");
    QTest::newRow("POP3") << "POP3" << "user01" << QByteArray("pop3") << qint64(0);
    QTest::newRow("APOP") << "APOP" << "user02" << QByteArray("pop3") << qint64(0);
    QTest::newRow("POP3S negotiated") << "POP3" << "user03" << QByteArray("pop3s") << qint64(3);
    QTest::newRow("APOP over TLS 1.2") << "APOP" << "user04" << QByteArray("pop3s") << qint64(5);
    QTest::newRow("IMAP") << "IMAP" << "user05" << QByteArray("imap") << qint64(0);
    QTest::newRow("IMAPS, old SSL row") << "IMAP" << "user06" << QByteArray("imaps") << qint64(2);
}

void TestDovecot::walk()
{
    QFETCH(QString, protocol);
    QFETCH(QString, user);
    QFETCH(QByteArray, port);
    QFETCH(qint64, sslType);
    const QList<QByteArray> seeded = {mail(1), mail(2, "Dots", ".leading dot\r\n..two"), mail(3)};
    fixture.seed(user, seeded);
    SessionDriver d(settingsFor(protocol, user, sslType), QStringLiteral("127.0.0.1"), fixture.port(port.constData()));
    d.start();
    QTRY_VERIFY_WITH_TIMEOUT(d.done(), 60000);

    const bool imap = protocol == "IMAP";
    QList<QByteArray> expected;
    for (int i = 0; i < seeded.size(); ++i)
        expected << (imap ? imapAnswer(i + 1, seeded[i]) : pop3Answer(seeded[i]));
    if (imap) { // the server adds the flags it set to the FETCH data
        static const QRegularExpression flags(QStringLiteral("FLAGS \\([^)]*\\) "));
        for (QByteArray &m : d.handler.messages)
            m = QString::fromLatin1(m).replace(flags, QString()).toLatin1();
    }
    QCOMPARE(d.handler.messages, expected);
    QCOMPARE(d.handler.reconnects.size(), 0);
    QCOMPARE(d.handler.lastPointer, (MailboxPointerState{4, 3, 3, 0}));
    QCOMPARE(d.handler.events.last(), QString("finish"));
    const QString password = "pw-" + user;
    for (const QString &l : d.handler.logs)
        QVERIFY2(!l.contains(password), qPrintable(l));
    const QStringList commands = d.handler.commandLogs();
    if (protocol == "POP3")
        QCOMPARE(commands.mid(0, 3), QStringList({"USER " + user, "PASS " + QString(password.size(), '*'), "STAT"}));
    else if (protocol == "APOP")
        QCOMPARE(commands.mid(0, 2), QStringList({"APOP " + user + ' ' + QString(32, '*'), "STAT"}));
    else
        QCOMPARE(commands, QStringList({"A0001 LOGIN " + user + ' ' + QString(password.size(), '*'), "A0002 SELECT INBOX",
                                        "A0003 FETCH 1:* (UID)", "A0004 FETCH 1 RFC822", "A0005 FETCH 2 RFC822",
                                        "A0006 FETCH 3 RFC822", "A0007 EXPUNGE", "A0008 CLOSE", "A0009 LOGOUT"}));
    QCOMPARE(fixture.stored(user).size(), 3);
}

void TestDovecot::untrustedCertificateSendsNothing_data()
{
    QTest::addColumn<QString>("protocol");
    QTest::addColumn<QByteArray>("port");
    QTest::newRow("POP3S") << "POP3" << QByteArray("pop3s");
    QTest::newRow("IMAPS") << "IMAP" << QByteArray("imaps");
}

void TestDovecot::untrustedCertificateSendsNothing()
{
    QFETCH(QString, protocol);
    QFETCH(QByteArray, port);
    const QSslConfiguration trusted = QSslConfiguration::defaultConfiguration();
    QSslConfiguration plain = trusted;
    plain.setCaCertificates(QSslConfiguration::systemCaCertificates());
    QSslConfiguration::setDefaultConfiguration(plain);
    fixture.seed("user07", {mail(1)});
    SessionDriver d(settingsFor(protocol, "user07", 3), QStringLiteral("127.0.0.1"), fixture.port(port.constData()));
    d.start();
    QSslConfiguration::setDefaultConfiguration(trusted);
    QTRY_VERIFY_WITH_TIMEOUT(d.done(), 60000);
    QCOMPARE(d.handler.commandLogs(), QStringList());
    QVERIFY(d.handler.messages.isEmpty());
    // The status line says why, as the log does.
    const QString reason = "The issuer certificate of a locally looked up certificate could not be found; "
                           "No certificates could be verified";
    QCOMPARE(d.handler.logs.first(), " ~ Status: TLS: " + reason);
    QCOMPARE(d.handler.statuses().last(), "-1:Error - Error opening connection. " + reason);
    QCOMPARE(d.handler.logs.last(), QString("[Error #101] Error opening connection. - Stage: 00"));
}

void TestDovecot::wrongHostNameSendsNothing()
{
    // A server whose certificate chains to the trusted CA but names another host.
    QFile certFile(fixture.values.value("othercert"));
    QFile keyFile(fixture.values.value("otherkey"));
    QVERIFY(certFile.open(QIODevice::ReadOnly) && keyFile.open(QIODevice::ReadOnly));
    QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
    conf.setLocalCertificate(QSslCertificate(certFile.readAll()));
    conf.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Rsa));
    QSslServer server;
    server.setSslConfiguration(conf);
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    QByteArray received;
    connect(&server, &QSslServer::pendingConnectionAvailable, this, [&] {
        while (QTcpSocket *c = server.nextPendingConnection()) {
            c->write("+OK ready\r\n");
            connect(c, &QTcpSocket::readyRead, this, [&received, c] { received += c->readAll(); });
        }
    });
    SessionDriver d(settingsFor("POP3", "user16", 3), QStringLiteral("127.0.0.1"), server.serverPort());
    d.start();
    QTRY_VERIFY_WITH_TIMEOUT(d.done(), 60000);
    QTest::qWait(100);
    QVERIFY(received.isEmpty());
    QCOMPARE(d.handler.commandLogs(), QStringList());
    const QString reason = "The host name did not match any of the valid hosts for this certificate";
    QCOMPARE(d.handler.logs.first(), " ~ Status: TLS: " + reason);
    QCOMPARE(d.handler.statuses().last(), "-1:Error - Error opening connection. " + reason);
}

void TestDovecot::deletionLeavesOnlyNonBounces_data()
{
    QTest::addColumn<QString>("protocol");
    QTest::addColumn<QString>("user");
    QTest::addColumn<int>("perSession");
    QTest::addColumn<int>("sessions");
    // Bounces are 1, 2, 3, 5 and 6 of 7; one connection marks at most perSession + 1.
    QTest::newRow("POP3, 1 per session") << "POP3" << "user08" << 1 << 3;
    QTest::newRow("POP3, 0 per session") << "POP3" << "user09" << 0 << 6;
    QTest::newRow("IMAP in one session") << "IMAP" << "user10" << 1 << 1;
}

void TestDovecot::deletionLeavesOnlyNonBounces()
{
    QFETCH(QString, protocol);
    QFETCH(QString, user);
    QFETCH(int, perSession);
    QFETCH(int, sessions);
    QList<QByteArray> seeded;
    for (int i = 1; i <= 7; ++i)
        seeded << mail(i, (i == 4 || i == 7) ? "Keep" : "BOUNCE");
    fixture.seed(user, seeded);
    cServerSettings s = settingsFor(protocol, user);
    s.DeleteBounces = true;
    s.MessagesPerSession = perSession;
    SessionDriver d(s, QStringLiteral("127.0.0.1"), plainPort(protocol));
    d.handler.isBounce = [](const QByteArray &m) { return m.contains("Subject: BOUNCE"); };
    d.start();
    QTRY_VERIFY_WITH_TIMEOUT(d.done(), 60000);
    QCOMPARE(d.sessions.size(), sessions);
    QCOMPARE(d.handler.messages.size(), 7); // every message read exactly once
    QCOMPARE(fixture.stored(user), QList<QByteArray>({seeded[3], seeded[6]}));
    if (protocol == "IMAP") {
        QStringList stores;
        for (const QString &c : d.handler.commandLogs())
            if (c.contains(" STORE "))
                stores << c.mid(6);
        QCOMPARE(stores, QStringList({"STORE 1 +FLAGS (\\Deleted)", "STORE 2 +FLAGS (\\Deleted)", "STORE 3 +FLAGS (\\Deleted)",
                                      "STORE 5 +FLAGS (\\Deleted)", "STORE 6 +FLAGS (\\Deleted)"}));
        QVERIFY(d.handler.logs.contains(" ~ Status: Messages deleted = 5 of 7"));
        QCOMPARE(d.handler.lastPointer, (MailboxPointerState{8, 2, 7, 5}));
    } else {
        QCOMPARE(d.handler.lastPointer.pointer - d.handler.lastPointer.deleted, qint64(3)); // the next start
    }
}

void TestDovecot::sizeLimit_data()
{
    QTest::addColumn<QString>("protocol");
    QTest::addColumn<QString>("user");
    QTest::newRow("POP3 skips") << "POP3" << "user11";
    QTest::newRow("IMAP truncates") << "IMAP" << "user12";
}

void TestDovecot::sizeLimit()
{
    QFETCH(QString, protocol);
    QFETCH(QString, user);
    const QByteArray small = mail(1);
    const QByteArray big = mail(2, "Big", QByteArray(500, 'x'));
    fixture.seed(user, {small, big});
    cServerSettings s = settingsFor(protocol, user);
    s.SkipMessages = true;
    s.MaximumSize = 200;
    SessionDriver d(s, QStringLiteral("127.0.0.1"), plainPort(protocol));
    d.start();
    QTRY_VERIFY_WITH_TIMEOUT(d.done(), 60000);
    if (protocol == "POP3") {
        QCOMPARE(d.handler.messages, QList<QByteArray>({pop3Answer(small)}));
        QVERIFY(d.handler.logs.contains(" ~ Status: Message skipped. (Size > 200)"));
    } else {
        QCOMPARE(d.handler.commandLogs().value(3), QString("A0004 FETCH 1 BODY[]<0.200>"));
        QCOMPARE(d.handler.messages.size(), 2);
        QVERIFY(d.handler.messages[1].contains("{200}\r\n" + big.left(200) + ")"));
    }
    QCOMPARE(d.handler.lastPointer, (MailboxPointerState{3, 2, 2, 0}));
}

void TestDovecot::wrongPassword_data()
{
    QTest::addColumn<QString>("protocol");
    QTest::addColumn<QByteArray>("port");
    QTest::addColumn<qint64>("sslType");
    QTest::addColumn<QString>("status");
    QTest::newRow("POP3") << "POP3" << QByteArray("pop3") << qint64(0) << "-1:-ERR [AUTH] Authentication failed.";
    QTest::newRow("APOP over TLS") << "APOP" << QByteArray("pop3s") << qint64(3) << "-1:-ERR [AUTH] Authentication failed.";
    QTest::newRow("IMAPS") << "IMAP" << QByteArray("imaps") << qint64(3) << "-1:Authentication failed.";
}

void TestDovecot::wrongPassword()
{
    QFETCH(QString, protocol);
    QFETCH(QByteArray, port);
    QFETCH(qint64, sslType);
    QFETCH(QString, status);
    fixture.seed("user13", {mail(1)});
    cServerSettings s = settingsFor(protocol, "user13", sslType);
    s.User_Password = "wrong";
    SessionDriver d(s, QStringLiteral("127.0.0.1"), fixture.port(port.constData()));
    d.start(MailboxPointerState{6, 5, 5, 0});
    QTRY_VERIFY_WITH_TIMEOUT(d.done(), 60000);
    QCOMPARE(d.handler.statuses().last(), status);
    QCOMPARE(d.handler.lastPointer, (MailboxPointerState{6, 5, 5, 0})); // the resume point survives
    QVERIFY(d.handler.messages.isEmpty());
}

void TestDovecot::resumeAfterNewMail_data()
{
    QTest::addColumn<QString>("protocol");
    QTest::addColumn<QString>("user");
    QTest::newRow("POP3") << "POP3" << "user14";
    QTest::newRow("IMAP") << "IMAP" << "user15";
}

void TestDovecot::resumeAfterNewMail()
{
    QFETCH(QString, protocol);
    QFETCH(QString, user);
    fixture.seed(user, {mail(1), mail(2)});
    const quint16 port = plainPort(protocol);
    SessionDriver first(settingsFor(protocol, user), QStringLiteral("127.0.0.1"), port);
    first.start();
    QTRY_VERIFY_WITH_TIMEOUT(first.done(), 60000);
    QCOMPARE(first.handler.lastPointer, (MailboxPointerState{3, 2, 2, 0}));

    // Nothing new: one past the last message is no new mail, not a re-read.
    SessionDriver idle(settingsFor(protocol, user), QStringLiteral("127.0.0.1"), port);
    idle.start(first.handler.lastState);
    QTRY_VERIFY_WITH_TIMEOUT(idle.done(), 60000);
    QVERIFY(idle.handler.messages.isEmpty());
    QVERIFY(idle.handler.statuses().contains("0:No new messages available on server."));

    fixture.add(user, {mail(3), mail(4)});
    SessionDriver second(settingsFor(protocol, user), QStringLiteral("127.0.0.1"), port);
    second.start(idle.handler.lastState);
    QTRY_VERIFY_WITH_TIMEOUT(second.done(), 60000);
    QCOMPARE(second.handler.messages.size(), 2);
    QVERIFY(second.handler.messages[0].contains("Subject: Hello 3"));
    QVERIFY(second.handler.messages[1].contains("Subject: Hello 4"));
    QCOMPARE(second.handler.lastPointer, (MailboxPointerState{5, 2, 2, 0}));
}

// Bounces of one template to addresses of one length: one size.
QByteArray bounce(int n)
{
    return "From: MAILER-DAEMON\r\nTo: box@example.com\r\nSubject: Undelivered Mail " + QByteArray::number(n)
        + "\r\n\r\nThe address failed: a" + QByteArray::number(n) + "@example.org\r\n";
}

QByteArray kept(int n)
{
    return "From: friend@example.com\r\nTo: box@example.com\r\nSubject: Hello " + QByteArray::number(n) + "\r\n\r\nSee you "
        + QByteArray::number(n) + "\r\n";
}

// The user's own mail of a bounce's size.
QByteArray keptOfSize(int n, qsizetype size)
{
    const QByteArray head = kept(n).chopped(2);
    return head + QByteArray(qMax<qsizetype>(0, size - head.size() - 2), 'x') + "\r\n";
}

void TestDovecot::namesGivenAnew_data()
{
    QTest::addColumn<bool>("deleting");
    QTest::addColumn<bool>("cut");        // the first session is closed as Hello 2 arrives, B1's deletion left
    QTest::addColumn<bool>("allRemoved"); // another program removes all, and the index is rebuilt; else only rebuilt
    QTest::addColumn<QList<QByteArray>>("arriving");
    QTest::addColumn<QList<QByteArray>>("nextRead");
    QTest::addColumn<QList<QByteArray>>("left");
    QTest::addColumn<bool>("noTop"); // the next session reaches dovecot through a relay that refuses TOP
    QTest::addColumn<QString>("user"); // user20's names are its UIDs alone; user24's carry the index's UIDVALIDITY
    QTest::newRow("a deletion left, all removed, a bounce of its size under its name")
        << true << true << true << QList<QByteArray>{bounce(3), kept(4)} << QList<QByteArray>{bounce(3), kept(4)}
        << QList<QByteArray>{kept(4)} << false << "user20";
    // Without TOP the message itself proves it: the user's own mail under B1's name and size is read
    // and kept.
    QTest::newRow("no TOP, a deletion left, all removed, a kept message of its size under its name")
        << true << true << true << QList<QByteArray>{keptOfSize(3, bounce(1).size())} << QList<QByteArray>{keptOfSize(3, bounce(1).size())}
        << QList<QByteArray>{keptOfSize(3, bounce(1).size())} << true << "user20";
    QTest::newRow("deletion off, all removed, new ones of their sizes under their names")
        << false << false << true << QList<QByteArray>{bounce(3), kept(4)} << QList<QByteArray>{bounce(3), kept(4)}
        << QList<QByteArray>{bounce(3), kept(4)} << false << "user20";
    QTest::newRow("the index rebuilt, nothing removed") << false << false << false << QList<QByteArray>{kept(3)}
                                                        << QList<QByteArray>{kept(3)}
                                                        << QList<QByteArray>{bounce(1), kept(2), kept(3)} << false << "user20";
    QTest::newRow("no TOP, the index rebuilt, nothing removed") << false << false << false << QList<QByteArray>{kept(3)}
                                                                << QList<QByteArray>{kept(3)}
                                                                << QList<QByteArray>{bounce(1), kept(2), kept(3)} << true << "user20";
    // Names that carry the index's validity are all new after a rebuild: each message is known by its
    // header, so nothing handled is read or listed again, and a deletion left is done once its message
    // is read again and matches.
    QTest::newRow("names given anew, nothing removed") << false << false << false << QList<QByteArray>{kept(3)}
                                                       << QList<QByteArray>{kept(3)}
                                                       << QList<QByteArray>{bounce(1), kept(2), kept(3)} << false << "user24";
    // Hello 2 was not handed over before the cut.
    QTest::newRow("names given anew, a deletion left") << true << true << false << QList<QByteArray>{kept(3)}
                                                       << QList<QByteArray>{kept(2), kept(3)} << QList<QByteArray>{kept(2), kept(3)} << false
                                                       << "user25";
    QTest::newRow("no TOP, names given anew, nothing removed") << false << false << false << QList<QByteArray>{kept(3)}
                                                               << QList<QByteArray>{kept(3)}
                                                               << QList<QByteArray>{bounce(1), kept(2), kept(3)} << true << "user26";
}

// A user whose POP3 names are its UIDs alone: a rebuilt index names the messages from 1 again. Old
// names with their sizes then land on new messages of the same size; their headers (TOP, or the
// message itself where TOP is refused) tell them apart, so the next session reads them and deletes
// nothing it did not read. Where nothing was removed, the names still name the same messages, and
// nothing is read again. Names that carry the index's validity are all new after a rebuild, and the
// headers handed on know the messages handled.
void TestDovecot::namesGivenAnew()
{
    QFETCH(bool, deleting);
    QFETCH(bool, cut);
    QFETCH(bool, allRemoved);
    QFETCH(QList<QByteArray>, arriving);
    QFETCH(QList<QByteArray>, nextRead);
    QFETCH(QList<QByteArray>, left);
    QFETCH(bool, noTop);
    QFETCH(QString, user);
    fixture.seed(user, {bounce(1), kept(2)});
    cServerSettings s = settingsFor("POP3", user);
    s.DeleteBounces = deleting;
    SessionDriver d(s, QStringLiteral("127.0.0.1"), plainPort("POP3"));
    bool closed = false;
    d.handler.isBounce = [&](const QByteArray &m) {
        if (cut && m.contains("Subject: Hello 2")) {
            d.sessions.last()->close();
            closed = true;
        }
        return m.contains("Subject: Undelivered");
    };
    d.start();
    QTRY_VERIFY_WITH_TIMEOUT(cut ? closed : d.done(), 60000);
    QCOMPARE(d.handler.lastState.pendingDeletions.size(), cut ? 1 : 0);
    const QByteArray firstName = d.handler.lastState.handled.value(0);
    if (user == "user20")
        QCOMPARE(firstName, QByteArray("00000001")); // the UID alone

    if (allRemoved) {
        fixture.seed(user, arriving); // a new maildir: its index is new too
    } else {
        if (user != "user20") {
            // A new index takes the clock's second for its UIDVALIDITY: one made within the first
            // session's second could be given the old one, and the names with it.
            QVERIFY(!firstName.isEmpty());
            const qint64 second = QDateTime::currentSecsSinceEpoch();
            QTRY_VERIFY_WITH_TIMEOUT(QDateTime::currentSecsSinceEpoch() > second, 60000);
        }
        fixture.rebuildIndex(user);
        fixture.add(user, arriving);
    }
    RefusingRelay relay(plainPort("POP3"), [](int, const QByteArray &line) { return line.startsWith("TOP "); });
    SessionDriver next(s, QStringLiteral("127.0.0.1"), noTop ? relay.port() : plainPort("POP3"));
    next.handler.isBounce = d.handler.isBounce;
    next.start(d.handler.lastState);
    QTRY_VERIFY_WITH_TIMEOUT(next.done(), 60000);
    QList<QByteArray> read;
    for (const QByteArray &m : std::as_const(next.handler.messages))
        read << m.mid(m.indexOf("\r\n") + 2).chopped(3).replace("\r\n..", "\r\n.");
    const bool anew = allRemoved || user != "user20";
    if (anew && !allRemoved) // the index's new validity names the first message anew
        QVERIFY(next.handler.lastState.handled.value(0) != firstName);
    QVERIFY2(read == nextRead, qPrintable(QString::fromLatin1(read.join("\n----\n"))));
    QCOMPARE(fixture.stored(user), left);
    // Each deletion follows the reading of that message.
    const QStringList commands = next.handler.commandLogs();
    for (const QString &c : commands)
        if (c.startsWith("DELE "))
            QVERIFY2(commands.indexOf("RETR " + c.mid(5)) >= 0 && commands.indexOf("RETR " + c.mid(5)) < commands.indexOf(c),
                     qPrintable(commands.join('|')));
    QCOMPARE(next.handler.logs.filter("names given anew").size(), anew ? 1 : 0);
    // Known by their headers, nothing handled is read again.
    QVERIFY2(next.handler.logs.filter("may be read again").isEmpty(), qPrintable(next.handler.logs.join('\n')));
    // Without TOP the message itself proves a name, or, where no name serves, each message is read and
    // looked up by its header.
    static const QRegularExpression noTopSaid(
        QStringLiteral("\\(TOP\\): the messages (handled before are proved by the message itself|not known by their headers are read)"));
    QCOMPARE(next.handler.logs.filter(noTopSaid).size(), noTop ? 1 : 0);
    for (const QString &st : next.handler.statuses())
        QVERIFY2(!st.startsWith("-1:"), qPrintable(st));
}

// A server without UIDL that refused LIST in the first session, which then handed on no sizes:
// another program removes two messages and three arrive. Nothing places the start, so the next
// session reads from message 1 once (said), every new message among what it reads, and hands on
// sizes and headers by which the one after it reads only what arrives.
void TestDovecot::neverNamedListRefusedOnce()
{
    const QString user = QStringLiteral("user21");
    fixture.seed(user, {kept(1), bounce(2), kept(3), kept(4), bounce(5)});
    RefusingRelay relay(plainPort("POP3"),
                        [](int connection, const QByteArray &line) { return line == "UIDL" || (connection == 0 && line == "LIST"); });
    cServerSettings s = settingsFor("POP3", user);
    s.DeleteBounces = true;
    const auto isBounce = [](const QByteArray &m) { return m.contains("Subject: Undelivered"); };
    SessionDriver first(s, QStringLiteral("127.0.0.1"), relay.port());
    first.handler.isBounce = isBounce;
    first.start();
    QTRY_VERIFY_WITH_TIMEOUT(first.done(), 60000);
    QCOMPARE(first.handler.messages.size(), 5);
    QCOMPARE(fixture.stored(user), (QList<QByteArray>{kept(1), kept(3), kept(4)}));

    fixture.removeFirst(user);
    fixture.removeFirst(user);
    fixture.add(user, {kept(6), bounce(7), kept(8)});
    SessionDriver second(s, QStringLiteral("127.0.0.1"), relay.port());
    second.handler.isBounce = isBounce;
    second.start(first.handler.lastState);
    QTRY_VERIFY_WITH_TIMEOUT(second.done(), 60000);
    QStringList subjects;
    for (const QByteArray &m : std::as_const(second.handler.messages))
        subjects << QString::fromLatin1(m.mid(m.indexOf("Subject: ") + 9, m.indexOf("\r\n", m.indexOf("Subject: ")) - m.indexOf("Subject: ") - 9));
    QCOMPARE(subjects, (QStringList{"Hello 4", "Hello 6", "Undelivered Mail 7", "Hello 8"}));
    QCOMPARE(second.handler.logs.filter("may be read again from message 1 on").size(), 1);
    QCOMPARE(fixture.stored(user), (QList<QByteArray>{kept(4), kept(6), kept(8)}));

    fixture.add(user, {bounce(9)});
    SessionDriver third(s, QStringLiteral("127.0.0.1"), relay.port());
    third.handler.isBounce = isBounce;
    third.start(second.handler.lastState);
    QTRY_VERIFY_WITH_TIMEOUT(third.done(), 60000);
    QCOMPARE(third.handler.messages.size(), 1);
    QVERIFY(third.handler.messages.first().contains("Subject: Undelivered Mail 9"));
    QCOMPARE(third.handler.logs.filter("again").size(), 0);
    QCOMPARE(fixture.stored(user), (QList<QByteArray>{kept(4), kept(6), kept(8)}));
    for (const QString &st : second.handler.statuses() + third.handler.statuses())
        QVERIFY2(!st.startsWith("-1:"), qPrintable(st));
}

// Another client's IMAP commands, one after another, each answered OK; false at the first that is not.
bool imapAsAnotherClient(const QString &user, const QList<QByteArray> &commands)
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), plainPort("IMAP"));
    if (!socket.waitForConnected(30000))
        return false;
    QByteArray got;
    const auto await = [&](const QByteArray &prefix) {
        for (int waits = 0; waits < 300; ++waits) {
            qsizetype at = 0;
            for (qsizetype eol; (eol = got.indexOf("\r\n", at)) >= 0; at = eol + 2)
                if (got.mid(at, eol - at).startsWith(prefix))
                    return got.mid(at, eol - at).mid(prefix.size()).startsWith("OK");
            if (!socket.waitForReadyRead(100) && socket.state() != QAbstractSocket::ConnectedState)
                return false;
            got += socket.readAll();
        }
        return false;
    };
    if (!await("* "))
        return false;
    QList<QByteArray> all{"LOGIN " + user.toLatin1() + " pw-" + user.toLatin1()};
    all += commands;
    all << "LOGOUT";
    for (qsizetype i = 0; i < all.size(); ++i) {
        const QByteArray tag = "c" + QByteArray::number(i);
        got.clear();
        socket.write(tag + ' ' + all[i] + "\r\n");
        if (!await(tag + ' '))
            return false;
    }
    return true;
}

// The user moves messages 1 to 40 of 43 to another folder in an IMAP client, a bounce arrives, and
// message 20 is moved back: dovecot gives it a new UID at the end, its bytes unchanged. The next POP3
// session, refused UIDL, finds it has the header of a message handled before, which places nothing:
// the bounce is read.
void TestDovecot::copyPutBackAfterABounce()
{
    const QString user = QStringLiteral("user22");
    QList<QByteArray> first;
    for (int n = 1; n <= 43; ++n)
        first << kept(n);
    fixture.seed(user, first);
    RefusingRelay relay(plainPort("POP3"), [](int connection, const QByteArray &line) { return connection == 1 && line == "UIDL"; });
    cServerSettings s = settingsFor("POP3", user);
    const auto isBounce = [](const QByteArray &m) { return m.contains("Subject: Undelivered"); };
    SessionDriver one(s, QStringLiteral("127.0.0.1"), relay.port());
    one.handler.isBounce = isBounce;
    one.start();
    QTRY_VERIFY_WITH_TIMEOUT(one.done(), 60000);
    QCOMPARE(one.handler.messages.size(), 43);

    QVERIFY(imapAsAnotherClient(user, {"CREATE Archive", "SELECT INBOX", "MOVE 1:40 Archive"}));
    fixture.add(user, {bounce(44)});
    // INBOX is looked at first, so that the bounce has its UID before message 20 comes back.
    QVERIFY(imapAsAnotherClient(user, {"SELECT INBOX", "SELECT Archive", "MOVE 20 INBOX"}));

    SessionDriver two(s, QStringLiteral("127.0.0.1"), relay.port());
    two.handler.isBounce = isBounce;
    two.start(one.handler.lastState);
    QTRY_VERIFY_WITH_TIMEOUT(two.done(), 60000);
    QCOMPARE(two.handler.commandLogs().filter("UIDL").size(), 1);
    QStringList subjects;
    for (const QByteArray &m : std::as_const(two.handler.messages))
        subjects << QString::fromLatin1(m.mid(m.indexOf("Subject: ") + 9, m.indexOf("\r\n", m.indexOf("Subject: ")) - m.indexOf("Subject: ") - 9));
    QVERIFY2(subjects.contains("Undelivered Mail 44"), qPrintable(subjects.join(", ") + "\n" + two.handler.logs.join('\n')));
    for (const QString &st : two.handler.statuses())
        QVERIFY2(!st.startsWith("-1:"), qPrintable(st));
}

// UIDL refused for good, deletion off: 43 messages of sizes that differ are read; in an IMAP client
// the user moves 33 to 43 to another folder, a bounce of message 33's size arrives, and the folder's
// second (handled message 34) is moved back. The next session knows each message by its header: the
// bounce is read, and nothing else; the one after reads nothing. The headers are asked in a pipeline.
void TestDovecot::bounceOfAMovedMessagesSize()
{
    const QString user = QStringLiteral("user23");
    QList<QByteArray> first;
    for (int n = 1; n <= 43; ++n)
        first << keptOfSize(n, 150 + n);
    fixture.seed(user, first);
    RefusingRelay relay(plainPort("POP3"), [](int, const QByteArray &line) { return line == "UIDL"; });
    cServerSettings s = settingsFor("POP3", user);
    s.DeleteBounces = false;
    const auto isBounce = [](const QByteArray &m) { return m.contains("Subject: Undelivered"); };
    SessionDriver one(s, QStringLiteral("127.0.0.1"), relay.port());
    one.handler.isBounce = isBounce;
    one.start();
    QTRY_VERIFY_WITH_TIMEOUT(one.done(), 60000);
    QCOMPARE(one.handler.messages.size(), 43);

    QVERIFY(imapAsAnotherClient(user, {"CREATE Archive", "SELECT INBOX", "MOVE 33:43 Archive"}));
    const QByteArray head = bounce(44).chopped(2);
    fixture.add(user, {head + QByteArray(150 + 33 - head.size() - 2, 'x') + "\r\n"});
    QVERIFY(imapAsAnotherClient(user, {"SELECT INBOX", "SELECT Archive", "MOVE 2 INBOX"}));

    MailboxPointerState state = one.handler.lastState;
    for (int session = 2; session <= 3; ++session) {
        SessionDriver d(s, QStringLiteral("127.0.0.1"), relay.port());
        d.handler.isBounce = isBounce;
        d.start(state);
        QTRY_VERIFY_WITH_TIMEOUT(d.done(), 60000);
        QStringList subjects;
        for (const QByteArray &m : std::as_const(d.handler.messages))
            subjects << QString::fromLatin1(m.mid(m.indexOf("Subject: ") + 9, m.indexOf("\r\n", m.indexOf("Subject: ")) - m.indexOf("Subject: ") - 9));
        QVERIFY2(subjects == (session == 2 ? QStringList{"Undelivered Mail 44"} : QStringList()),
                 qPrintable(subjects.join(", ") + "\n" + d.handler.logs.join('\n')));
        for (const QString &st : d.handler.statuses())
            QVERIFY2(!st.startsWith("-1:"), qPrintable(st));
        // dovecot offers PIPELINING: the header questions go out before the first is answered.
        const qsizetype firstTop = d.handler.logs.indexOf(QRegularExpression(QStringLiteral("> TOP .*")));
        QVERIFY2(firstTop >= 0 && d.handler.logs.value(firstTop + 1).startsWith(QLatin1String("> TOP ")),
                 qPrintable(d.handler.logs.join('\n')));
        state = d.handler.lastState;
    }
}

void TestDovecot::quotedImapArguments()
{
    fixture.seed("spaced", {mail(1)});
    cServerSettings s = settingsFor("IMAP", "spaced");
    s.User_Password = QStringLiteral("a b\"c\\d");
    SessionDriver d(s, QStringLiteral("127.0.0.1"), fixture.port("imap"));
    d.start();
    QTRY_VERIFY_WITH_TIMEOUT(d.done(), 60000);
    QCOMPARE(d.handler.commandLogs().value(0), QString("A0001 LOGIN spaced *******"));
    QCOMPARE(d.handler.messages.size(), 1);
}

QTEST_GUILESS_MAIN(TestDovecot)
#include "tst_mailbox_dovecot.moc"
