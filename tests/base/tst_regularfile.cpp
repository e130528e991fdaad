// What the program opens of its own accord opens only as a regular file, and never waits on what
// stands at the path.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <optional>

#include "base/RegularFile.h"
#include "support/FifoInTheWay.h"
#include "support/TestFiles.h"

// Drives RegularFile::open over a table of what stands at a path, crossed with reading or
// appending, and RegularFile::read on a device. Each table row puts its object in a fresh
// temporary folder, opens it, then checks either the error text or the bytes that end up read or
// written. The result column serves both outcomes: one of three success words, or the exact error
// expected.
class TestRegularFile : public QObject {
    Q_OBJECT

private slots:
    void onlyARegularFileOpens_data()
    {
        QTest::addColumn<QString>("found");
        QTest::addColumn<bool>("append");
        QTest::addColumn<QString>("result"); // "read", "appended", "made", or the failure's words
        const QString refused = QStringLiteral("not a regular file");
        QTest::newRow("a file, read") << "file" << false << "read";
        QTest::newRow("a file, appended to") << "file" << true << "appended";
        QTest::newRow("nothing, read") << "nothing" << false << qt_error_string(ENOENT);
        QTest::newRow("nothing, appended to") << "nothing" << true << "made";
        QTest::newRow("a FIFO, read") << "FIFO" << false << refused;
        QTest::newRow("a FIFO, appended to") << "FIFO" << true << refused;
        // With a reader present, a FIFO can be opened for writing without waiting or failing, so
        // this refusal has to come from the kind of file found.
        QTest::newRow("a FIFO that is read, appended to") << "FIFO read" << true << refused;
        QTest::newRow("a folder, read") << "folder" << false << refused;
        QTest::newRow("a folder, appended to") << "folder" << true << refused;
    }

    void onlyARegularFileOpens()
    {
        QFETCH(QString, found);
        QFETCH(bool, append);
        QFETCH(QString, result);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("2026-05-31.list"));
        std::optional<FifoInTheWay> fifo;
        if (found == QLatin1String("file"))
            TestFiles::write(path, "one\r\n");
        else if (found == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(path));
        else if (found.startsWith(QLatin1String("FIFO")))
            fifo.emplace(path);
        // "FIFO read" also matches the prefix test above, so fifo is already filled when it is
        // dereferenced here.
        if (found == QLatin1String("FIFO read"))
            fifo->keepReadEnd();

        QFile file;
        QString error;
        bool created = false;
        const QIODevice::OpenMode mode = append ? QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered
                                                : QIODevice::ReadOnly;
        const bool opened = RegularFile::open(file, path, mode, &error, &created);
        // Checked ahead of the early return below, so that the refused rows are covered too.
        if (fifo) {
            QVERIFY(!fifo->blocked());
            QVERIFY(fifo->inPlace());
        }
        // A row that should have opened fails here as well, since its error text cannot equal
        // "read", "appended" or "made".
        if (!opened) {
            QCOMPARE(error, result);
            QVERIFY(!file.isOpen());
            return;
        }
        QVERIFY2(result == QLatin1String("read") || result == QLatin1String("appended") || result == QLatin1String("made"),
                 qPrintable(result));
        // Only appending where nothing stood may report a new file; appending to the existing one
        // must leave created false.
        QCOMPARE(created, result == QLatin1String("made"));
        if (append) {
            QCOMPARE(file.write("two\r\n"), 5);
            file.close();
            // The old "one\r\n" must still come first, which shows that opening did not truncate
            // the file.
            QCOMPARE(TestFiles::read(path), QByteArray(result == QLatin1String("made") ? "two\r\n" : "one\r\ntwo\r\n"));
        } else {
            QCOMPARE(file.readAll(), QByteArray("one\r\n"));
        }
    }

    // A device would be read for ever (or, for a terminal, become the program's own).
    void deviceIsRefused()
    {
        QString error;
        QByteArray bytes;
        QVERIFY(!RegularFile::read(QStringLiteral("/dev/zero"), bytes, &error));
        QCOMPARE(error, QStringLiteral("not a regular file"));
        QVERIFY(bytes.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestRegularFile)
#include "tst_regularfile.moc"
