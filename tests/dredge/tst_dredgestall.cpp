// When a dredge says it waits for a file: only where a call of its reading does not come back, never
// because a file read in many calls hands nothing on for a long while. The C library's file calls are
// held under one folder by the watcher linked in, and let through one at a time.
#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "dredge/DredgeJob.h"
#include "dredge/DredgeSink.h"
#include "text/CatalogKeys.h"
#include "text/TextCatalog.h"
#include "support/FileCallWatcher.h"
#include "support/TestFiles.h"
#include "support/TimeBound.h"

namespace {

class MessageSink : public DredgeSink {
public:
    bool POP3_GetMessage(const QByteArray &start, qint64) override
    {
        messages << start;
        return false;
    }
    std::unique_ptr<BounceEngine::TextListing> POP3_GetText(const QByteArray &) override { return nullptr; }
    void Bounce_Add(const QString &, const QString &, const QDateTime &, const QString &, BounceListModel::DailyLog) override {}
    void log(const QString &) override {}

    QList<QByteArray> messages;
};

} // namespace

class TestDredgeStall : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { FileCallWatcher::stop(); }

    // One message of five megabytes, read in many calls, each let through at the next tick of the
    // window's loop: the message is handed on only after several times the stall's bound. Reads
    // that come back are no file that does not answer; a read held is, said once, and the file's own
    // status comes back as its reads do, before the message is handed on.
    void onlyAReadThatDoesNotComeBackIsWaitedFor_data()
    {
        QTest::addColumn<bool>("heldOnce");
        QTest::newRow("reads that come back") << false;
        QTest::newRow("a read that does not come back") << true;
    }
    void onlyAReadThatDoesNotComeBackIsWaitedFor()
    {
        QFETCH(bool, heldOnce);
        QTemporaryDir dir;
        const QString folder = QFileInfo(dir.path()).canonicalFilePath() + QStringLiteral("/paced");
        const QString file = folder + QStringLiteral("/large.txt");
        TestFiles::write(file, "From: large@x.org\nTo: n\n\n" + QByteArray(99, 'b').append('\n').repeated(50 * 1024));
        const QByteArray held = QFile::encodeName(folder);
        const char *const folders[] = {held.constData()};
        FileCallWatcher::watch(folders, 1);
        FileCallWatcher::hold(held.constData());
        bool pacing = true;
        QTimer ticker;
        ticker.setInterval(20);
        connect(&ticker, &QTimer::timeout, [&pacing] {
            if (pacing)
                FileCallWatcher::pass(1);
        });
        ticker.start();

        MessageSink sink;
        DredgeJob job(sink);
        QStringList said;
        connect(&job, &DredgeJob::statusChanged, [&said](const QString &text) { said << text; });
        QSignalSpy finished(&job, &DredgeJob::finished);
        const QString waiting = TextCatalog::fill(GenericStatus::kStatus_WaitingForFile(), QStringLiteral("large.txt"),
                                                  QDir::toNativeSeparators(folder));
        job.add({file});
        if (heldOnce) {
            // Some way into the file.
            QTRY_VERIFY_WITH_TIMEOUT(FileCallWatcher::heldCalls() >= 20, int(TimeBound::ms(60000)));
            pacing = false;
            QTRY_VERIFY_WITH_TIMEOUT(said.contains(waiting), int(TimeBound::ms(60000)));
            QVERIFY(sink.messages.isEmpty());
            pacing = true;
        }
        QVERIFY(finished.wait(int(TimeBound::ms(120000))));
        QCOMPARE(sink.messages.size(), 1);
        QVERIFY(sink.messages.first().startsWith("From: large@x.org\r\n"));
        QCOMPARE(said.count(waiting), heldOnce ? 1 : 0);
        if (heldOnce)
            QVERIFY(said.lastIndexOf(waiting) < said.size() - 1);
    }
};

QTEST_GUILESS_MAIN(TestDredgeStall)
#include "tst_dredgestall.moc"
