// Where a session starts on a POP3 server that does not name its messages (UIDL refused) but gives
// their sizes (LIST), beside one that names them: 50,000 messages handled, then another client removes
// 100 of them, anywhere, and 100 new ones arrive; then the same mailbox unchanged. The rule is driven
// without a socket, the headers asked for answered from the mailbox. Prints, for sizes that all
// differ, sizes drawn at random with many alike, and all of one size (bounces of one template): the
// messages the walk reads, the headers asked for (TOP), the bytes those bring (headers of 600 to 1,200
// bytes) and the time the rule took.
// Usage: bench_sessionstart [messages, default 50000] [removed and new, default 100].
#include "mailbox/SessionStart.h"

#include <QCoreApplication>
#include <QElapsedTimer>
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

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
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
