// Downloads 10,000 small messages from a loopback dovecot server over POP3 and IMAP, plain and TLS,
// and prints the messages per second of each. Needs dovecot (scripts/deps.sh installs it).
#include "DovecotFixture.h"
#include "base/AppFolders.h"
#include "mailbox/MAIL_Socket.h"
#include "mailbox/cInterfaceHandler.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int kMessages = 10000;

class CountingHandler : public cInterfaceHandler
{
public:
    int messages = 0;
    int reconnects = 0;
    bool done = false;
    QEventLoop *loop = nullptr;

protected:
    bool NewMessage(const QByteArray &) override
    {
        ++messages;
        return false;
    }
    void Reconnect(const MailboxPointerState &) override
    {
        ++reconnects;
        loop->quit();
    }
    void Finish() override
    {
        done = true;
        loop->quit();
    }
};

void seed(const DovecotFixture &fixture, const QString &user)
{
    QList<QByteArray> messages;
    messages.reserve(kMessages);
    for (int i = 0; i < kMessages; ++i)
        messages << "From: mailer-daemon@example.com\r\nTo: list@example.com\r\nSubject: Delivery failure "
                + QByteArray::number(i) + "\r\n\r\nThe message could not be delivered.\r\n";
    fixture.add(user, messages);
}

double run(const QString &protocol, const QString &user, quint16 port, qint64 sslType)
{
    cServerSettings s;
    s.Server_Protocol = protocol;
    s.User_ID = user;
    s.User_Password = QStringLiteral("pw-") + user;
    s.IMAP_Mailbox = QStringLiteral("INBOX");
    s.Server_SSLType = sslType;
    CountingHandler h;
    QEventLoop loop;
    h.loop = &loop;
    MAIL_Socket session(&h, s, 0, MailboxPointerState());
    QElapsedTimer t;
    t.start();
    session.connectToServer(QStringLiteral("127.0.0.1"), port);
    loop.exec();
    const double seconds = t.nsecsElapsed() / 1e9;
    if (h.messages != kMessages || !h.done)
        std::fprintf(stderr, "%s: only %d messages arrived\n", qPrintable(protocol), h.messages);
    return h.messages / seconds;
}

} // namespace

int main(int argc, char **argv)
{
    // Logs of the run go to a scratch home, never to the user's folders.
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toUtf8());
    QCoreApplication app(argc, argv);
    AppFolders::ensure();

    const QString dir = home.filePath(QStringLiteral("dovecot"));
    const QString script = QStringLiteral(QUORVANE_FIXTURE_SCRIPT);
    DovecotFixture fixture;
    if (QProcess::execute(script, {QStringLiteral("start"), dir}) != 0 || !fixture.load(dir)) {
        std::fprintf(stderr, "the dovecot server did not start\n");
        return 1;
    }
    fixture.trustCa();

    struct Case {
        const char *label;
        const char *protocol;
        const char *user;
        const char *port;
        qint64 ssl;
    };
    const Case cases[] = {
        {"POP3 plain", "POP3", "user95", "pop3", 0},
        {"POP3 TLS", "POP3", "user96", "pop3s", 3},
        {"IMAP plain", "IMAP", "user97", "imap", 0},
        {"IMAP TLS", "IMAP", "user98", "imaps", 3},
    };
    for (const Case &k : cases)
        seed(fixture, QString::fromLatin1(k.user));
    std::printf("Downloading %d small messages per run from dovecot on loopback:\n", kMessages);
    for (const Case &k : cases) {
        const double rate = run(QString::fromLatin1(k.protocol), QString::fromLatin1(k.user),
                                fixture.port(k.port), k.ssl);
        std::printf("  %-11s %8.0f messages/s\n", k.label, rate);
        std::fflush(stdout);
    }
    QProcess::execute(script, {QStringLiteral("stop"), dir});
    return 0;
}
