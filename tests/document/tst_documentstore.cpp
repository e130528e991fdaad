#include <QSaveFile>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "base/FileTags.h"
#include "base/SafeFile.h"
#include "document/DocumentFileReader.h"
#include "document/DocumentStore.h"
#include "support/ShareFolder.h"
#include "support/TestFiles.h"

namespace {

// A save file whose writes stop after a given number of bytes, as on a full disk.
class FailingSaveFile : public QSaveFile {
public:
    FailingSaveFile(const QString &path, qint64 room) : QSaveFile(path), m_room(room) {}

protected:
    qint64 writeData(const char *data, qint64 len) override
    {
        if (len > m_room) {
            setErrorString(QStringLiteral("No space left on device"));
            return -1;
        }
        m_room -= len;
        return QSaveFile::writeData(data, len);
    }

private:
    qint64 m_room;
};

QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

} // namespace

class TestDocumentStore : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { DocumentStore::setSaveFileFactory(nullptr); }

    void savesAndReadsBack()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("new.qrv");
        QVERIFY(DocumentStore::isWritable(path));
        QVERIFY(DocumentStore::save(path, "FileVersion\t2\r\n").ok());
        const DocumentStore::ReadResult r = DocumentStore::read(path);
        QVERIFY(r.ok);
        QCOMPARE(r.bytes, QByteArray("FileVersion\t2\r\n"));
        QVERIFY(!DocumentStore::read(dir.filePath("missing.qrv")).ok);
        QVERIFY(!DocumentStore::read(QString()).ok);
    }

    // A write that fails halfway leaves the old file byte for byte.
    void failedWriteKeepsTheOldFile_data()
    {
        QTest::addColumn<qint64>("room");
        QTest::newRow("nothing written") << qint64(0);
        QTest::newRow("part written") << qint64(10);
    }
    void failedWriteKeepsTheOldFile()
    {
        QFETCH(qint64, room);
        QTemporaryDir dir;
        const QByteArray old = "FileVersion\t2\r\nUserID\told\r\n";
        const QString path = TestFiles::write(dir.filePath("doc.qrv"), old);
        DocumentStore::setSaveFileFactory([room](const QString &p) { return std::make_unique<FailingSaveFile>(p, room); });
        const DocumentStore::SaveResult r = DocumentStore::save(path, QByteArray(4096, 'x'));
        QCOMPARE(r.error, DocumentStore::SaveError::Stream);
        QVERIFY(r.code != 0);
        QCOMPARE(r.folder, QDir::toNativeSeparators(dir.path()));
        QCOMPARE(contents(path), old);
        // No temporary file is left beside it.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"doc.qrv"});
    }

    // The document holds the account password: a new file is its owner's alone, whatever the umask; an
    // existing file keeps the permissions its owner gave it.
    void permissions_data()
    {
        QTest::addColumn<int>("before"); // -1: no file yet
        QTest::addColumn<int>("after");
        QTest::newRow("new file") << -1 << 0600;
        QTest::newRow("existing, readable by all") << 0644 << 0644;
        QTest::newRow("existing, group") << 0640 << 0640;
    }
    void permissions()
    {
        QFETCH(int, before);
        QFETCH(int, after);
        QTemporaryDir dir;
        const QString path = dir.filePath("doc.qrv");
        if (before >= 0) {
            TestFiles::write(path, "old");
            QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(before)), 0);
        }
        const mode_t mask = ::umask(022);
        const bool saved = DocumentStore::save(path, "FileVersion\t2\r\n").ok();
        ::umask(mask);
        QVERIFY(saved);
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 07777), after);
    }

    void refusals()
    {
        QTemporaryDir dir;
        QCOMPARE(DocumentStore::save(QString(), "x").error, DocumentStore::SaveError::NoFile);
        QCOMPARE(DocumentStore::save(dir.filePath("no/such/folder/x.qrv"), "new").error,
                 DocumentStore::SaveError::NotWritable);
        // A name taken by a folder cannot be written over, whatever the rights the test runs with.
        const QString taken = dir.filePath("taken.qrv");
        QVERIFY(QDir().mkpath(taken));
        QVERIFY(!DocumentStore::isWritable(taken));
        QCOMPARE(DocumentStore::save(taken, "new").error, DocumentStore::SaveError::NotWritable);
        QVERIFY(QFileInfo(taken).isDir());
        // A folder the system cannot look at (as a share whose server went; here a loop of links) is not
        // said to be read only.
        const QString loop = dir.filePath("loop");
        QVERIFY(QFile::link(loop, loop));
        const DocumentStore::SaveResult unanswered = DocumentStore::save(loop + "/x.qrv", "new");
        QCOMPARE(unanswered.error, DocumentStore::SaveError::Stream);
        QCOMPARE(unanswered.code, SafeFile::kFolderNotAnswering);
        QVERIFY(!unanswered.detail.isEmpty());
    }

    // A save given up before its file is put in place leaves the old file whole and no temporary.
    void givenUp_data()
    {
        QTest::addColumn<int>("askedBeforeGivingUp");
        QTest::newRow("before the file is opened") << 0;
        QTest::newRow("before it is put in place") << 1;
    }
    void givenUp()
    {
        QFETCH(int, askedBeforeGivingUp);
        QTemporaryDir dir;
        const QString path = TestFiles::write(dir.filePath("doc.qrv"), "old");
        int asked = 0;
        const DocumentStore::SaveResult r
            = DocumentStore::save(path, "new", [&] { return asked++ >= askedBeforeGivingUp; });
        QCOMPARE(r.error, DocumentStore::SaveError::Cancelled);
        QCOMPARE(contents(path), QByteArray("old"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"doc.qrv"});
    }

    // Where the folder keeps a save's temporary named (a share), the one a run killed as it saved left
    // goes at the next save there; one another run writes now stays, and so does the user's own file
    // shaped as one.
    void temporaryOfAKilledSaveGoesAtTheNextSaveThere()
    {
        QTemporaryDir state;
        QTemporaryDir dir;
        SafeFile::writingNotedIn(state.path());
        const auto unnoted = qScopeGuard([] { SafeFile::writingNotedIn(QString()); });
        const QString path = dir.filePath("sa.qrv");
        TestFiles::write(path, "old");
        TestFiles::write(dir.filePath("sa.qrv.backup"), "the user's");
        const auto temporaries = [&] { return QDir(dir.path()).entryList({QStringLiteral("sa.qrv.??????")}, QDir::Files); };
        int written[2];
        QCOMPARE(::pipe(written), 0);
        // A run that saves there and stops once its temporary is written, until it is killed.
        const auto saving = [&] {
            const pid_t child = ::fork();
            if (child == 0) {
                int asked = 0;
                DocumentStore::save(path, "new", [&] {
                    if (++asked == 2) {
                        if (::write(written[1], "w", 1) != 1)
                            ::_exit(1);
                        for (;;)
                            ::pause();
                    }
                    return false;
                });
                ::_exit(1);
            }
            char w = 0;
            return ::read(written[0], &w, 1) == 1 ? child : pid_t(-1);
        };
        const pid_t killed = saving();
        QVERIFY(killed > 0);
        const QStringList leftByKilled = temporaries();
        QCOMPARE(leftByKilled.size(), 2);
        const pid_t writing = saving();
        const auto ended = qScopeGuard([writing] {
            ::kill(writing, SIGKILL);
            ::waitpid(writing, nullptr, 0);
        });
        QVERIFY(writing > 0);
        QCOMPARE(::kill(killed, SIGKILL), 0);
        QCOMPARE(::waitpid(killed, nullptr, 0), killed);
        QCOMPARE(temporaries().size(), 3);

        QVERIFY(DocumentStore::save(path, "newest").ok());
        QCOMPARE(contents(path), QByteArray("newest"));
        const QStringList after = temporaries();
        QCOMPARE(after.size(), 2);
        QVERIFY(after.contains(QStringLiteral("sa.qrv.backup")));
        for (const QString &left : leftByKilled)
            QVERIFY2(left == QLatin1String("sa.qrv.backup") || !after.contains(left), qPrintable(left));
    }

    // A file read a piece at a time comes whole, wherever the pieces fall; what is no file to read fails
    // at once, a pipe without waiting for a writer, and a file cut short while it is read fails then.
    void readInPieces_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<bool>("whole");
        QTest::newRow("file") << "file" << true << true;
        QTest::newRow("empty file") << "empty" << true << true;
        QTest::newRow("cut short") << "cut" << true << false;
        QTest::newRow("missing") << "missing" << false << false;
        QTest::newRow("pipe") << "fifo" << false << false;
        QTest::newRow("folder") << "folder" << false << false;
    }
    void readInPieces()
    {
        QFETCH(QString, kind);
        QFETCH(bool, opens);
        QFETCH(bool, whole);
        QTemporaryDir dir;
        const QString path = dir.filePath("doc.qrv");
        QByteArray bytes;
        for (int i = 0; i < 1000 && kind != QLatin1String("empty"); ++i)
            bytes += "/emailAddress\tu" + QByteArray::number(i) + "@example.com\r\n";
        if (kind == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else if (kind == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(path));
        else if (kind != QLatin1String("missing"))
            TestFiles::write(path, bytes);

        DocumentFileReader reader(path);
        QCOMPARE(reader.open(), opens);
        if (!opens) {
            QVERIFY(reader.failed() && reader.done() && !reader.errorString().isEmpty());
            return;
        }
        constexpr qint64 kPiece = 4093;
        qint64 pieces = 1;
        for (; !reader.readSome(kPiece); ++pieces) {
            QVERIFY(reader.progress() < 100);
            if (kind == QLatin1String("cut") && pieces == 2)
                QVERIFY(QFile::resize(path, 3 * kPiece));
        }
        QCOMPARE(!reader.failed(), whole);
        if (whole) {
            QCOMPARE(reader.progress(), 100.0);
            QCOMPARE(pieces, qMax<qint64>(1, (bytes.size() + kPiece - 1) / kPiece));
            QCOMPARE(reader.takeBytes(), bytes);
        } else {
            QCOMPARE(pieces, 4);
            QVERIFY(reader.takeBytes().isEmpty());
        }
    }

    void streamCodes_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<int>("code");
        QTest::newRow("permissions") << int(QFileDevice::PermissionsError) << 102;
        QTest::newRow("out of space") << int(QFileDevice::ResourceError) << 103;
        QTest::newRow("cannot open") << int(QFileDevice::OpenError) << 101;
        QTest::newRow("write") << int(QFileDevice::WriteError) << int(QFileDevice::WriteError);
    }
    void streamCodes()
    {
        QFETCH(int, error);
        QFETCH(int, code);
        QCOMPARE(DocumentStore::streamCode(QFileDevice::FileError(error)), code);
    }
};

QTEST_GUILESS_MAIN(TestDocumentStore)
#include "tst_documentstore.moc"
