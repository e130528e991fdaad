// Where a session starts on a POP3 server that does not name its messages (UIDL refused) but gives
// their sizes (LIST): 50,000 messages handled, then another client removes 100 of them, anywhere, and
// 100 new ones arrive. The rule is driven without a socket, the headers asked for answered from the
// mailbox. Prints, for messages whose sizes all differ, of sizes drawn at random between 2 KB and 2 MB
// (some alike), and all of one size (bounces of one template): the messages the walk reads, the
// headers asked for (TOP) and the time the rule took.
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
};

enum class Sizes { Differ, Random, One };

void run(const char *what, qint64 total, qint64 changed, Sizes sizes)
{
    QRandomGenerator rng(7);
    QList<Message> box;
    quint64 nextDigest = 1000;
    const auto make = [&] {
        ++nextDigest;
        const qint64 size = sizes == Sizes::One ? 4000 : sizes == Sizes::Differ ? 2000 + 37 * qint64(nextDigest) : 2000 + qint64(rng.bounded(2000000));
        return Message{size, nextDigest};
    };
    for (qint64 i = 0; i < total; ++i)
        box << make();
    MailboxPointerState given;
    given.pointer = total + 1;
    for (const Message &m : std::as_const(box)) {
        given.handledSizes << m.size;
        given.handledDigests << m.digest;
    }
    given.handledCount = total;
    for (qint64 i = 0; i < changed; ++i)
        box.removeAt(rng.bounded(box.size()));
    for (qint64 i = 0; i < changed; ++i)
        box << make();

    QElapsedTimer timer;
    timer.start();
    QuietSink sink(given.pointer);
    SessionStart rule(sink, given, false, false);
    rule.restore(given.pointer);
    rule.beginListing(box.size());
    rule.sizesOnly();
    for (qsizetype n = 1; n <= box.size(); ++n)
        rule.sizeListed(n, box[n - 1].size);
    while (!rule.compareListing()) {
    }
    qint64 questions = 0;
    while (const qint64 n = rule.toProve()) {
        ++questions;
        rule.headerGiven(box[n - 1].digest);
    }
    rule.applyLostBeforeStart();
    const qint64 read = box.size() - sink.start + 1;
    std::printf("%-28s %lld messages, %lld removed, %lld new: reads %lld from message %lld, %lld headers asked, %lld ms\n", what,
                qlonglong(total), qlonglong(changed), qlonglong(changed), qlonglong(read), qlonglong(sink.start), qlonglong(questions),
                qlonglong(timer.elapsed()));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const qint64 total = args.size() > 1 ? args[1].toLongLong() : 50000;
    const qint64 changed = args.size() > 2 ? args[2].toLongLong() : 100;
    run("sizes that all differ:", total, changed, Sizes::Differ);
    run("sizes at random, some alike:", total, changed, Sizes::Random);
    run("all of one size:", total, changed, Sizes::One);
    return 0;
}
