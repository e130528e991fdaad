/*
 * Exercises the export of a bounce list, from the bytes of a single line to the file that replaces
 * an older one. The writer is first checked alone, without a list or a file. Then whole jobs run
 * over a model: they go through the rows in slices, write the marked ones and, if asked, take them
 * out of the list once the file is complete. Failures, cancelling and changes to the list are
 * brought in part way, to show that neither the old file nor an unwritten bounce is lost. The last
 * cases cover read-only targets and temporary files that an earlier write left behind.
 */
#include "base/SafeFile.h"
#include "bouncelist/BounceListModel.h"
#include "export/ExportChoices.h"
#include "export/ExportJob.h"
#include "export/ExportWriter.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>

#include "support/FileSizeLimit.h"
#include "support/ShareFolder.h"
#include "support/TestFiles.h"
#include "support/TimeBound.h"

namespace {
// A fixed moment keeps the expected dates constant; a bounce listed during an export is dated a
// day later to tell it apart.
const QDateTime kWhen(QDate(2026, 3, 14), QTime(9, 26, 53));
using Rows = QList<BounceListModel::Row>;

// Builds a row by hand, so the writer can be checked without a model and with values such as an
// empty reason.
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
    // A count of -1 stands for one more bounce: a new address starts at 1, and listing it again
    // adds one. With alternate set, the rows with an even index are marked.
    for (int i = 0; i < n; ++i)
        m.Bounce_AddToList(QStringLiteral("user%1@example.com").arg(i), QStringLiteral("Hard\tUnknown user"), kWhen,
                           -1, !alternate || i % 2 == 0, BounceListModel::DailyLog::Skip);
}
// Writes a small list to path as an export of two rows or as another rewrite (a print to a file): whether
// it was written, and why not; none where an export did not start or end.
std::optional<bool> exportOrRewrite(bool exported, const QString &path, SafeFile::Failure *failure)
{
    // The other kind of rewrite goes straight to SafeFile, so the same case can show that both
    // ways of writing keep the same rules.
    if (!exported)
        return SafeFile::write(path, "list", failure);
    BounceListModel m;
    fill(m, 2, false);
    ExportSettings s;
    s.order = {2};
    ExportJob job(&m, ExportWriter(s), path);
    QSignalSpy finished(&job, &ExportJob::finished);
    // No start, or no end within 30 seconds, is kept apart from a failed export: the callers
    // compare with an optional holding true or false, so an empty one fails them either way.
    if (!job.start() || !finished.wait(30000))
        return std::nullopt;
    *failure = job.failure();
    return finished.at(0).at(0).toBool();
}
} // namespace

// A slot whose name ends in _data supplies the rows for the slot named without that ending, which
// then runs once per row. Each run makes its own model and folder, so none depends on what another
// left.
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
    void utf16StartsWithItsMark_data();
    void utf16StartsWithItsMark();
    void fullDiskKeepsTheOldFileAndTheRows_data();
    void fullDiskKeepsTheOldFileAndTheRows();
    void listChangeEndsTheExport();
    void bouncesListedDuringTheExportStay_data();
    void bouncesListedDuringTheExportStay();
    void readOnlyFileStaysAsItIs_data();
    void readOnlyFileStaysAsItIs();
    void temporaryLeftInAFailedFolderGoesAtTheNextWriteThere_data();
    void temporaryLeftInAFailedFolderGoesAtTheNextWriteThere();
    void temporaryOfAnExportWhoseFolderDiedGoesAtTheNextExport_data();
    void temporaryOfAnExportWhoseFolderDiedGoesAtTheNextExport();
};

void TstExportFile::lines_data()
{
    // The numbers in order pick the fields and their sequence: 1 is the kind, 2 the address, 3 the
    // reason, 4 the date and 5 the count. So 2, 1, 3 puts the address first.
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
    QTest::newRow("tab, ISO-8859-1, no header: one byte for the accent; a value with a quote is quoted")
        << QList<int>{3, 5} << "\t" << "ISO-8859-1" << false << one
        << QByteArray("\"Say \"\"no\"\", then \xeb\"\t1\r\n");
    // The reason holds the delimiter and has to be quoted, or a reader would split it into more
    // fields. The address and the kind hold none and stay bare.
    QTest::newRow("colon: only the field that holds a colon is quoted")
        << QList<int>{2, 3, 1} << ":" << "UTF-8" << true
        << Rows{row("Hard", "f@x", "550 5.1.1 <f@x>: Recipient address rejected: User unknown")}
        << QByteArray("E-mail Address:Bounce Reason:Bounce Type\r\n"
                      "f@x:\"550 5.1.1 <f@x>: Recipient address rejected: User unknown\":Hard\r\n");
    QTest::newRow("semicolon: a semicolon and a quote in one field")
        << QList<int>{3, 2} << ";" << "UTF-8" << false << Rows{row("Soft", "g@x", "quota; \"full\", later")}
        << QByteArray("\"quota; \"\"full\"\", later\";g@x\r\n");
    QTest::newRow("tab: a colon or semicolon needs no quotes")
        << QList<int>{3, 2} << "\t" << "UTF-8" << false << Rows{row("Soft", "h@x", "4.2.2: full; try later")}
        << QByteArray("4.2.2: full; try later\th@x\r\n");
    // Dropping the empty reason together with its delimiter would move the address into the first
    // column, so the line begins with the semicolon.
    QTest::newRow("semicolon: an empty first field keeps its delimiter")
        << QList<int>{3, 2} << ";" << "UTF-8" << true << Rows{row("Hard", "c@example.com", "")}
        << QByteArray("Bounce Reason;E-mail Address\r\n;c@example.com\r\n");
    // The length is given because the bytes contain NULs, at which a plain literal would end.
    // Seven characters, the quoted address and the line end, take two bytes each: 14.
    QTest::newRow("UTF-16: line end encoded too, no byte-order mark")
        << QList<int>{2} << "," << "UTF-16" << false << Rows{row("Hard", "a@b", "")}
        << QByteArray("\0\"\0a\0@\0b\0\"\0\r\0\n", 14);
    // Four Greek letters become four question marks, while the accented letter, which the charset
    // has, stays one byte.
    QTest::newRow("ISO-8859-1: a letter it lacks is written as the converter's replacement")
        << QList<int>{3} << "\t" << "ISO-8859-1" << false << greek << QByteArray("???? \xeb\r\n");
    // Each character of a line end is replaced by its own blank: CR and LF leave two between the
    // first words, the lone LF one.
    QTest::newRow("line ends in a value become blanks")
        << QList<int>{3, 5} << "," << "UTF-8" << false << Rows{row("Hard", "d@x", "one\r\ntwo\nthree", 12)}
        << QByteArray("\"one  two three\",\"12\"\r\n");
    // Code 9 leaves neither an empty field nor a second delimiter, so the date is followed
    // directly by the kind.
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
    // Stops the row here if the charset has no converter, rather than at a puzzling difference in
    // the bytes.
    QVERIFY(s.encoding.hasConverter());
    s.headers = headers;
    // The locale is fixed because the short date form depends on it; with the machine's own,
    // 3/14/26 could come out differently.
    const ExportWriter writer(s, QLocale(QLocale::English, QLocale::UnitedStates));
    QString text;
    if (headers)
        writer.appendHeader(text);
    for (const auto &r : rows)
        writer.appendRow(text, r);
    // The encoded text carries no byte-order mark. That belongs to the start of a file and is
    // checked on a whole job further down.
    const QByteArray out = writer.encode(text);
    if (charset == QLatin1String("UTF-16")) {
        // Either byte order is fine; the mark is not.
        QByteArray swapped = out;
        // Swaps the two bytes of each pair, giving the same text in the other byte order. The
        // bound leaves an odd last byte alone instead of reading past the end.
        for (qsizetype i = 0; i + 1 < swapped.size(); i += 2)
            std::swap(swapped[i], swapped[i + 1]);
        QVERIFY2(out == bytes || swapped == bytes, out.toHex(' ').constData());
        return;
    }
    QCOMPARE(out, bytes);
}

void TstExportFile::proposedName()
{
    // Only the comma gives a .csv name here; the semicolon and the tab both give .txt.
    QCOMPARE(ExportWriter::proposedName("Results", ","), QString("Results.csv"));
    QCOMPARE(ExportWriter::proposedName("Results", ";"), QString("Results.txt"));
    QCOMPARE(ExportWriter::proposedName("Results", "\t"), QString("Results.txt"));
}

void TstExportFile::orderText()
{
    QCOMPARE(ExportChoices::parseOrder("2\t4\t5"), (QList<int>{2, 4, 5}));
    // An empty text has to give an empty list, not a list with one field code of 0.
    QCOMPARE(ExportChoices::parseOrder(""), QList<int>{});
    // The first row of the choices means the system's own encoding. In the other rows the charset
    // name comes first, and the regions after it must not disturb the lookup.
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
    // Seven rows in slices of three make slices of 3, 3 and 1, hence three progress signals.
    // Progress counts the rows gone through, marked or not, so it ends at 7 while only 4 rows are
    // written.
    job.setSliceRows(3);
    QSignalSpy progress(&job, &ExportJob::progress);
    QSignalSpy finished(&job, &ExportJob::finished);
    QVERIFY(job.start());
    QVERIFY(finished.wait(30000));
    QCOMPARE(finished.at(0).at(0).toBool(), true);
    QCOMPARE(progress.size(), 3);
    QCOMPARE(progress.last().at(0).toLongLong(), 7);
    QCOMPARE(TestFiles::read(path), QByteArray("user0@example.com\r\nuser2@example.com\r\nuser4@example.com\r\n"
                                       "user6@example.com\r\n"));
    QCOMPARE(job.rowsWritten(), 4);
    // Rows 1, 3 and 5 were not marked and stay. The count of hard bounces has to fall with the
    // removed rows, and the address lookup has to follow the move: user5 goes from row 5 to row 2.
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
    QSignalSpy finished(&job, &ExportJob::finished);
    // The file is opened off this thread: its failure ends the export.
    QVERIFY(job.start());
    // Runs the job to its end before returning, so the signal can be counted at once without
    // waiting. It has to be sent once, also when the file could not be opened.
    QVERIFY(!job.runToEnd());
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.at(0).at(0).toBool(), false);
    QVERIFY(!job.error().isEmpty());
    QCOMPARE(job.failure().kind, SafeFile::Failure::Kind::NotWritable);
    QCOMPARE(m.rowCount(), 4);
    QCOMPARE(m.hardBounceCount(), 4);
}

void TstExportFile::cancelKeepsTheOldFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Results.csv");
    {
        // The inner block closes the file, so the old content is on disk before the job starts.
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
    // Called before the event loop has run again. The signal is checked without a wait, so cancel
    // itself has to end the job and report it as not done.
    job.cancel();
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.at(0).at(0).toBool(), false);
    QVERIFY(job.wasCancelled());
    QCOMPARE(TestFiles::read(path), QByteArray("old"));
    // Removal was asked for, so a full list shows that a cancelled export takes out no rows.
    QCOMPARE(m.rowCount(), 10);
}

void TstExportFile::utf16StartsWithItsMark_data()
{
    QTest::addColumn<QString>("charset");
    QTest::addColumn<QByteArray>("start");
    // The plain name leaves the byte order open, so no fixed start is given and either order is
    // accepted, provided mark and letters agree.
    QTest::newRow("UTF-16 in this machine's order") << "UTF-16" << QByteArray();
    QTest::newRow("UTF-16BE") << "UTF-16BE" << QByteArray("\xfe\xff\0a", 4);
    // The literal is split because a hex escape takes in every hex digit after it: written in one
    // piece, the letter a would become part of the escape.
    QTest::newRow("UTF-16LE") << "UTF-16LE" << QByteArray("\xff\xfe" "a\0", 4);
    QTest::newRow("UTF-8 has no mark") << "UTF-8" << QByteArray("a@b");
    QTest::newRow("ISO-8859-1 has no mark") << "ISO-8859-1" << QByteArray("a@b");
}

void TstExportFile::utf16StartsWithItsMark()
{
    QFETCH(QString, charset);
    QFETCH(QByteArray, start);
    QTemporaryDir dir;
    BounceListModel m;
    m.Bounce_AddToList("a@b", "Hard\tUnknown user", kWhen, -1, true, BounceListModel::DailyLog::Skip);
    ExportSettings s;
    s.order = {2};
    s.headers = false;
    s.encoding = TextEncoding::fromInternetName(charset);
    const QString path = dir.filePath("Results.txt");
    ExportJob job(&m, ExportWriter(s), path);
    QVERIFY(job.start());
    QVERIFY(job.runToEnd());
    const QByteArray bytes = TestFiles::read(path);
    if (start.isEmpty()) {
        // The mark is in the order the letters are: "a" then NUL after FF FE, NUL then "a" after FE FF.
        const bool little = bytes.startsWith(QByteArray("\xff\xfe" "a\0", 4));
        const bool big = bytes.startsWith(QByteArray("\xfe\xff\0a", 4));
        QVERIFY2(little != big, bytes.toHex(' ').constData());
        // Two bytes for the mark, then two for each of the five characters a, @, b, CR and LF: 12
        // in all.
        QCOMPARE(bytes.size(), 2 + 2 * 5);
        return;
    }
    QVERIFY2(bytes.startsWith(start), bytes.toHex(' ').constData());
    // Counts the mark in both byte orders over the whole file, so a second one, such as one
    // written again with a later piece, would fail too.
    QCOMPARE(bytes.count(QByteArray("\xfe\xff", 2)) + bytes.count(QByteArray("\xff\xfe", 2)),
             charset.startsWith("UTF-16") ? 1 : 0);
}

// A disk that fills up part way: the export fails with the system's reason, the old file stays byte
// for byte and no row leaves the list. The small export fails only at the last flush.
void TstExportFile::fullDiskKeepsTheOldFileAndTheRows_data()
{
    QTest::addColumn<int>("rows");
    QTest::newRow("all rows in the last write") << 200;
    QTest::newRow("a slice's write") << 30000;
}

void TstExportFile::fullDiskKeepsTheOldFileAndTheRows()
{
    QFETCH(int, rows);
    QTemporaryDir dir;
    const QByteArray old = "\"old\"\r\n";
    const QString path = TestFiles::write(dir.filePath("Results.csv"), old);
    BounceListModel m;
    fill(m, rows, false);
    ExportSettings s;
    s.order = {1, 2, 3};
    s.removeExported = true;
    s.encoding = TextEncoding::fromInternetName("UTF-8");
    ExportJob job(&m, ExportWriter(s), path);
    // Starts as true, so the check below passes only if the job itself reported a failure.
    bool exported = true;
    {
        // The limit is held for this block only, so the checks after it run without it. A write
        // past the allowed file size fails with EFBIG, and the job has to pass on the system's
        // text for that error.
        const FileSizeLimit full(1024);
        QVERIFY(job.start());
        exported = job.runToEnd();
    }
    QVERIFY(!exported);
    QCOMPARE(TestFiles::read(path), old);
    QCOMPARE(m.rowCount(), rows);
    QCOMPARE(job.rowsRemoved(), 0);
    QCOMPARE(job.failure().kind, SafeFile::Failure::Kind::Stream);
    QCOMPARE(job.failure().reason, qt_error_string(EFBIG));
    QCOMPARE(job.error(), job.failure().reason);
    // The file's thread removes the temporary once it has said the export failed.
    QTRY_COMPARE_WITH_TIMEOUT(QDir(dir.path()).entryList(QDir::Files), QStringList{"Results.csv"}, TimeBound::ms(30000));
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
    // Taking a row out during the export would shift the rows still to come, so the job ends at
    // once, within this call. A newly listed bounce, by contrast, lets it go on. Only the row
    // removed here is missing afterwards, 9 of 10.
    m.Bounce_Remove({"user9@example.com"});
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.at(0).at(0).toBool(), false);
    QVERIFY(!job.error().isEmpty());
    QVERIFY(!QFile::exists(dir.filePath("x.txt")));
    QCOMPARE(m.rowCount(), 9);
}

// Rows 0 and 1 are written in the first slice; then the list changes before the second. What the
// file holds is gone from the list, and no bounce listed meanwhile is lost.
void TstExportFile::bouncesListedDuringTheExportStay_data()
{
    QTest::addColumn<QString>("listed");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("left"); // address:count of the rows left
    QTest::addColumn<qint64>("hard");
    QTest::addColumn<qint64>("soft");
    // The address is matched without regard to case, so this raises user0 from 1 to 2. One bounce
    // is already in the file and is taken off, which leaves 1, with the new spelling and the new
    // kind.
    QTest::newRow("a written row listed again keeps its new bounce")
        << "USER0@example.com" << "Soft\tMailbox full" << QByteArray("user0@example.com\t1\r\nuser1@example.com\t1\r\n"
                                                         "user2@example.com\t3\r\nuser3@example.com\t1\r\n")
        << "USER0@example.com:1" << qint64(0) << qint64(1);
    // user2 stands at 3 and becomes 4 before its slice is written. The file then holds all four,
    // so nothing of the row is left.
    QTest::newRow("a row listed again before it is written goes whole")
        << "user2@example.com" << "Hard\tUnknown user" << QByteArray("user0@example.com\t1\r\nuser1@example.com\t1\r\n"
                                                          "user2@example.com\t4\r\nuser3@example.com\t1\r\n")
        << "" << qint64(0) << qint64(0);
    // The export keeps to the rows that were there when it began; the address added at the end
    // waits for another one.
    QTest::newRow("a new address is neither written nor removed")
        << "new@example.com" << "Hard\tUnknown user" << QByteArray("user0@example.com\t1\r\nuser1@example.com\t1\r\n"
                                                        "user2@example.com\t3\r\nuser3@example.com\t1\r\n")
        << "new@example.com:1" << qint64(1) << qint64(0);
}

void TstExportFile::bouncesListedDuringTheExportStay()
{
    QFETCH(QString, listed);
    QFETCH(QString, status);
    QFETCH(QByteArray, file);
    QFETCH(QString, left);
    QFETCH(qint64, hard);
    QFETCH(qint64, soft);
    QTemporaryDir dir;
    BounceListModel m;
    // With a limit of 2, user2 at three bounces is over it, and user0 reaches it when listed
    // again. Both must be gone from the repeating count at the end, which is why 0 is expected.
    m.setBounceLimit(true, 2);
    fill(m, 4, false);
    m.Bounce_AddToList("user2@example.com", "Hard\tUnknown user", kWhen, -1, true, BounceListModel::DailyLog::Skip);
    m.Bounce_AddToList("user2@example.com", "Hard\tUnknown user", kWhen, -1, true, BounceListModel::DailyLog::Skip);
    ExportSettings s;
    s.order = {2, 5};
    s.delimiter = "\t";
    s.headers = false;
    s.removeExported = true;
    s.encoding = TextEncoding::fromInternetName("UTF-8");
    const QString path = dir.filePath("Results.txt");
    ExportJob job(&m, ExportWriter(s), path);
    job.setSliceRows(2);
    QSignalSpy progress(&job, &ExportJob::progress);
    QSignalSpy finished(&job, &ExportJob::finished);
    QVERIFY(job.start());
    // This wait places the new bounce between the two slices; the check after it confirms that
    // exactly two rows were done by then.
    QVERIFY(progress.wait(30000));
    QCOMPARE(progress.last().at(0).toLongLong(), 2);
    m.Bounce_AddToList(listed, status, kWhen.addDays(1), -1, true, BounceListModel::DailyLog::Skip);
    QVERIFY(finished.wait(30000));
    QCOMPARE(finished.at(0).at(0).toBool(), true);
    QCOMPARE(TestFiles::read(path), file);
    QStringList rows;
    for (int r = 0; r < m.rowCount(); ++r)
        rows << m.row(r).address + ":" + QString::number(m.row(r).count);
    QCOMPARE(rows.join(' '), left);
    QCOMPARE(m.hardBounceCount(), hard);
    QCOMPARE(m.softBounceCount(), soft);
    QCOMPARE(m.repeatingCount(), 0);
    for (int r = 0; r < m.rowCount(); ++r) {
        // The later date shows that what is left is the new bounce and not a remainder of the old
        // ones; the lookup by address must agree with the row numbers again after the removal.
        QCOMPARE(m.row(r).date, kWhen.addDays(1));
        QCOMPARE(m.rowOf(m.row(r).address), r);
    }
    // Below the bounce limit again, a soft row shows the alert picture a new row would.
    if (soft > 0)
        QCOMPARE(m.row(0).picture, BounceListModel::Picture::IconAlert);
}

void TstExportFile::readOnlyFileStaysAsItIs_data()
{
    QTest::addColumn<bool>("exported"); // else another rewrite (a print to a file)
    QTest::newRow("an export") << true;
    QTest::newRow("a print to a file") << false;
}

// A file its owner made read only is not replaced by a write in its folder, which may be written: the
// write fails as on a place that may not be written, and leaves nothing else there.
void TstExportFile::readOnlyFileStaysAsItIs()
{
    QFETCH(bool, exported);
    // File permissions do not hold root back, so the write would succeed and the case would prove
    // nothing.
    if (::geteuid() == 0)
        QSKIP("root writes any file");
    QTemporaryDir dir;
    const QString path = TestFiles::write(dir.filePath("kept.txt"), "the user's");
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner));
    SafeFile::Failure failure;
    // Expects a reported failure, not merely the absence of success: an export that never started
    // or ended gives an empty optional and fails here.
    QCOMPARE(exportOrRewrite(exported, path, &failure), std::optional(false));
    QCOMPARE(failure.kind, SafeFile::Failure::Kind::NotWritable);
    QCOMPARE(TestFiles::read(path), QByteArray("the user's"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"kept.txt"});
}

void TstExportFile::temporaryLeftInAFailedFolderGoesAtTheNextWriteThere_data()
{
    QTest::addColumn<bool>("exported"); // the next write there is an export, else another rewrite
    QTest::newRow("the next export") << true;
    QTest::newRow("the next rewrite (a print to a file)") << false;
}

// A write whose folder's server went as it failed could not remove its temporary file, named as the
// file it was to become: the next write into that folder removes it, and no other file.
void TstExportFile::temporaryLeftInAFailedFolderGoesAtTheNextWriteThere()
{
    QFETCH(bool, exported);
    QTemporaryDir dir;
    const QString left = TestFiles::write(dir.filePath("exp.txt.qJFXJm"), "half an export");
    TestFiles::write(dir.filePath("list.pdf.kblusm"), "another program's");
    // Only this path is noted as left behind. The other file has a name of the same shape, with
    // six characters after the last dot, and has to survive: removal goes by the note and not by
    // the look of the name.
    SafeFile::noteLeft(left);

    const QString next = dir.filePath("next.txt");
    SafeFile::Failure failure;
    QCOMPARE(exportOrRewrite(exported, next, &failure), std::optional(true));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), (QStringList{"list.pdf.kblusm", "next.txt"}));
}

void TstExportFile::temporaryOfAnExportWhoseFolderDiedGoesAtTheNextExport_data()
{
    QTest::addColumn<bool>("atCreate"); // else as its first bytes are written
    QTest::newRow("as it is written") << false;
    // Made there, its create never answered: its name was noted before.
    QTest::newRow("as it is made") << true;
}

// An export whose folder's server died as the file was made or written leaves its temporary (the share
// names it), and the run ends; the next export there, in a later run, removes it, and not the user's
// own file shaped as one.
void TstExportFile::temporaryOfAnExportWhoseFolderDiedGoesAtTheNextExport()
{
    QFETCH(bool, atCreate);
    QTemporaryDir state;
    QTemporaryDir dir;
    // Set before the fork, so both processes use the same folder for their notes. The child's
    // memory ends with it, and only what it put on disk can tell the parent which temporary to
    // remove.
    SafeFile::writingNotedIn(state.path());
    // The setting outlasts this function, so the guard clears it on every way out, including the
    // early return of a failed check.
    const auto unnoted = qScopeGuard([] { SafeFile::writingNotedIn(QString()); });
    // The ending has six letters, so this name fits the pattern for temporaries used below
    // although it is the user's own file.
    TestFiles::write(dir.filePath("exp.txt.backup"), "the user's");
    const auto exportTo = [](const QString &path) {
        BounceListModel m;
        fill(m, 2, false);
        ExportSettings s;
        s.order = {2};
        ExportJob job(&m, ExportWriter(s), path);
        QSignalSpy finished(&job, &ExportJob::finished);
        return job.start() && finished.wait(30000) ? finished.at(0).at(0).toBool() : false;
    };
    // The child plays the run that ends badly. It leaves through _exit, which skips destructors
    // and exit handlers, so it does not delete the temporary folders it shares with the parent.
    // Its status is 0 when the export failed, as it should here.
    const pid_t child = ::fork();
    if (child == 0) {
        if (atCreate)
            ShareFolder::dieAtNextCreate(QFile::encodeName(dir.path()).constData());
        else
            ShareFolder::dieAtNextWrite(QFile::encodeName(dir.path()).constData());
        ::_exit(exportTo(dir.filePath("exp.txt")) ? 1 : 0);
    }
    int status = -1;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // Two names fit: the user's backup and the temporary that the child could not remove. Without
    // this check the case could pass with nothing left to clean up.
    QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("exp.txt.??????")}, QDir::Files).size(), 2);

    QVERIFY(exportTo(dir.filePath("next.txt")));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), (QStringList{"exp.txt.backup", "next.txt"}));
}

// No window is needed, but the jobs report through signals that are waited for, so an application
// object with an event loop is.
QTEST_GUILESS_MAIN(TstExportFile)
#include "tst_exportfile.moc"
