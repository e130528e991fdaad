/*
 * Checks PrefsStore against real folders: the first start, an older file name or format, saving
 * and reloading, removal, and files that cannot be read or written. Before every test and table
 * row, init gives it an empty folder and clears the captured log. A store remembers between calls
 * whether its last load went well, and save depends on that, so the order of load and save on the
 * same object matters. Where a restart is meant, the test uses a new store.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

#include "base/Clock.h"
#include "base/ErrorLog.h"
#include "base/ExceptionGuard.h"
#include "prefs/PrefsFile.h"
#include "prefs/PrefsStore.h"
#include "rules/BuiltInRules.h"
#include "support/FifoInTheWay.h"
#include "support/FileSizeLimit.h"
#include "support/TestFiles.h"

namespace {

// Collects what ErrorLog sends to the system log. It is global because the sink is a plain
// function, and init empties it so that the counts belong to one test.
QStringList g_systemLog;
void captureSystemLog(const QString &entry)
{
    g_systemLog << entry;
}

// A file that is missing or cannot be opened gives the same empty result as an empty file, so a
// test that needs the difference has to check for existence itself.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Passed to load as the source of the first-run rules. The empty text in front is the placeholder
// at index 0, as entries start at index 1.
QStringList builtIn()
{
    return QStringList{QString()} + BuiltInRules::lines();
}

QStringList noRules()
{
    return QStringList{QString()};
}

// The lines that the guards and stores logged at location.
QStringList logged(const QString &location)
{
    // Matches on the start of the entry, so the location has to follow the exception prefix
    // directly.
    QStringList out;
    for (const QString &entry : g_systemLog)
        if (entry.startsWith(QStringLiteral("*** EXCEPTION - ") + location))
            out << entry;
    return out;
}

} // namespace

class TstPrefsStore : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Both paths are set anew by init for each test and each row.
    QString m_folder;
    QString m_file;

private slots:
    void initTestCase()
    {
        ErrorLog::setSystemLogSink(&captureSystemLog);
        // Holds the clock still so that nothing taken from it can differ between runs.
        Clock::setFixed(QDateTime(QDate(2026, 12, 14), QTime(9, 30, 0)));
    }

    void init()
    {
        // The test name and the row name together make the folder unique, so no row finds files of
        // another. Tests without rows have no tag, and their folder name ends in the underscore.
        m_folder = m_dir.filePath(QString::fromLatin1(QTest::currentTestFunction()) + QLatin1Char('_')
                                  + QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_')));
        QDir().mkpath(m_folder);
        m_file = QDir(m_folder).filePath(QStringLiteral("Preferences.ini"));
        g_systemLog.clear();
    }

    void firstRunGolden()
    {
        PrefsStore store;
        StoredSettings s;
        // The folder is empty, so load writes the first-run file itself and also fills the
        // settings.
        const PrefsStore::LoadResult r = store.load(m_folder, s, builtIn);
        QFile golden(QStringLiteral(QUORVANE_TEST_SOURCE_DIR "/data/first-run.ini"));
        QVERIFY(golden.open(QIODevice::ReadOnly));
        QCOMPARE(readFile(m_file), golden.readAll());
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
            | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
        // The file can hold passwords, so the group and others must have no permission at all on
        // it.
        QCOMPARE(QFile::permissions(m_file) & others, QFileDevice::Permissions());
        QVERIFY(QFile::permissions(m_file) & QFileDevice::WriteOwner);
        // The file has just been written in the current format, so the caller has nothing to save.
        QVERIFY(!r.needsRewrite);
        // The placeholder and 33 built-in rules.
        QCOMPARE(s.Default_Rules.size(), 34);
        QCOMPARE(s.Default_Rules.at(1), QStringLiteral("/Rule\t0\t0\tMail delivery failed\t1\t0"));
        QCOMPARE(s.Prefs_CheckForUpdatesAtLaunch, -1);
        QCOMPARE(s.Prefs_BounceSkipBySizeValue, 25000);
    }

    void firstRunKeepsCurrentWindowBounds()
    {
        PrefsStore store;
        StoredSettings s;
        // Set before the load to show that the first run writes the values already in the settings
        // and does not reset these to defaults.
        s.Prefs_Window_Left = 30;
        s.Prefs_RemoteListManagerAddress = QStringLiteral("https://lists.example.net");
        s.moReview.LaunchCount = 3; // not in the first-run file, not reset
        store.load(m_folder, s, noRules);
        const QByteArray bytes = readFile(m_file);
        QVERIFY(bytes.contains("\r\nWindowLeft=\t30\r\n"));
        QVERIFY(bytes.contains("\r\nRemoteListManagerAddress=\thttps://lists.example.net\r\n"));
        QVERIFY(!bytes.contains("LaunchCount"));
        QCOMPARE(s.moReview.LaunchCount, 3);
    }

    void legacyFileName()
    {
        TestFiles::write(QDir(m_folder).filePath(QStringLiteral("Quorvane.ini")),
                         "FileVersion=\t2\r\nDeleteBounces\t0\r\n");
        PrefsStore store;
        StoredSettings s;
        const PrefsStore::LoadResult r = store.load(m_folder, s, builtIn);
        QVERIFY(!QFile::exists(QDir(m_folder).filePath(QStringLiteral("Quorvane.ini"))));
        QCOMPARE(readFile(m_file), QByteArray("FileVersion=\t2\r\nDeleteBounces\t0\r\n")); // no first-run file
        QCOMPARE(s.Prefs_DeleteBounces, 0);
        QVERIFY(!r.needsRewrite);
    }

    // A removal leaves the next start the first run's settings: a file left under the older name beside
    // the file goes too, else that start would rename it into place and read it.
    void removalLeavesTheFirstRun()
    {
        TestFiles::write(m_file, "FileVersion=\t2\r\nDeleteBounces\t0\r\n");
        TestFiles::write(QDir(m_folder).filePath(QStringLiteral("Quorvane.ini")), "FileVersion=\t2\r\nDeleteBounces\t0\r\n");
        PrefsStore store;
        QCOMPARE(store.remove(m_folder), PrefsStore::SaveResult::Saved);
        QCOMPARE(store.remove(m_folder), PrefsStore::SaveResult::Saved); // nothing there is no failure
        QVERIFY(!store.lastFailure().failed());
        QCOMPARE(QDir(m_folder).entryList(QDir::Files), QStringList());
        StoredSettings s;
        // A new store has no memory of the removal. With InMemory the first-run settings still
        // have to be saved by the caller, which needsRewrite reports.
        QVERIFY(PrefsStore().load(m_folder, s, builtIn, PrefsStore::FirstRun::InMemory).needsRewrite);
        QCOMPARE(s.Prefs_DeleteBounces, 1);
    }

    void olderFormatIsRewritten_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("rewrite");
        QTest::newRow("no version") << QByteArray("PrinterSetup=\tQTQ=\r\n") << true;
        QTest::newRow("version 1") << QByteArray("FileVersion=\t1\r\nPrinterSetup=\tQTQ=\r\n") << true;
        // An empty file still counts as an existing one, so it is an older format and not a first
        // run.
        QTest::newRow("empty file") << QByteArray() << true;
        QTest::newRow("version 2") << QByteArray("FileVersion=\t2\r\nPrinterSetup=\tQTQ=\r\n") << false;
        QTest::newRow("version 3") << QByteArray("FileVersion=\t3\r\nPrinterSetup=\tQTQ=\r\n") << false;
    }

    void olderFormatIsRewritten()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, rewrite);
        TestFiles::write(m_file, file);
        PrefsStore store;
        StoredSettings s;
        QCOMPARE(store.load(m_folder, s, builtIn).needsRewrite, rewrite);
        // Printer settings from a format older than 2 are dropped on loading, and from version 2
        // on they are kept.
        QCOMPARE(s.Prefs_PrinterSettings.isEmpty(), rewrite);
        QCOMPARE(s.Default_Rules.size(), 1); // no first-run rules for an existing file
        QCOMPARE(store.save(m_folder, s, {}), PrefsStore::SaveResult::Saved);
        // The version written is 2 in every case, also for a file that was read as version 3.
        QVERIFY(readFile(m_file).startsWith("FileVersion=\t2\r\n"));
    }

    void restartKeepsEverything()
    {
        PrefsStore first;
        StoredSettings s;
        first.load(m_folder, s, builtIn);
        s.Prefs_DeleteBounces = 0;
        s.Prefs_PrinterSettings = QStringLiteral("paper=Letter");
        s.moReview.Review_Text = QStringLiteral("Two\r\nlines");
        s.POP_Accounts.add(QStringLiteral("Work"), QStringLiteral("Work\thost\tjoe"));
        s.Email_Exclusion << QStringLiteral("a@example.com\t0");
        s.ExportPreset.append({QString(), QStringLiteral("P"), QStringLiteral("VA/+"), QStringLiteral("0")});
        QCOMPARE(first.save(m_folder, s, {QStringLiteral("/x/old.qrv"), QStringLiteral("/x/new.qrv")}),
                 PrefsStore::SaveResult::Saved);

        PrefsStore second;
        StoredSettings back;
        const PrefsStore::LoadResult r = second.load(m_folder, back, builtIn);
        // Both settings are compared as file bytes, which covers every stored field at once. The
        // same recent documents go into both sides, so they need their own check below.
        QCOMPARE(PrefsFile::write(back, r.recentDocuments), PrefsFile::write(s, r.recentDocuments));
        QCOMPARE(r.recentDocuments, (QStringList{QStringLiteral("/x/old.qrv"), QStringLiteral("/x/new.qrv")}));
        QCOMPARE(back.Default_Rules.size(), 34);
    }

    void secondLoadRebuildsLists()
    {
        PrefsStore store;
        StoredSettings s;
        store.load(m_folder, s, builtIn);
        s.POP_Accounts.add(QStringLiteral("Work"), QStringLiteral("Work\thost"));
        // Marked as removed, so save leaves it out and the reload cannot bring it back.
        s.ExportPreset.append({QString(), QStringLiteral("Gone"), QStringLiteral("VA=="), QStringLiteral("1")});
        store.save(m_folder, s, {});
        s.Prefs_DeleteBounces = 0; // changed since the save: replaced by the stored value
        store.load(m_folder, s, builtIn);
        // The settings still held this account when they were loaded again. A load that only added
        // entries would leave two.
        QCOMPARE(s.POP_Accounts.count(), 1);
        QCOMPARE(s.Default_Rules.size(), 34);
        QCOMPARE(s.ExportPreset.size(), 1); // the removed preset is gone
        QCOMPARE(s.Prefs_DeleteBounces, 1);
    }

    void unreadableFileIsLeftAlone_data()
    {
        QTest::addColumn<QString>("found");
        // A link to a file that is gone (a folder not mounted) cannot be read even by root.
        QTest::newRow("a link to a file that is gone") << "link";
        QTest::newRow("a folder in its place") << "folder";
        // A sync tool's special file: read without waiting for a writer, and refused.
        QTest::newRow("a FIFO in its place") << "fifo";
    }

    void unreadableFileIsLeftAlone()
    {
        QFETCH(QString, found);
        const bool asDirectory = found == QLatin1String("folder");
        const QByteArray stored("FileVersion=\t2\r\n/Account\tWork\thost\r\n");
        const QString target = QDir(m_folder).filePath(QStringLiteral("elsewhere.ini"));
        std::optional<FifoInTheWay> fifo;
        if (asDirectory) {
            QDir().mkpath(m_file);
            TestFiles::write(QDir(m_file).filePath(QStringLiteral("inside")), stored);
        } else if (found == QLatin1String("fifo")) {
            // The optional keeps the FIFO object alive to the end of the test, as its state is
            // checked after the loads and saves.
            fifo.emplace(m_file);
        } else {
            // The target does not exist yet, so opening the link fails although the folder has an
            // entry with the file's name.
            QVERIFY(QFile::link(target, m_file));
        }
        PrefsStore store;
        StoredSettings s;
        const PrefsStore::LoadResult r = store.load(m_folder, s, builtIn);
        // If this were true, the caller would save at once and put empty settings in place of a
        // file that could not be read.
        QVERIFY(!r.needsRewrite);
        QCOMPARE(s.Default_Rules.size(), 1); // no first-run rules for a file that is there
        QCOMPARE(logged(QStringLiteral("[Main] Prefs_Load (method)")).size(), 1);
        // The reason is given for the user once, not at every reload.
        QVERIFY(!r.unreadable.isEmpty());
        QVERIFY(store.load(m_folder, s, builtIn).unreadable.isEmpty());

        // Saving is refused, and said once, until a load reads the file in full.
        QCOMPARE(store.save(m_folder, s, {}), PrefsStore::SaveResult::Refused);
        QCOMPARE(store.save(m_folder, s, {}), PrefsStore::SaveResult::Refused);
        // Two refusals leave one log entry, so repeated saves do not fill the log.
        QCOMPARE(logged(QStringLiteral("[Main] Prefs_Save (method)")).size(), 1);
        if (fifo) {
            QVERIFY(!fifo->blocked());
            QVERIFY(fifo->inPlace());
            QCOMPARE(r.unreadable, QStringLiteral("not a regular file"));
        } else if (asDirectory) {
            QVERIFY(QFileInfo(m_file).isDir());
            QCOMPARE(readFile(QDir(m_file).filePath(QStringLiteral("inside"))), stored);
        } else {
            // The link must still be a link to the same target, and the save must not have created
            // that target through it.
            QCOMPARE(QFileInfo(m_file).symLinkTarget(), target);
            QVERIFY(!QFile::exists(target));
            TestFiles::write(target, stored);
            // The target is back, so this load succeeds and lifts the refusal for the same store.
            store.load(m_folder, s, builtIn);
            QCOMPARE(s.POP_Accounts.keys(), QStringList{QStringLiteral("Work")});
            QCOMPARE(store.save(m_folder, s, {}), PrefsStore::SaveResult::Saved);
        }
    }

    // The user removes the settings folder while the program runs: the next save makes it again,
    // the user's alone, and writes what the program holds.
    void removedFolderIsMadeAgain()
    {
        // Two levels below the test folder, so that the parent can be removed as well and both
        // have to be made again.
        const QString folder = m_folder + QStringLiteral("/Tellisk/Quorvane");
        PrefsStore store;
        StoredSettings s;
        // This load must come first, because a store that has not loaded does not save over what
        // may be there.
        store.load(folder, s, builtIn);
        QVERIFY(QDir(m_folder + QStringLiteral("/Tellisk")).removeRecursively());
        const QStringList recent{QStringLiteral("/x/Doc1.qrv"), QStringLiteral("/x/Doc2.qrv")};
        QCOMPARE(store.save(folder, s, recent), PrefsStore::SaveResult::Saved);
        QVERIFY(QFileInfo(folder).isDir());
        // The mask covers the group and other bits of QFileDevice::Permissions, which are
        // hexadecimal digits and not the octal ones of chmod.
        QCOMPARE(QFile::permissions(folder) & 0x0077, QFileDevice::Permissions());
        StoredSettings back;
        QCOMPARE(PrefsStore().load(folder, back, builtIn).recentDocuments, recent);
    }

    void saveWithoutLoadKeepsExistingFile()
    {
        const QByteArray stored("FileVersion=\t2\r\nDeleteBounces\t0\r\n");
        TestFiles::write(m_file, stored);
        PrefsStore store;
        StoredSettings s;
        // The store has not read this file, so it cannot know what saving would overwrite.
        QCOMPARE(store.save(m_folder, s, {}), PrefsStore::SaveResult::Refused);
        QCOMPARE(readFile(m_file), stored);
    }

    void failedSaveKeepsOldFile()
    {
        PrefsStore store;
        StoredSettings s;
        store.load(m_folder, s, builtIn);
        const QByteArray before = readFile(m_file);
        // Makes the new content longer than the 1024 bytes allowed below, so that the write fails
        // partway as on a full disk.
        s.Prefs_RemoteListManagerAddress = QString(4000, QLatin1Char('x'));

        PrefsStore::SaveResult result;
        {
            // The inner block ends the limit before the checks, which read files and may write
            // test output.
            const FileSizeLimit full(1024);
            result = store.save(m_folder, s, {});
        }

        QCOMPARE(result, PrefsStore::SaveResult::Failed);
        // The old content must survive whole, so a failed save may neither truncate the file nor
        // leave part of the new text in it.
        QCOMPARE(readFile(m_file), before);
        QCOMPARE(logged(QStringLiteral("[Main] Prefs_Save (method)")).size(), 1);
        // Nothing but the file itself may remain, so whatever a failed save wrote beside it has to
        // be gone.
        QCOMPARE(QDir(m_folder).entryList(QDir::Files), QStringList{QStringLiteral("Preferences.ini")});
    }

    void unsetFolderIsNilObject()
    {
        PrefsStore store;
        StoredSettings s;
        // A value other than the default, so that a reset before the exception would show.
        s.Prefs_DeleteBounces = 7;
        QVERIFY_THROWS_EXCEPTION(NilObjectException, store.load(QString(), s, builtIn));
        QCOMPARE(s.Prefs_DeleteBounces, 7); // nothing reset
        // An unset folder is an error of the caller and throws, unlike a file that cannot be
        // written, which save reports in its result.
        QVERIFY_THROWS_EXCEPTION(NilObjectException, store.save(QString(), s, {}));
    }
};

QTEST_GUILESS_MAIN(TstPrefsStore)
#include "tst_prefsstore.moc"
