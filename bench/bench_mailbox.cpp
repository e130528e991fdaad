// Mailbox download speed against a loopback dovecot server.
//  1. 10,000 small messages over POP3 and IMAP, plain and TLS, straight to the server.
//  2. A few hundred messages through a small proxy that holds every chunk 5 ms each way (about 10 ms
//     of round trip, like a nearby real server): POP3 with and without deletion, POP3 with the size
//     limit on, and IMAP, beside a plain client that sends one command at a time (RETR, and DELE for a
//     bounce) in the same run. Over a link like this the number of round trips per message decides.
// Usage: bench_mailbox [messages through the proxy, default 300]. Needs dovecot (scripts/deps.sh).
#include "DelayProxy.h"
#include "DovecotFixture.h"
#include "PlainPop3Client.h"
#include "base/AppFolders.h"
#include "mailbox/MAIL_Socket.h"
#include "mailbox/cInterfaceHandler.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace {

constexpr int kMessages = 10000;

class CountingHandler : public cInterfaceHandler
{
public:
    int messages = 0;
    int reconnects = 0;
    bool done = false;
    bool bounces = false;
    QEventLoop *loop = nullptr;

protected:
    bool NewMessage(const QByteArray &) override
    {
        ++messages;
        return bounces;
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

QList<QByteArray> bounces(int count)
{
    QList<QByteArray> messages;
    messages.reserve(count);
    for (int i = 0; i < count; ++i)
        messages << "From: mailer-daemon@example.com\r\nTo: list@example.com\r\nSubject: Delivery failure "
                + QByteArray::number(i) + "\r\n\r\nThe message could not be delivered.\r\n";
    return messages;
}

struct Run {
    QString protocol;
    QString user;
    quint16 port = 0;
    qint64 sslType = 0;
    bool deletion = false;
    bool skipBySize = false;
};

// Messages per second of one session from connection to its end; 0 when it went wrong.
double session(const Run &r, int expected)
{
    cServerSettings s;
    s.Server_Protocol = r.protocol;
    s.User_ID = r.user;
    s.User_Password = QStringLiteral("pw-") + r.user;
    s.IMAP_Mailbox = QStringLiteral("INBOX");
    s.Server_SSLType = r.sslType;
    s.DeleteBounces = r.deletion;
    s.MessagesPerSession = 1000000; // one connection, however many bounces
    s.SkipMessages = r.skipBySize;
    s.MaximumSize = 1000000;
    CountingHandler h;
    h.bounces = r.deletion;
    QEventLoop loop;
    h.loop = &loop;
    MAIL_Socket mail(&h, s, 0, MailboxPointerState());
    QElapsedTimer t;
    t.start();
    mail.connectToServer(QStringLiteral("127.0.0.1"), r.port);
    loop.exec();
    const double seconds = t.nsecsElapsed() / 1e9;
    if (h.messages != expected || !h.done) {
        std::fprintf(stderr, "%s: %d of %d messages arrived\n", qPrintable(r.protocol), h.messages, expected);
        return 0;
    }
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
    const int proxied = argc > 1 ? std::max(1, std::atoi(argv[1])) : 300;

    const QString dir = home.filePath(QStringLiteral("dovecot"));
    const QString script = QStringLiteral(QUORVANE_FIXTURE_SCRIPT);
    DovecotFixture fixture;
    if (QProcess::execute(script, {QStringLiteral("start"), dir}) != 0 || !fixture.load(dir)) {
        std::fprintf(stderr, "the dovecot server did not start. %s\n", qPrintable(fixture.error));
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
        fixture.seed(QString::fromLatin1(k.user), bounces(kMessages));
    std::printf("Downloading %d small messages per run from dovecot on loopback:\n", kMessages);
    for (const Case &k : cases) {
        Run r{QString::fromLatin1(k.protocol), QString::fromLatin1(k.user), fixture.port(k.port), k.ssl};
        std::printf("  %-11s %8.0f messages/s\n", k.label, session(r, kMessages));
        std::fflush(stdout);
    }

    DelayProxy pop3Proxy(fixture.port("pop3"), 5);
    DelayProxy imapProxy(fixture.port("imap"), 5);
    const quint16 pop3Port = pop3Proxy.startListening();
    const quint16 imapPort = imapProxy.startListening();
    std::printf("\nThrough a proxy holding each chunk 5 ms each way (adds %.1f ms of round trip), %d messages:\n",
                addedRoundTrip(fixture.port("imap"), imapPort), proxied);
    const QString user = QStringLiteral("user94");
    // The best of two runs each, so that a busy moment of the machine weighs less.
    const auto best = [&](const std::function<double()> &run) {
        double rate = 0;
        for (int i = 0; i < 2; ++i) {
            fixture.seed(user, bounces(proxied));
            rate = std::max(rate, run());
        }
        return rate;
    };
    const auto mail = [&](const char *protocol, quint16 port, bool deletion, bool sized) {
        return [=] { return session(Run{QString::fromLatin1(protocol), user, port, 0, deletion, sized}, proxied); };
    };
    const double plainKeep = best([&] { return plainPop3(user, pop3Port, false, proxied); });
    const double pop3Keep = best(mail("POP3", pop3Port, false, false));
    const double pop3Sized = best(mail("POP3", pop3Port, false, true));
    const double plainDelete = best([&] { return plainPop3(user, pop3Port, true, proxied); });
    const double pop3Delete = best(mail("POP3", pop3Port, true, false));
    const double imapKeep = best(mail("IMAP", imapPort, false, false));
    const double imapDelete = best(mail("IMAP", imapPort, true, false));
    const auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
    std::printf("  plain client, RETR only          %7.1f messages/s\n", plainKeep);
    std::printf("  POP3, size limit off             %7.1f messages/s  (%.2f of the plain client)\n", pop3Keep,
                ratio(pop3Keep, plainKeep));
    std::printf("  POP3, size limit on (LIST n)     %7.1f messages/s  (%.2f)\n", pop3Sized, ratio(pop3Sized, plainKeep));
    std::printf("  plain client, RETR and DELE      %7.1f messages/s\n", plainDelete);
    std::printf("  POP3 with deletion               %7.1f messages/s  (%.2f of the plain client)\n", pop3Delete,
                ratio(pop3Delete, plainDelete));
    std::printf("  IMAP                             %7.1f messages/s\n", imapKeep);
    std::printf("  IMAP with deletion               %7.1f messages/s\n", imapDelete);
    QProcess::execute(script, {QStringLiteral("stop"), dir});
    return 0;
}
