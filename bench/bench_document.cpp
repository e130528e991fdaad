// A document of a million bounce rows: writing its bytes, reading them back in slices, and listing the
// rows into the bounce list model as opening does. Time and peak memory of each phase.
#include "BenchSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

#include "bouncelist/BounceListModel.h"
#include "document/DocumentReader.h"
#include "document/DocumentWriter.h"

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir *home = benchHome();
    const int n = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const QDateTime when(QDate(2026, 3, 14), QTime(9, 0));

    DocumentData d;
    d.windowMaximized = false;
    d.bounces.reserve(n);
    for (int i = 0; i < n; ++i)
        d.bounces.append({QStringLiteral("member%1@domain%2.example.org").arg(i).arg(i % 313),
                          (i & 1) ? QStringLiteral("Mailbox is full") : QStringLiteral("Bad destination mailbox address"),
                          1 + i % 4, (i & 2) != 0, when, (i & 1) == 0});

    QElapsedTimer timer;
    timer.start();
    const QByteArray bytes = DocumentWriter::write(d);
    const double write = timer.nsecsElapsed() / 1e9;
    d.bounces.clear();

    timer.restart();
    DocumentReader reader(bytes, when);
    int slices = 0;
    while (!reader.readLines(20000))
        ++slices;
    const DocumentData back = reader.takeData();
    const double read = timer.nsecsElapsed() / 1e9;

    timer.restart();
    BounceListModel list;
    for (qsizetype first = 0; first < back.bounces.size(); first += 20000) {
        QList<BounceListModel::Listing> listings;
        const qsizetype end = std::min(back.bounces.size(), first + 20000);
        for (qsizetype i = first; i < end; ++i) {
            const DocumentBounce &b = back.bounces.at(i);
            listings.append({b.address, (b.hard ? QStringLiteral("Hard\t") : QStringLiteral("Soft\t")) + b.reason, b.date,
                             b.count, b.marked});
        }
        list.Bounce_AddToList(listings);
    }
    const double listed = timer.nsecsElapsed() / 1e9;

    std::printf("document of %d rows (%.1f MB): write %.3f s, read %.3f s in %d slices, list %.3f s, rows %d, peak %ld KiB\n",
                n, bytes.size() / 1e6, write, read, slices + 1, listed, list.rowCount(), peakResidentKiB());
    delete home;
    return 0;
}
