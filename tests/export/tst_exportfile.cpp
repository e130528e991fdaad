#include "bouncelist/BounceListModel.h"
#include "export/ExportChoices.h"
#include "export/ExportJob.h"
#include "export/ExportWriter.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {
const QDateTime kWhen(QDate(2026, 3, 14), QTime(9, 26, 53));
using Rows = QList<BounceListModel::Row>;

BounceListModel::Row row(const QString &kind, const QString &address, const QString &reason, qint64 count = 1,
                         bool marked = true)
{
    BounceListModel::Row r;
    r.kind = kind;
    r.address = address;
    r.reason = reason;
    r.date = kWhen;
    r.count = count;
    r.marked = marked;
    return r;
}

// A list of n rows, every other one marked when alternate is set.
void fill(BounceListModel &m, int n, bool alternate)
{
    for (int i = 0; i < n; ++i)
        m.Bounce_AddToList(QStringLiteral("user%1@example.com").arg(i), QStringLiteral("Hard\tUnknown user"), kWhen,
                           -1, !alternate || i % 2 == 0, BounceListModel::DailyLog::Skip);
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}
} // namespace

class TstExportFile : public QObject {
    Q_OBJECT
private slots:
    void lines_data();
    void lines();
    void proposedName();
    void orderText();
    void jobWritesMarkedRowsAndRemovesThroughTheModel();
    void failedWriteRemovesNothing();
    void cancelKeepsTheOldFile();
    void listChangeEndsTheExport();
};

void TstExportFile::lines_data()
{
    QTest::addColumn<QList<int>>("order");
    QTest::addColumn<QString>("delimiter");
    QTest::addColumn<QString>("charset");
    QTest::addColumn<bool>("headers");
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<QByteArray>("bytes");

    const Rows one{row("Hard", "ann@example.com", "Say \"no\", then ë")};
    const Rows greek{row("Soft", "b@example.gr", QString::fromUtf8("Αλφα ë"))};
    QTest::newRow("comma, UTF-8, header: every field quoted, quotes doubled")
        << QList<int>{2, 1, 3} << "," << "UTF-8" << true << one
        << QByteArray("\"E-mail Address\",\"Bounce Type\",\"Bounce Reason\"\r\n"
                      "\"ann@example.com\",\"Hard\",\"Say \"\"no\"\", then \xc3\xab\"\r\n");
    QTest::newRow("tab, ISO-8859-1, no header: one byte for the accent, no quotes")
        << QList<int>{3, 5} << "\t" << "ISO-8859-1" << false << one
        << QByteArray("Say \"no\", then \xeb\t1\r\n");
    QTest::newRow("semicolon: an empty first field keeps its delimiter")
        << QList<int>{3, 2} << ";" << "UTF-8" << true << Rows{row("Hard", "c@example.com", "")}
        << QByteArray("Bounce Reason;E-mail Address\r\n;c@example.com\r\n");
    QTest::newRow("UTF-16: line end encoded too, no byte-order mark")
        << QList<int>{2} << "," << "UTF-16" << false << Rows{row("Hard", "a@b", "")}
        << QByteArray("\0\"\0a\0@\0b\0\"\0\r\0\n", 14);
    QTest::newRow("ISO-8859-1: a letter it lacks is written as the converter's replacement")
        << QList<int>{3} << "\t" << "ISO-8859-1" << false << greek << QByteArray("???? \xeb\r\n");
    QTest::newRow("line ends in a value become blanks")
        << QList<int>{3, 5} << "," << "UTF-8" << false << Rows{row("Hard", "d@x", "one\r\ntwo\nthree", 12)}
        << QByteArray("\"one  two three\",\"12\"\r\n");
    QTest::newRow("date in the short form, without the time; codes that name no field are left out")
        << QList<int>{4, 9, 1} << ":" << "UTF-8" << false << Rows{row("Soft", "e@x", "r")}
        << QByteArray("3/14/26:Soft\r\n");
}

void TstExportFile::lines()
{
    QFETCH(QList<int>, order);
    QFETCH(QString, delimiter);
    QFETCH(QString, charset);
    QFETCH(bool, headers);
    QFETCH(Rows, rows);
    QFETCH(QByteArray, bytes);
    ExportSettings s;
    s.order = order;
    s.delimiter = delimiter;
    s.encoding = TextEncoding::fromInternetName(charset);
    QVERIFY(s.encoding.hasConverter());
    s.headers = headers;
    const ExportWriter writer(s, QLocale(QLocale::English, QLocale::UnitedStates));
    QString text;
    if (headers)
        writer.appendHeader(text);
    for (const auto &r : rows)
        writer.appendRow(text, r);
    const QByteArray out = writer.encode(text);
    if (charset == QLatin1String("UTF-16")) {
        // Either byte order is fine; the mark is not.
        QByteArray swapped = out;
        for (qsizetype i = 0; i + 1 < swapped.size(); i += 2)
            std::swap(swapped[i], swapped[i + 1]);
        QVERIFY2(out == bytes || swapped == bytes, out.toHex(' ').constData());
        return;
    }
    QCOMPARE(out, bytes);
}

void TstExportFile::proposedName()
{
    QCOMPARE(ExportWriter::proposedName("Results", ","), QString("Results.csv"));
    QCOMPARE(ExportWriter::proposedName("Results", ";"), QString("Results.txt"));
    QCOMPARE(ExportWriter::proposedName("Results", "\t"), QString("Results.txt"));
}

void TstExportFile::orderText()
{
    QCOMPARE(ExportChoices::parseOrder("2\t4\t5"), (QList<int>{2, 4, 5}));
    QCOMPARE(ExportChoices::parseOrder(""), QList<int>{});
    QCOMPARE(ExportChoices::encodingOf(ExportChoices::encodingRows().at(0)), TextEncoding::systemDefault());
    QCOMPARE(ExportChoices::encodingOf("ISO-8859-1 Europe/America/Africa"),
             TextEncoding::fromInternetName("ISO-8859-1"));
}

void TstExportFile::jobWritesMarkedRowsAndRemovesThroughTheModel()
{
    QTemporaryDir dir;
    BounceListModel m;
    fill(m, 7, true); // rows 0, 2, 4, 6 marked
    ExportSettings s;
    s.order = {2};
    s.headers = false;
    s.removeExported = true;
    s.encoding = TextEncoding::fromInternetName("UTF-8");
    const QString path = dir.filePath("Results.txt");
    ExportJob job(&m, ExportWriter(s), path);
    job.setSliceRows(3);
    QSignalSpy progress(&job, &ExportJob::progress);
    QSignalSpy finished(&job, &ExportJob::finished);
    QVERIFY(job.start());
    QVERIFY(finished.wait(5000));
    QCOMPARE(finished.at(0).at(0).toBool(), true);
    QCOMPARE(progress.size(), 3);
    QCOMPARE(progress.last().at(0).toLongLong(), 7);
    QCOMPARE(readAll(path), QByteArray("user0@example.com\r\nuser2@example.com\r\nuser4@example.com\r\n"
                                       "user6@example.com\r\n"));
    QCOMPARE(job.rowsWritten(), 4);
    QCOMPARE(m.rowCount(), 3);
    QCOMPARE(m.hardBounceCount(), 3);
    QVERIFY(!m.containsAddress("user2@example.com"));
    QCOMPARE(m.rowOf("user5@example.com"), 2);
}

void TstExportFile::failedWriteRemovesNothing()
{
    BounceListModel m;
    fill(m, 4, false);
    ExportSettings s;
    s.order = {2};
    s.removeExported = true;
    ExportJob job(&m, ExportWriter(s), "/nonexistent-folder/Results.txt");
    QVERIFY(!job.start());
    QVERIFY(!job.error().isEmpty());
    QCOMPARE(m.rowCount(), 4);
    QCOMPARE(m.hardBounceCount(), 4);
}

void TstExportFile::cancelKeepsTheOldFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Results.csv");
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    BounceListModel m;
    fill(m, 10, false);
    ExportSettings s;
    s.order = {1, 2};
    s.removeExported = true;
    ExportJob job(&m, ExportWriter(s), path);
    job.setSliceRows(2);
    QSignalSpy finished(&job, &ExportJob::finished);
    QVERIFY(job.start());
    job.cancel();
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.at(0).at(0).toBool(), false);
    QVERIFY(job.wasCancelled());
    QCOMPARE(readAll(path), QByteArray("old"));
    QCOMPARE(m.rowCount(), 10);
}

void TstExportFile::listChangeEndsTheExport()
{
    QTemporaryDir dir;
    BounceListModel m;
    fill(m, 10, false);
    ExportSettings s;
    s.order = {2};
    s.removeExported = true;
    ExportJob job(&m, ExportWriter(s), dir.filePath("x.txt"));
    job.setSliceRows(2);
    QSignalSpy finished(&job, &ExportJob::finished);
    QVERIFY(job.start());
    m.Bounce_Remove({"user9@example.com"});
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.at(0).at(0).toBool(), false);
    QVERIFY(!job.error().isEmpty());
    QVERIFY(!QFile::exists(dir.filePath("x.txt")));
    QCOMPARE(m.rowCount(), 9);
}

QTEST_GUILESS_MAIN(TstExportFile)
#include "tst_exportfile.moc"
