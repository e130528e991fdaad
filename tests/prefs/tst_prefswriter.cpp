// The writer of the preferences and the program's end: a write under way when the writer goes ends
// before the program's statics do, which it uses (the error log, the folders' names); a result
// keeps the writer busy until it has been taken.
#include "base/FileLook.h"
#include "prefs/PrefsStore.h"
#include "prefs/PrefsWriter.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

class TestPrefsWriter : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { FileLook::setReadStandIn({}); }

    void endWaitsForTheWriteUnderWay()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The write is held on its way to the file until the end has begun.
        std::mutex m;
        std::condition_variable cv;
        bool entered = false;
        bool ending = false;
        FileLook::setReadStandIn([&](const QString &) {
            std::unique_lock<std::mutex> held(m);
            entered = true;
            cv.notify_all();
            cv.wait(held, [&] { return ending; });
        });
        auto writer = std::make_unique<PrefsWriter>();
        writer->save(dir.path(), StoredSettings{}, {});
        {
            std::unique_lock<std::mutex> held(m);
            QVERIFY(cv.wait_for(held, std::chrono::minutes(5), [&] { return entered; }));
        }
        // Released as the end begins: the write lands before the writer is gone.
        PrefsWriter::setEndBound(std::chrono::minutes(5));
        bool destroying = false;
        std::thread release([&] {
            std::unique_lock<std::mutex> held(m);
            cv.wait(held, [&] { return destroying; });
            ending = true;
            cv.notify_all();
        });
        {
            const std::lock_guard<std::mutex> held(m);
            destroying = true;
            cv.notify_all();
        }
        writer.reset();
        release.join();
        QVERIFY(QFileInfo::exists(QDir(dir.path()).filePath(PrefsStore::fileName())));
    }

    // A result is the writer's until its receivers have returned (an alert among them runs its own
    // loop): what waits for the writer comes after them. A save handed over meanwhile keeps it busy
    // until that one's result is taken too.
    void busyUntilItsResultIsTaken()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        PrefsWriter writer;
        QStringList seen;
        connect(&writer, &PrefsWriter::written, this, [&] {
            seen << (writer.busy() ? QStringLiteral("written, busy") : QStringLiteral("written, idle"));
            if (seen.size() == 1)
                writer.save(dir.path(), StoredSettings{}, {});
        });
        connect(&writer, &PrefsWriter::settled, this, [&] {
            seen << (writer.busy() ? QStringLiteral("settled, busy") : QStringLiteral("settled, idle"));
        });
        QSignalSpy settled(&writer, &PrefsWriter::settled);
        writer.save(dir.path(), StoredSettings{}, {});
        QVERIFY(writer.waitWritten());
        QVERIFY(writer.busy());
        QVERIFY(settled.wait(60000));
        QCOMPARE(seen, QStringList({"written, busy", "written, busy", "settled, idle"}));
        QVERIFY(!writer.busy());
    }
};

QTEST_GUILESS_MAIN(TestPrefsWriter)
#include "tst_prefswriter.moc"
