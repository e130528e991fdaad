// Export of 1,000,000 marked rows to a file: seconds and peak memory, for UTF-8 with the comma and for
// ISO-8859-1 with TAB, then with the exported rows removed from the list afterwards.
#include "BenchSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <cstdio>

#include "base/AppFolders.h"
#include "bouncelist/BounceListModel.h"
#include "export/ExportJob.h"
#include "export/ExportWriter.h"

namespace {

// Fills one bounce list and exports it several times in a row, printing time, file size and memory
// for each pass. main builds the list once and hands the same object and the same output path to
// each run call, so a pass works on whatever rows the previous one left. The pass that removes
// rows therefore has to come last.
void fill(BounceListModel &list, int n)
{
    const QDateTime when(QDate(2026, 3, 14), QTime(9, 0));
    // The texts hold a tab, a comma and quotes, so field content collides with both delimiters
    // used below.
    const QString hard = QStringLiteral("Hard\tBad destination mailbox address");
    const QString soft = QStringLiteral("Soft\tMailbox is full, \"quota\" exceeded");
    for (int i = 0; i < n; ++i)
        list.Bounce_AddToList(QStringLiteral("member%1@domain%2.example.org").arg(i).arg(i % 313),
                              (i & 1) ? soft : hard, when, -1, true, BounceListModel::DailyLog::Skip);
}

void run(BounceListModel &list, const QString &path, const char *label, const QString &delimiter,
         const char *charset, bool remove)
{
    ExportSettings s;
    s.order = {2, 1, 3, 4, 5};
    s.delimiter = delimiter;
    s.encoding = TextEncoding::fromInternetName(QString::fromLatin1(charset));
    s.removeExported = remove;
    const long before = peakResidentKiB();
    // Taken before the job, since a removing run shrinks the list and rowCount() afterwards gives
    // only what is left.
    const int rows = list.rowCount();
    QElapsedTimer timer;
    timer.start();
    ExportJob job(&list, ExportWriter(s), path);
    // runToEnd() is reached only if start() succeeded; either failure prints the job's error and
    // no timing.
    if (!job.start() || !job.runToEnd()) {
        std::printf("%s: failed: %s\n", label, qPrintable(job.error()));
        return;
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    std::printf("export (%s): %d rows, %.3f s, file %lld bytes, peak %ld KiB (list built: %ld KiB), rows left %d\n",
                label, rows, seconds, static_cast<long long>(QFileInfo(path).size()), peakResidentKiB(), before,
                list.rowCount());
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir *home = benchHome();
    QCoreApplication app(argc, argv);
    AppFolders::ensure();
    // atoi turns a non-numeric argument into 0, which leaves the list empty.
    const int n = argc > 1 ? std::atoi(argv[1]) : 1000000;
    BounceListModel list;
    QElapsedTimer timer;
    timer.start();
    fill(list, n);
    std::printf("list of %d marked rows built in %.3f s, peak %ld KiB\n", n, timer.nsecsElapsed() / 1e9,
                peakResidentKiB());
    const QString path = home->filePath(QStringLiteral("Results.csv"));
    run(list, path, "comma, UTF-8", QStringLiteral(","), "UTF-8", false);
    run(list, path, "tab, ISO-8859-1", QStringLiteral("\t"), "ISO-8859-1", false);
    run(list, path, "comma, UTF-16", QStringLiteral(","), "UTF-16", false);
    run(list, path, "comma, UTF-8, rows removed", QStringLiteral(","), "UTF-8", true);
    delete home;
    return 0;
}
