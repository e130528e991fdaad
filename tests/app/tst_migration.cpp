/*
 * Tests how the files of an earlier install are taken over: preferences and two log folders are
 * converted to UTF-8 in their new places, and the originals end up in an "Old files" folder. Each
 * test builds a small set of folders on disk, runs the copy, then compares file contents, folder
 * listings and the recorded progress calls. The progress numbers follow a fixed order of steps:
 * preferences take 0 to 1, connection logs 1 to 2, error logs 2 to 3.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "base/ExceptionGuard.h"
#include "app/Migration.h"
#include "support/TestFiles.h"

namespace {

// A file that cannot be opened reads as empty, the same as an empty file. The tests therefore
// compare with non-empty contents, which also proves that the file exists.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
// Records what the progress window is asked to do.
class Recorder : public Migration::Progress {
public:
    // One list for the three kinds of call, so a single comparison checks their order, values and
    // number.
    QStringList calls;
    void show(int value) override { calls << QStringLiteral("show %1").arg(value); }
    void setValue(int value) override { calls << QStringLiteral("value %1").arg(value); }
    void close() override { calls << QStringLiteral("close"); }
};

// The calls of a copy that opens the window at one step, reaches another and closes it.
QStringList shownThenClosed(int shown, int reached)
{
    return {QStringLiteral("show %1").arg(shown), QStringLiteral("value %1").arg(reached), QStringLiteral("close")};
}

// Lists a folder recursively as paths relative to root, a folder before its contents: "sub/", then
// "sub/c.log". Names only, so a changed content does not show here.
QStringList tree(const QString &root)
{
    QStringList out;
    QDir dir(root);
    // Hidden entries have to be listed for .hidden.log to be seen. Without NoDotAndDotDot the
    // recursion would enter "." again and again.
    for (const QFileInfo &i : dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name)) {
        out << i.fileName() + (i.isDir() ? QStringLiteral("/") : QString());
        if (i.isDir())
            for (const QString &child : tree(i.filePath()))
                out << i.fileName() + QLatin1Char('/') + child;
    }
    return out;
}

} // namespace

class TstMigration : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    Migration::Places m_places;

    // Copies the old files of this test's folders; what the progress window was asked to do.
    QStringList copyOldFiles()
    {
        // A new recorder for each run, so a second run in the same test reports its own calls
        // only.
        Recorder progress;
        Migration::copyOldFiles(m_places, progress);
        return progress.calls;
    }

private slots:
    // Qt Test runs this before each test function and data row. The folder is named after the
    // function, so files of one test stay out of another's way, and setting the places anew undoes
    // a test's change to them.
    void init()
    {
        const QString base = m_dir.filePath(QString::fromLatin1(QTest::currentTestFunction()));
        m_places.userConfigFolder = base + QStringLiteral("/config");
        m_places.programFolder = base + QStringLiteral("/program");
        m_places.prefsFolder = base + QStringLiteral("/config/Tellisk/Quorvane");
        m_places.connectionLogs = base + QStringLiteral("/data/Connection Logs");
        m_places.errorLogs = base + QStringLiteral("/data/Error Logs");
        m_places.trash = base + QStringLiteral("/data/Old files");
        for (const QString &f : {m_places.programFolder, m_places.prefsFolder, m_places.connectionLogs,
                                 m_places.errorLogs, m_places.trash})
            QDir().mkpath(f);
    }

    void toUtf8_data()
    {
        QTest::addColumn<QByteArray>("old");
        QTest::addColumn<QByteArray>("converted");
        QTest::newRow("ASCII") << QByteArray("DeleteBounces\t1\r\n") << QByteArray("DeleteBounces\t1\r\n");
        // Byte e9 is é and becomes c3 a9; byte 80 is the euro sign in Windows-1252 and becomes e2
        // 82 ac. The lone \r stays.
        QTest::newRow("Western code page") << QByteArray("caf\xe9 \x80\r") << QByteArray("caf\xc3\xa9 \xe2\x82\xac\r");
        // Converting this a second time would turn c3 a9 into c3 83 c2 a9, so valid UTF-8 has to
        // come back unchanged.
        QTest::newRow("already UTF-8") << QByteArray("caf\xc3\xa9") << QByteArray("caf\xc3\xa9");
        QTest::newRow("empty") << QByteArray() << QByteArray();
    }

    void toUtf8()
    {
        QFETCH(QByteArray, old);
        QFETCH(QByteArray, converted);
        QCOMPARE(Migration::toUtf8(old), converted);
    }

    void nothingToDo()
    {
        TestFiles::write(m_places.programFolder + QStringLiteral("/quorvane"), "program");
        const QStringList before = tree(m_dir.path());
        // With nothing to copy the window must not even open: no show and no close.
        QCOMPARE(copyOldFiles(), QStringList());
        QCOMPARE(tree(m_dir.path()), before);
    }

    void oldPreferencesFile()
    {
        TestFiles::write(m_places.userConfigFolder + QStringLiteral("/Quorvane Prefs"), "DefaultAccount=\tCaf\xe9\r\n");
        const QStringList calls = copyOldFiles();
        QCOMPARE(readFile(m_places.prefsFolder + QStringLiteral("/Preferences.ini")),
                 QByteArray("DefaultAccount=\tCaf\xc3\xa9\r\n"));
        QVERIFY(!QFileInfo::exists(m_places.userConfigFolder + QStringLiteral("/Quorvane Prefs")));
        // The original is kept byte for byte, with e9 still unconverted.
        QCOMPARE(readFile(m_places.trash + QStringLiteral("/Quorvane Prefs")), QByteArray("DefaultAccount=\tCaf\xe9\r\n"));
        QCOMPARE(calls, shownThenClosed(0, 1));
    }

    void existingPreferencesWin()
    {
        TestFiles::write(m_places.userConfigFolder + QStringLiteral("/Quorvane Prefs"), "old");
        TestFiles::write(m_places.prefsFolder + QStringLiteral("/Preferences.ini"), "current");
        const QStringList calls = copyOldFiles();
        QCOMPARE(readFile(m_places.prefsFolder + QStringLiteral("/Preferences.ini")), QByteArray("current"));
        // The old file is not moved away either when current preferences exist.
        QCOMPARE(readFile(m_places.userConfigFolder + QStringLiteral("/Quorvane Prefs")), QByteArray("old"));
        QCOMPARE(calls, QStringList());
    }

    void logFolders()
    {
        const QString old = m_places.programFolder + QStringLiteral("/Connection Logs");
        TestFiles::write(old + QStringLiteral("/a.log"), "r\xe9sum\xe9\r\n");
        TestFiles::write(old + QStringLiteral("/b.log"), "old b");
        TestFiles::write(old + QStringLiteral("/.hidden.log"), "hidden");
        TestFiles::write(old + QStringLiteral("/sub/c.log"), "nested");
        TestFiles::write(m_places.connectionLogs + QStringLiteral("/b.log"), "new b");

        const QStringList calls = copyOldFiles();
        // Only visible files directly in the old folder are copied; .hidden.log and sub/c.log
        // reach just the old files, which get the whole folder.
        QCOMPARE(tree(m_places.connectionLogs), (QStringList{QStringLiteral("a.log"), QStringLiteral("b.log")}));
        QCOMPARE(readFile(m_places.connectionLogs + QStringLiteral("/a.log")), QByteArray("r\xc3\xa9sum\xc3\xa9\r\n"));
        // A log already at the new place is not overwritten; the old b.log survives in the old
        // files.
        QCOMPARE(readFile(m_places.connectionLogs + QStringLiteral("/b.log")), QByteArray("new b"));
        QVERIFY(!QFileInfo::exists(old));
        QCOMPARE(tree(m_places.trash + QStringLiteral("/Connection Logs")),
                 (QStringList{QStringLiteral(".hidden.log"), QStringLiteral("a.log"), QStringLiteral("b.log"),
                              QStringLiteral("sub/"), QStringLiteral("sub/c.log")}));
        QCOMPARE(calls, shownThenClosed(1, 2));
    }

    void onlyErrorLogs()
    {
        TestFiles::write(m_places.programFolder + QStringLiteral("/Error Logs/2019-05-01.log"), "x");
        const QStringList calls = copyOldFiles();
        QCOMPARE(readFile(m_places.errorLogs + QStringLiteral("/2019-05-01.log")), QByteArray("x"));
        QCOMPARE(calls, shownThenClosed(2, 3));
    }

    void takenNameInOldFiles()
    {
        TestFiles::write(m_places.trash + QStringLiteral("/Error Logs/earlier.log"), "earlier");
        TestFiles::write(m_places.programFolder + QStringLiteral("/Error Logs/2019-05-01.log"), "x");
        copyOldFiles();
        QVERIFY(!QFileInfo::exists(m_places.programFolder + QStringLiteral("/Error Logs")));
        QCOMPARE(readFile(m_places.trash + QStringLiteral("/Error Logs/earlier.log")), QByteArray("earlier"));
        // "Error Logs" is taken there, so the moved folder gets the next free name, "Error Logs
        // 2", and is not merged with the earlier one.
        QCOMPARE(readFile(m_places.trash + QStringLiteral("/Error Logs 2/2019-05-01.log")), QByteArray("x"));
        // The next start finds nothing left to do.
        QCOMPARE(copyOldFiles(), QStringList());
    }

    void unsetFolderClosesTheWindow()
    {
        TestFiles::write(m_places.userConfigFolder + QStringLiteral("/Quorvane Prefs"), "x");
        TestFiles::write(m_places.programFolder + QStringLiteral("/Connection Logs/a.log"), "a");
        m_places.connectionLogs.clear();
        // The recorder is made here because copyOldFiles() of this class would lose its calls when
        // the exception passes through it.
        Recorder progress;
        QVERIFY_THROWS_EXCEPTION(NilObjectException, Migration::copyOldFiles(m_places, progress));
        // The preferences step finished (0 to 1) before the empty path threw, so 2 is never
        // reported, yet the window is still closed.
        QCOMPARE(progress.calls, shownThenClosed(0, 1));
        // The old folder stays for the next start.
        QVERIFY(QFileInfo::exists(m_places.programFolder + QStringLiteral("/Connection Logs/a.log")));
    }
};

QTEST_APPLESS_MAIN(TstMigration)
#include "tst_migration.moc"
