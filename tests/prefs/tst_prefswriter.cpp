// The writer of the preferences and the program's end: a write under way when the writer goes ends
// before the program's statics do, which it uses (the error log, the folders' names).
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
};

QTEST_GUILESS_MAIN(TestPrefsWriter)
#include "tst_prefswriter.moc"
