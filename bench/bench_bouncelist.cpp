// Listing 100,000 distinct addresses, then 100,000 repeats of them: time and peak memory of each
// phase, without and with the daily bounce log. With --million, each thing the list does to a million
// rows as a document holds them: listing them, a snapshot and a change after it, a sort by each column
// (the order worked out, as a worker does, and applied, as the window's thread does), the marks of the
// Select menu, and a removal of every other row.
#include "BenchSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <cstdio>
#include <functional>

#include "base/AppFolders.h"
#include "bouncelist/BounceListModel.h"

namespace {

void run(int n, BounceListModel::DailyLog log, const char *label)
{
    QStringList addresses;
    addresses.reserve(n);
    for (int i = 0; i < n; ++i)
        addresses << QStringLiteral("member%1@domain%2.example.org").arg(i).arg(i % 313);
    const QDateTime when(QDate(2026, 3, 14), QTime(9, 0));
    const QString hard = QStringLiteral("Hard\tBad destination mailbox address");
    const QString soft = QStringLiteral("Soft\tMailbox is full");

    BounceListModel list;
    list.setBounceLimit(true, 3);
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < n; ++i)
        list.Bounce_AddToList(addresses.at(i), (i & 1) ? soft : hard, when, -1, false, log);
    const double distinct = timer.nsecsElapsed() / 1e9;
    const long memDistinct = peakResidentKiB();
    timer.restart();
    for (int i = 0; i < n; ++i)
        list.Bounce_AddToList(addresses.at(i), (i & 2) ? soft : hard, when, -1, false, log);
    const double repeats = timer.nsecsElapsed() / 1e9;
    const long memRepeats = peakResidentKiB();
    std::printf("list (%s): %d distinct %.3f s (peak %ld KiB), %d repeats %.3f s (peak %ld KiB), rows %d, repeating %lld\n",
                label, n, distinct, memDistinct, n, repeats, memRepeats, list.rowCount(),
                static_cast<long long>(list.repeatingCount()));
}

double secondsOf(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e9;
}

void million(int n)
{
    QList<QDateTime> dates;
    for (int i = 0; i <= n / 1000; ++i)
        dates << QDateTime(QDate(2026, 3, 14), QTime(9, 0)).addSecs(i);
    BounceListModel list;
    const double listed = secondsOf([&] {
        list.reserveRows(n);
        for (int first = 0; first < n; first += 20000) {
            QList<BounceListModel::Listing> listings;
            for (int i = first; i < std::min(n, first + 20000); ++i)
                listings.append({QStringLiteral("member%1@domain%2.example.org").arg(i).arg(i % 313),
                                 (i & 1) ? QStringLiteral("Soft\tMailbox is full") : QStringLiteral("Hard\tBad destination mailbox address"),
                                 dates.at(i / 1000), 1 + i % 4, (i & 2) != 0});
            list.Bounce_AddToList(listings);
        }
    });
    std::printf("%d rows: listed %.3f s\n", n, listed);
    {
        BlockList<BounceListModel::Row> snapshot;
        const double copied = secondsOf([&] { snapshot = list.rows(); });
        const double changed = secondsOf([&] { list.setData(list.index(n / 2, 0), Qt::Checked, Qt::CheckStateRole); });
        std::printf("  snapshot %.6f s, a mark set beside it %.6f s\n", copied, changed);
    }
    for (int column = 0; column < 5; ++column) {
        for (const bool alternate : {false, true}) {
            if (alternate && column > 1)
                continue;
            QList<int> order;
            const double worked = secondsOf([&] {
                order = BounceListModel::sortedOrder(list.rows(), column, Qt::DescendingOrder, alternate);
            });
            const double applied = secondsOf([&] { list.reorder(order); });
            std::printf("  sort by column %d%s: order worked out %.3f s, applied %.3f s\n", column,
                        alternate ? " (alternate)" : "", worked, applied);
        }
    }
    for (const bool hard : {true, false}) {
        const double marked = secondsOf([&] {
            list.setMarks([hard](const BounceListModel::Row &row) { return (row.kind == QLatin1String("Hard")) == hard; });
        });
        std::printf("  marks of the %s rows set %.3f s\n", hard ? "Hard" : "Soft", marked);
    }
    {
        // A deletion of 60 scattered rows, as the window's Delete takes them.
        QList<int> scattered;
        for (int i = 0; i < 60; ++i)
            scattered << int((qint64(i) * 16661 + 7) % list.rowCount());
        const double removed = secondsOf([&] { list.removeRowsAt(scattered); });
        std::printf("  60 scattered rows removed %.3f s, %d left\n", removed, list.rowCount());
    }
    QList<int> doomed;
    for (int r = 0; r < list.rowCount(); ++r)
        if (list.row(r).kind == QLatin1String("Hard"))
            doomed << r;
    QList<BounceListModel::WrittenRow> written;
    for (int r : std::as_const(doomed))
        written.append({r, list.row(r).count});
    // As an export removes them: off this thread, then put in place at once.
    const double cpu = threadCpuSeconds();
    QElapsedTimer clock;
    clock.start();
    list.removeWrittenRowsAside(written);
    const double started = clock.nsecsElapsed() / 1e9;
    QEventLoop wait;
    QObject::connect(&list, &BounceListModel::removingChanged, &wait, &QEventLoop::quit);
    if (list.isRemoving())
        wait.exec();
    std::printf("  %lld Hard rows removed %.3f s, begun in %.3f s, %.3f s of this thread's processor time, %d left\n",
                qint64(doomed.size()), clock.nsecsElapsed() / 1e9, started, threadCpuSeconds() - cpu, list.rowCount());
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir *home = benchHome();
    QCoreApplication app(argc, argv);
    AppFolders::ensure();
    if (argc > 1 && qstrcmp(argv[1], "--million") == 0) {
        million(argc > 2 ? std::atoi(argv[2]) : 1000000);
        delete home;
        return 0;
    }
    const int n = argc > 1 ? std::atoi(argv[1]) : 100000;
    // Linear growth shows as the same time per address at a tenth of the size.
    run(n / 10, BounceListModel::DailyLog::Skip, "no daily log, 1/10 size");
    run(n, BounceListModel::DailyLog::Skip, "no daily log");
    run(n, BounceListModel::DailyLog::Write, "daily log written");
    delete home;
    return 0;
}
