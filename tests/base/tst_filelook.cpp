// The one place the windows look at the file system: every look off the calling thread, bounded where
// the caller waits, and a folder listed in batches that stop with the one who asked.
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QSemaphore>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include "base/FileLook.h"
#include "support/TimeBound.h"

namespace {

// A file system that does not answer: every look at a path under stalled waits until released, or
// for a bound far above any machine's slowness, so that a fault fails the row and later rows run.
class StalledFolder {
public:
    explicit StalledFolder(const QString &stalled)
    {
        FileLook::setStandIn([gate = m_gate, stalled](const QString &path) {
            if (path.startsWith(stalled))
                gate->tryAcquire(1, int(TimeBound::ms(60000)));
        });
    }
    ~StalledFolder()
    {
        FileLook::setStandIn({});
        m_gate->release(1000);
    }

private:
    // Shared with a looking thread that may still be held when this goes.
    std::shared_ptr<QSemaphore> m_gate = std::make_shared<QSemaphore>();
};

} // namespace

class TestFileLook : public QObject {
    Q_OBJECT

private slots:
    void factsOfWhatStandsThere()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QFile file(dir.filePath(QStringLiteral("bounces.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write("abc"), 3);
        file.close();
        QVERIFY(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("pipe"))).constData(), 0600) == 0);

        const auto regular = FileLook::facts(file.fileName());
        QVERIFY(regular);
        QVERIFY(regular->exists && regular->isFile && !regular->isDir);
        QCOMPARE(regular->size, 3);
        QCOMPARE(regular->name, QStringLiteral("bounces.txt"));

        const auto folder = FileLook::facts(dir.path());
        QVERIFY(folder && folder->isDir && !folder->isFile);

        const auto pipe = FileLook::facts(dir.filePath(QStringLiteral("pipe")));
        QVERIFY(pipe && pipe->exists && !pipe->isFile && !pipe->isDir);

        const auto missing = FileLook::facts(dir.filePath(QStringLiteral("gone")));
        QVERIFY(missing && !missing->exists);
    }

    // A look at one path also says where a link leads and the path with its links resolved.
    void linksAndCanonicalPaths()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QFile file(dir.filePath(QStringLiteral("real.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QVERIFY(QFile::link(file.fileName(), dir.filePath(QStringLiteral("link.txt"))));
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("nowhere")), dir.filePath(QStringLiteral("dangling"))));
        const QString real = QFileInfo(file.fileName()).canonicalFilePath();

        const auto link = FileLook::facts(dir.filePath(QStringLiteral("link.txt")));
        QVERIFY(link && link->isLink && link->isFile);
        QCOMPARE(link->canonical, real);
        QCOMPARE(link->linkTarget, file.fileName());
        const auto dotted = FileLook::facts(dir.path() + QStringLiteral("/./real.txt"));
        QVERIFY(dotted && !dotted->isLink);
        QCOMPARE(dotted->canonical, real);
        const auto dangling = FileLook::facts(dir.filePath(QStringLiteral("dangling")));
        QVERIFY(dangling && dangling->isLink && !dangling->exists);
        QCOMPARE(dangling->linkTarget, dir.filePath(QStringLiteral("nowhere")));
        QVERIFY(dangling->canonical.isEmpty());
    }

    // An answer asked for is there to be taken as soon as it is in, before the asker's event loop has
    // run, and the asker is woken on its own thread after.
    void anAnswerIsTakenWokenOrNot()
    {
        QObject receiver;
        QSemaphore gate;
        bool woken = false;
        const auto answer = FileLook::ask<int>(
            &receiver, QStringLiteral("/"),
            [&gate] {
                gate.tryAcquire(1, int(TimeBound::ms(60000)));
                return 7;
            },
            [&woken] { woken = true; });
        QVERIFY(!answer->take());
        gate.release();
        std::optional<int> taken;
        const QDeadlineTimer bound(TimeBound::ms(60000));
        while (!taken && !bound.hasExpired())
            taken = answer->take();
        QCOMPARE(taken, std::optional<int>(7));
        QVERIFY(!woken);
        QTRY_VERIFY_WITH_TIMEOUT(woken, int(TimeBound::ms(60000)));
        QVERIFY(!answer->take());
    }

    void aLookThatDoesNotAnswerIsNone()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const StalledFolder stalled(dir.path());
        QVERIFY(!FileLook::facts(dir.path()));
        QVERIFY(!FileLook::within<bool>(dir.path(), [] { return true; }));
        // Elsewhere looks go on answering.
        QVERIFY(FileLook::facts(QDir::tempPath()));
    }

    void aFolderIsListedInBatches_data()
    {
        QTest::addColumn<int>("entries");
        QTest::newRow("empty") << 0;
        QTest::newRow("one batch") << 3;
        QTest::newRow("batches and a rest") << FileLook::kBatch * 2 + 7;
    }
    void aFolderIsListedInBatches()
    {
        QFETCH(int, entries);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        for (int i = 0; i < entries; ++i) {
            QFile file(dir.filePath(QStringLiteral("m%1").arg(i)));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QObject receiver;
        QSet<QString> names;
        int batches = 0;
        std::optional<bool> ended;
        FileLook::list(
            &receiver, dir.path(),
            [&](const QList<FileLook::Facts> &batch) {
                QVERIFY(!ended);
                QVERIFY(batch.size() <= FileLook::kBatch);
                ++batches;
                for (const FileLook::Facts &facts : batch) {
                    QVERIFY(facts.isFile);
                    names.insert(facts.name);
                }
            },
            [&](bool listed) { ended = listed; });
        QTRY_VERIFY_WITH_TIMEOUT(ended.has_value(), int(TimeBound::ms(60000)));
        QVERIFY(*ended);
        QCOMPARE(names.size(), entries);
        QCOMPARE(batches, (entries + FileLook::kBatch - 1) / FileLook::kBatch);
    }

    void aMissingFolderEndsUnlisted()
    {
        QObject receiver;
        std::optional<bool> ended;
        bool handed = false;
        FileLook::list(
            &receiver, QStringLiteral("/nonexistent-folder-of-no-one"),
            [&](const QList<FileLook::Facts> &) { handed = true; }, [&](bool listed) { ended = listed; });
        QTRY_VERIFY_WITH_TIMEOUT(ended.has_value(), int(TimeBound::ms(60000)));
        QVERIFY(!*ended);
        QVERIFY(!handed);
    }

    // A listing stopped, or whose receiver went, hands nothing more on; the thread's later posts are
    // dropped without touching what went.
    void aListingEndsWithItsAsker()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        for (int i = 0; i < FileLook::kBatch * 3; ++i) {
            QFile file(dir.filePath(QStringLiteral("m%1").arg(i)));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QObject receiver;
        int batches = 0;
        bool ended = false;
        std::shared_ptr<FileLook::Listing> listing;
        listing = FileLook::list(
            &receiver, dir.path(),
            [&](const QList<FileLook::Facts> &) {
                ++batches;
                listing->stop();
            },
            [&](bool) { ended = true; });
        QTRY_VERIFY_WITH_TIMEOUT(batches == 1, int(TimeBound::ms(60000)));

        auto *gone = new QObject;
        bool touched = false;
        FileLook::list(
            gone, dir.path(), [&](const QList<FileLook::Facts> &) { touched = true; }, [&](bool) { touched = true; });
        delete gone;
        // A third listing of the same folder ends after the second's thread has posted all it would.
        QObject last;
        bool lastEnded = false;
        FileLook::list(&last, dir.path(), [](const QList<FileLook::Facts> &) {}, [&](bool) { lastEnded = true; });
        QTRY_VERIFY_WITH_TIMEOUT(lastEnded, int(TimeBound::ms(60000)));
        QCOMPARE(batches, 1);
        QVERIFY(!ended);
        QVERIFY(!touched);
    }
};

QTEST_GUILESS_MAIN(TestFileLook)
#include "tst_filelook.moc"
