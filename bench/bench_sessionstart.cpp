// Where a session starts on a POP3 server that does not name its messages (UIDL refused) but gives
// their sizes (LIST), beside one that names them: 50,000 messages handled, then another client removes
// 100 of them, anywhere, and 100 new ones arrive; then the same mailbox unchanged. The rule is driven
// without a socket, the headers asked for answered from the mailbox. Prints, for sizes that all
// differ, sizes drawn at random with many alike, and all of one size (bounces of one template): the
// messages the walk reads, the headers asked for (TOP), the bytes those bring (headers of 600 to 1,200
// bytes) and the time the rule took.
// Usage: bench_sessionstart [messages, default 50000] [removed and new, default 100].
//
// With --link, whole sessions against a POP3 server on loopback behind a delay in each way
// (DelayProxy): a mailbox of messages handled by a session before, unchanged, its session timed without
// UIDL where the server offers PIPELINING and where it does not, and with UIDL; then a campaign of
// bounces of one size after kept mail of that size handled, deletion on with a few deletions a
// connection, read and deleted in one check, with and without PIPELINING (each connection asks every
// header again). A campaign of 0 leaves it out.
// Usage: bench_sessionstart --link [messages, default 20000] [delay ms each way, default 20]
//   [campaign bounces, default 1000] [deletions a connection, default 5] [--pipelined-only]
// Without PIPELINING, 20,000 messages at 20 ms take about a quarter of an hour, the campaign an hour.
#include "BenchSupport.h"
#include "DelayProxy.h"
#include "MailTestSupport.h"
#include "SimulatedMailbox.h"
#include "mailbox/SessionStart.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QRandomGenerator>
#include <QStringList>

#include <cstdio>

namespace {

class QuietSink : public SessionStart::Sink
{
public:
    explicit QuietSink(qint64 start) : start(start) {}
    void startLog(const QString &text) override { logs << text; }
    void startPointerLog(const QString &) override {}
    qint64 startNow() const override { return start; }
    void moveStart(qint64 to) override { start = to; }
    qint64 start;
    QStringList logs;
};

struct Message {
    qint64 size;
    quint64 digest;
    qint64 headerBytes;
};

enum class Sizes { Differ, Random, One };

void run(const char *what, qint64 total, qint64 changed, Sizes sizes, bool names)
{
    QRandomGenerator rng(7);
    QList<Message> box;
    quint64 nextDigest = 1000;
    const auto make = [&] {
        ++nextDigest;
        // Drawn from 400 sizes: many alike.
        const qint64 size = sizes == Sizes::One      ? 4000
            : sizes == Sizes::Differ                 ? 2000 + 37 * qint64(nextDigest)
                                                     : 2000 + 5000 * qint64(rng.bounded(400));
        return Message{size, nextDigest, 600 + qint64(rng.bounded(600))};
    };
    for (qint64 i = 0; i < total; ++i)
        box << make();
    MailboxPointerState given;
    given.pointer = total + 1;
    for (const Message &m : std::as_const(box)) {
        if (names)
            given.handled << "u" + QByteArray::number(m.digest);
        given.handledSizes << m.size;
        given.handledDigests << m.digest;
    }
    given.handledCount = total;
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1) {
            for (qint64 i = 0; i < changed; ++i)
                box.removeAt(rng.bounded(box.size()));
            for (qint64 i = 0; i < changed; ++i)
                box << make();
        }
        QElapsedTimer timer;
        timer.start();
        QuietSink sink(given.pointer);
        SessionStart rule(sink, given, false, false);
        rule.restore(given.pointer);
        rule.beginListing(box.size());
        if (names) {
            for (qsizetype n = 1; n <= box.size(); ++n)
                rule.nameListed(n, "u" + QByteArray::number(box[n - 1].digest));
        } else {
            rule.sizesOnly();
        }
        for (qsizetype n = 1; n <= box.size(); ++n)
            rule.sizeListed(n, box[n - 1].size);
        while (!rule.compareListing()) {
        }
        qint64 questions = 0;
        qint64 bytes = 0;
        while (const qint64 n = rule.toProve()) {
            ++questions;
            bytes += box[n - 1].headerBytes;
            rule.headerGiven(box[n - 1].digest);
        }
        rule.applyLostBeforeStart();
        qint64 read = 0;
        for (qint64 n = rule.nextToRead(sink.start); n <= box.size(); n = rule.nextToRead(n + 1)) {
            ++read;
            bytes += box[n - 1].size;
        }
        std::printf("%-30s %-10s %-9s %lld messages: reads %lld, %lld headers asked, %lld KB, %lld ms\n", what,
                    names ? "UIDL" : "no UIDL", pass == 0 ? "unchanged" : "changed", qlonglong(box.size()), qlonglong(read),
                    qlonglong(questions), qlonglong(bytes / 1024), qlonglong(timer.elapsed()));
    }
}

struct LinkRun {
    qint64 ms = 0;
    qint64 read = 0;
    qint64 tops = 0;
    qint64 connections = 0;
};

// One session (its reconnections for the deletion budget included) from state, through a proxy of
// delayMs each way where delayMs > 0.
LinkRun runSession(SimulatedMailbox &box, const cServerSettings &settings, const MailboxPointerState &state, int delayMs,
                   MailboxPointerState *handedOn)
{
    LinkRun out;
    box.onCommand = [&out](const QByteArray &line) {
        if (line.startsWith("TOP "))
            ++out.tops;
        return SimulatedMailbox::Fate::Answer;
    };
    std::unique_ptr<DelayProxy> proxy;
    quint16 port = box.port();
    if (delayMs > 0) {
        proxy = std::make_unique<DelayProxy>(box.port(), delayMs);
        port = proxy->startListening();
    }
    SessionDriver d(settings, QStringLiteral("127.0.0.1"), port);
    d.messageTimeoutMs = d.commandTimeoutMs = 600000;
    QEventLoop loop;
    d.handler.onFinish = [&loop] { loop.quit(); };
    d.handler.isBounce = [](const QByteArray &m) { return m.contains("Subject: Bounce "); };
    QElapsedTimer timer;
    timer.start();
    d.start(state);
    loop.exec();
    out.ms = timer.elapsed();
    out.read = d.handler.messages.size();
    out.connections = d.sessions.size();
    *handedOn = d.handler.lastState;
    box.onCommand = nullptr;
    box.hangUpAll();
    return out;
}

void runLink(qint64 total, int delayMs, qint64 campaign, qint64 perConnection, bool pipelinedOnly)
{
    cServerSettings settings = scriptedAccount(QStringLiteral("POP3"));
    settings.DeleteBounces = false;
    settings.MessagesPerSession = 100;
    std::printf("%lld messages handled, unchanged, %d ms each way:\n", qlonglong(total), delayMs);
    for (const int how : {0, 1, 2}) { // no UIDL with PIPELINING, without it, UIDL
        if (how == 1 && pipelinedOnly)
            continue;
        SimulatedMailbox box(false);
        box.listing = how == 2 ? SimulatedMailbox::Listing::Answered : SimulatedMailbox::Listing::Refused;
        box.pipelining = how == 0;
        static constexpr qsizetype sizes[] = {2400, 3100, 5200};
        for (qint64 i = 0; i < total; ++i)
            box.arrive(false, sizes[i % 3]);
        MailboxPointerState handled;
        runSession(box, settings, MailboxPointerState(), 0, &handled); // on loopback, undelayed
        MailboxPointerState next;
        const LinkRun r = runSession(box, settings, handled, delayMs, &next);
        static const char *const names[] = {"no UIDL, PIPELINING", "no UIDL, no PIPELINING", "UIDL"};
        std::printf("  %-24s session %7.1f s, %lld headers asked (TOP), %lld read\n", names[how], r.ms / 1000.0, qlonglong(r.tops),
                    qlonglong(r.read));
    }
    if (campaign <= 0)
        return;
    std::printf("a campaign of %lld bounces of one size after 100 kept messages of that size handled, no UIDL, deletion on, "
                "%lld deletions a connection, %d ms each way:\n",
                qlonglong(campaign), qlonglong(perConnection), delayMs);
    settings.DeleteBounces = true;
    settings.MessagesPerSession = perConnection;
    for (const bool pipelining : {true, false}) {
        if (!pipelining && pipelinedOnly)
            continue;
        SimulatedMailbox box(false);
        box.listing = SimulatedMailbox::Listing::Refused;
        box.pipelining = pipelining;
        for (qint64 i = 0; i < 100; ++i)
            box.arrive(false, 3100);
        MailboxPointerState handled;
        runSession(box, settings, MailboxPointerState(), 0, &handled);
        for (qint64 i = 0; i < campaign; ++i)
            box.arrive(true, 3100);
        MailboxPointerState next;
        const LinkRun r = runSession(box, settings, handled, delayMs, &next);
        std::printf("  %-24s check %7.1f s, %lld connections, %lld headers asked (TOP), %lld read, %lld left on the server\n",
                    pipelining ? "PIPELINING" : "no PIPELINING", r.ms / 1000.0, qlonglong(r.connections), qlonglong(r.tops),
                    qlonglong(r.read), qlonglong(box.messages().size()));
    }
}

} // namespace

int main(int argc, char **argv)
{
    const std::unique_ptr<QTemporaryDir> home(benchHome()); // the sessions' logs go there
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    if (args.value(1) == QLatin1String("--link")) {
        const bool pipelinedOnly = args.removeAll(QStringLiteral("--pipelined-only")) > 0;
        runLink(args.size() > 2 ? args[2].toLongLong() : 20000, args.size() > 3 ? args[3].toInt() : 20,
                args.size() > 4 ? args[4].toLongLong() : 1000, args.size() > 5 ? args[5].toLongLong() : 5, pipelinedOnly);
        return 0;
    }
    const qint64 total = args.size() > 1 ? args[1].toLongLong() : 50000;
    const qint64 changed = args.size() > 2 ? args[2].toLongLong() : 100;
    std::printf("%lld removed and %lld new where changed\n", qlonglong(changed), qlonglong(changed));
    for (const bool names : {false, true}) {
        run("sizes that all differ:", total, changed, Sizes::Differ, names);
        run("sizes at random, many alike:", total, changed, Sizes::Random, names);
        run("all of one size:", total, changed, Sizes::One, names);
    }
    return 0;
}
