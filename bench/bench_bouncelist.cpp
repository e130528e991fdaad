// Listing 100,000 distinct addresses, then 100,000 repeats of them: time and peak memory of each
// phase, without and with the daily bounce log.
#include "BenchSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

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

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir *home = benchHome();
    QCoreApplication app(argc, argv);
    AppFolders::ensure();
    const int n = argc > 1 ? std::atoi(argv[1]) : 100000;
    // Linear growth shows as the same time per address at a tenth of the size.
    run(n / 10, BounceListModel::DailyLog::Skip, "no daily log, 1/10 size");
    run(n, BounceListModel::DailyLog::Skip, "no daily log");
    run(n, BounceListModel::DailyLog::Write, "daily log written");
    delete home;
    return 0;
}
