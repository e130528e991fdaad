#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

#include "base/SafeFile.h"
#include "support/FifoInTheWay.h"
#include "support/FileSizeLimit.h"
#include "support/TestFiles.h"

// Writes that fail part way: the old file stays whole, a log keeps no half line, and the failure
// names the system's cause.
class TestSafeFile : public QObject {
    Q_OBJECT

private slots:
    // The kernel's own full disk: the failure is the stream's out-of-space code with the system's words.
    void fullDiskIsNamed_data()
    {
        QTest::addColumn<bool>("buffered");
        QTest::newRow("buffered") << true;
        QTest::newRow("unbuffered") << false;
    }
    void fullDiskIsNamed()
    {
        QFETCH(bool, buffered);
        QFile full(QStringLiteral("/dev/full"));
        if (!full.open(QIODevice::WriteOnly | (buffered ? QIODevice::NotOpen : QIODevice::Unbuffered)))
            QSKIP("this system has no /dev/full");
        const bool written = SafeFile::writeAll(full, QByteArray(100, 'x')) && full.flush();
        QVERIFY(!written);
        const SafeFile::Failure f = SafeFile::failureOf(full, full.fileName());
        QCOMPARE(f.code, 103);
        QCOMPARE(f.reason, qt_error_string(ENOSPC));
    }

    // A rewrite cut short keeps the old file byte for byte, whether the write that failed was the
    // last one, still held in the buffer at the commit, or one in the middle.
    void cutRewriteKeepsTheOldFile_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("failing at the last flush") << 3000;
        QTest::newRow("failing in the middle") << 100000;
    }
    void cutRewriteKeepsTheOldFile()
    {
        QFETCH(int, size);
        QTemporaryDir dir;
        const QByteArray old = "old contents\r\n";
        const QString path = TestFiles::write(dir.filePath("Results.csv"), old);
        SafeFile::Failure failure;
        bool written = true;
        {
            const FileSizeLimit full(1024);
            written = SafeFile::write(path, QByteArray(size, 'n'), &failure);
        }
        QVERIFY(!written);
        QCOMPARE(TestFiles::read(path), old);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"Results.csv"});
        QCOMPARE(failure.kind, SafeFile::Failure::Kind::Stream);
        QCOMPARE(failure.reason, qt_error_string(EFBIG));
        QCOMPARE(failure.folder, QDir::toNativeSeparators(dir.path()));
    }

    void unwritableFolderIsNamed()
    {
        QTemporaryDir dir;
        // A folder under a plain file cannot be made, whatever rights the test runs with.
        const QString folder = TestFiles::write(dir.filePath("plain")) + QStringLiteral("/sub");
        SafeFile::Failure failure;
        QVERIFY(!SafeFile::write(folder + QStringLiteral("/Preferences.ini"), "x", &failure));
        QCOMPARE(failure.kind, SafeFile::Failure::Kind::NotWritable);
        QCOMPARE(failure.folder, QDir::toNativeSeparators(folder));
    }

    // A rewrite writes a new file and renames it over the old one: a FIFO in the file's place would be
    // replaced by it. It is left there, and the failure says the place cannot be written.
    void fifoInThePlaceIsLeftAlone()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("Preferences.ini");
        const FifoInTheWay fifo(path);
        SafeFile::Failure failure;
        QVERIFY(!SafeFile::write(path, "x", &failure));
        QCOMPARE(failure.kind, SafeFile::Failure::Kind::NotWritable);
        QCOMPARE(failure.folder, QDir::toNativeSeparators(dir.path()));
        QVERIFY(fifo.inPlace());
        QVERIFY(!fifo.blocked());
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot), QStringList{"Preferences.ini"});
    }

    // A removal takes the name only (a link goes, not what it leads to), finds nothing there no fault,
    // and names a place it cannot remove from as one that cannot be written.
    void removeTakesTheNameOnly_data()
    {
        QTest::addColumn<QString>("there");
        QTest::addColumn<bool>("removed");
        QTest::newRow("nothing") << "nothing" << true;
        QTest::newRow("a link to a file") << "link" << true;
        QTest::newRow("a folder") << "folder" << false;
        QTest::newRow("a plain file above it") << "under a file" << false;
    }
    void removeTakesTheNameOnly()
    {
        QFETCH(QString, there);
        QFETCH(bool, removed);
        QTemporaryDir dir;
        QString folder = dir.path();
        if (there == QLatin1String("under a file"))
            folder = TestFiles::write(dir.filePath("plain"));
        const QString path = QDir(folder).filePath(QStringLiteral("Preferences.ini"));
        const QString target = dir.filePath("kept.ini");
        if (there == QLatin1String("link"))
            QVERIFY(QFile::link(TestFiles::write(target), path));
        else if (there == QLatin1String("folder"))
            TestFiles::write(path + QStringLiteral("/inside"));
        SafeFile::Failure failure;
        QCOMPARE(SafeFile::remove(path, &failure), removed);
        QCOMPARE(failure.kind, removed ? SafeFile::Failure::Kind::None : SafeFile::Failure::Kind::NotWritable);
        if (removed) {
            QVERIFY(!QFileInfo(path).isSymLink() && !QFileInfo::exists(path));
        } else {
            QCOMPARE(failure.folder, QDir::toNativeSeparators(folder));
            QVERIFY(!failure.reason.isEmpty());
        }
        if (there == QLatin1String("link"))
            QVERIFY(QFileInfo::exists(target));
    }

    // An append that fails leaves the log as it was, so the next line starts a line of its own.
    void failedAppendLeavesTheLogAsItWas_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::newRow("a log with lines") << QByteArray("1\tone@example.com\r\n");
        QTest::newRow("no log yet") << QByteArray();
    }
    void failedAppendLeavesTheLogAsItWas()
    {
        QFETCH(QByteArray, before);
        QTemporaryDir dir;
        const QString path = dir.filePath("2026-12-14.list");
        if (!before.isEmpty())
            TestFiles::write(path, before);
        QString error;
        bool appended = true;
        {
            const FileSizeLimit full(before.size() + 10);
            appended = SafeFile::append(path, "0\ttwo@example.com\tMailbox full\r\n", &error);
        }
        QVERIFY(!appended);
        QCOMPARE(error, qt_error_string(EFBIG));
        QCOMPARE(QFile::exists(path), !before.isEmpty());
        QCOMPARE(TestFiles::read(path), before.isEmpty() ? QByteArray("<missing>") : before);

        QVERIFY(SafeFile::append(path, "1\tthree@example.com\r\n"));
        QCOMPARE(TestFiles::read(path), before + "1\tthree@example.com\r\n");
    }
};

QTEST_GUILESS_MAIN(TestSafeFile)
#include "tst_safefile.moc"
