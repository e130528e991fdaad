/*
 * Checks where the program's preferences and data folders end up, and in what state an existing
 * tree is left. Four of the tests pass one FolderProperties to makePrefsFolder() and
 * makeDataFolders(), with bases named by init(), then compare the paths filled in with what is on
 * disk. The XDG test passes no base: it changes the process's environment and current folder, then
 * asks prefs() and data(). Everything created lies under one temporary folder, split by test or by
 * data row so that no case sees another's files.
 */
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include "base/AppFolders.h"
#include "base/ExceptionGuard.h"
#include "support/TestFiles.h"

namespace {
// Owner bits are masked out, so an empty result means that group and others have no access: mode
// 0755 leaves four flags, 0700 none. A missing path gives an empty result too, so check that the
// folder exists as well.
QFileDevice::Permissions groupAndOthers(const QString &path)
{
    return QFile::permissions(path)
        & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
           | QFileDevice::WriteOther | QFileDevice::ExeOther);
}

} // namespace

class TstAppFolders : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_config;
    QString m_documents;

private slots:
    // Qt Test runs this before each test function and each data row. It only composes paths and
    // creates nothing, so a test starts without either base unless it makes one itself.
    void init()
    {
        const QString base = m_dir.filePath(QString::fromLatin1(QTest::currentTestFunction()));
        m_config = base + QStringLiteral("/config");
        m_documents = base + QStringLiteral("/Documents");
    }

    void freshSystemGetsTheWholeTree()
    {
        AppFolders::FolderProperties f;
        AppFolders::makePrefsFolder(f, m_config);
        AppFolders::makeDataFolders(f, m_documents);
        QCOMPARE(f.Folder_Prefs, m_config + QStringLiteral("/Tellisk/Quorvane"));
        const QString data = m_documents + QStringLiteral("/Tellisk/Quorvane");
        QCOMPARE(f.Folder_ConnectionLogs, data + QStringLiteral("/Connection Logs"));
        QCOMPARE(f.Folder_BounceLists, data + QStringLiteral("/Bounce Lists"));
        QCOMPARE(f.Folder_ErrorLogs, data + QStringLiteral("/Error Logs"));
        QCOMPARE(f.Folder_Trash, data + QStringLiteral("/Old files"));
        // The comparisons above prove only the names; this proves that the folders were really
        // made, parents included.
        for (const QString &folder : {f.Folder_Prefs, f.Folder_ConnectionLogs, f.Folder_BounceLists, f.Folder_ErrorLogs, f.Folder_Trash})
            QVERIFY2(QFileInfo(folder).isDir(), qPrintable(folder));
        // The preferences file's folder is the owner's alone.
        QCOMPARE(groupAndOthers(f.Folder_Prefs), QFileDevice::Permissions());
    }

    // Starts from a tree with the wrong permissions both ways: a log folder its owner can't write
    // to, and a preferences folder that others can read.
    void existingFoldersKeepContentsAndAreUnlocked()
    {
        const QString errorLogs = m_documents + QStringLiteral("/Tellisk/Quorvane/Error Logs");
        QDir().mkpath(errorLogs);
        // Written before the permissions change, since a folder without write permission takes no
        // new file.
        TestFiles::write(errorLogs + QStringLiteral("/2026-01-01.log"), "kept\n");
        QFile::setPermissions(errorLogs, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        const QString prefs = m_config + QStringLiteral("/Tellisk/Quorvane");
        QDir().mkpath(prefs);
        QFile::setPermissions(prefs, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                         | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                         | QFileDevice::ExeOther);

        AppFolders::FolderProperties f;
        AppFolders::makePrefsFolder(f, m_config);
        AppFolders::makeDataFolders(f, m_documents);
        QVERIFY(QFile::permissions(errorLogs) & QFileDevice::WriteOwner);
        QCOMPARE(groupAndOthers(prefs), QFileDevice::Permissions());
        QFile log(errorLogs + QStringLiteral("/2026-01-01.log"));
        QVERIFY(log.open(QIODevice::ReadOnly));
        QCOMPARE(log.readAll(), QByteArray("kept\n"));
    }

    void olderPreferencesFolderBecomesCurrent()
    {
        const QString legacy = m_config + QStringLiteral("/Tellisk/Ostrelin");
        QDir().mkpath(legacy);
        TestFiles::write(legacy + QStringLiteral("/Preferences.ini"), "FileVersion=\t2\r\n");
        AppFolders::FolderProperties f;
        AppFolders::makePrefsFolder(f, m_config);
        // The old folder must be gone and its file found under the new one, so a copy that left
        // the old folder behind would fail here.
        QVERIFY(!QFileInfo::exists(legacy));
        QVERIFY(QFileInfo::exists(f.Folder_Prefs + QStringLiteral("/Preferences.ini")));
        // The data tree has no such rename.
        QDir().mkpath(m_documents + QStringLiteral("/Tellisk/Ostrelin"));
        AppFolders::makeDataFolders(f, m_documents);
        QVERIFY(QFileInfo::exists(m_documents + QStringLiteral("/Tellisk/Ostrelin")));
    }

    // The XDG rules ignore a relative path: started from another folder, the program keeps to the
    // home's folders, never a second tree under the folder it was started in.
    void relativePlacesAreIgnored_data()
    {
        QTest::addColumn<QString>("configHome"); // XDG_CONFIG_HOME; "@" the temporary folder
        QTest::addColumn<QString>("documents");  // XDG_DOCUMENTS_DIR in user-dirs.dirs there; empty for none
        QTest::addColumn<QString>("prefs");      // then expected, "~" the home, "@" the temporary folder
        QTest::addColumn<QString>("data");
        // "cfg" is passed over, so preferences go to home/.config and data to home/Documents.
        QTest::newRow("relative configuration folder") << "cfg" << "" << "~/.config" << "~/Documents";
        QTest::newRow("absolute configuration folder") << "@/cfg" << "" << "@/cfg" << "~/Documents";
        QTest::newRow("relative Documents entry") << "@/cfg" << "Docs" << "@/cfg" << "~/Documents";
        // place() leaves $HOME as it is, so the file holds it literally and it is resolved through
        // the HOME variable set below.
        QTest::newRow("Documents entry in the home") << "@/cfg" << "$HOME/Docs" << "@/cfg" << "~/Docs";
        // Its user-dirs.dirs, under the folder started from, is not read either.
        QTest::newRow("relative configuration folder naming Documents") << "cfg" << "@/Docs" << "~/.config" << "~/Documents";
    }

    void relativePlacesAreIgnored()
    {
        QFETCH(QString, configHome);
        QFETCH(QString, documents);
        QFETCH(QString, prefs);
        QFETCH(QString, data);
        // Named by row, because init() gives all rows of this function the same paths.
        const QString base = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()));
        const QString home = base + QStringLiteral("/home");
        // Beside the home, not inside it, so a path wrongly resolved against the current folder
        // can't match an expected one.
        const QString started = base + QStringLiteral("/started");
        QVERIFY(QDir().mkpath(home) && QDir().mkpath(started));
        auto place = [&](QString path) {
            return path.replace(QLatin1Char('~'), home).replace(QLatin1Char('@'), base);
        };
        const QByteArray savedHome = qgetenv("HOME");
        const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
        const QString savedFolder = QDir::currentPath();
        // A failed QVERIFY or QCOMPARE returns at once, so only a scope guard set up before the
        // changes keeps them from leaking into later rows and tests.
        const auto restore = qScopeGuard([&] {
            qputenv("HOME", savedHome);
            qputenv("XDG_CONFIG_HOME", savedConfig);
            QDir::setCurrent(savedFolder);
        });
        // Must come before the write below: with "cfg" the path is relative, and the file has to
        // land in started/cfg.
        QVERIFY(QDir::setCurrent(started));
        qputenv("HOME", QFile::encodeName(home));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(place(configHome)));
        if (!documents.isEmpty())
            TestFiles::write(QDir(place(configHome)).filePath(QStringLiteral("user-dirs.dirs")),
                             "XDG_DOCUMENTS_DIR=\"" + QFile::encodeName(place(documents)) + "\"\n");

        // Called once the variables hold the row's values and before prefs() and data() are asked.
        AppFolders::ignoreRelativeXdgFolders();
        QCOMPARE(AppFolders::prefs(), place(prefs) + QStringLiteral("/Tellisk/Quorvane"));
        QCOMPARE(AppFolders::data(), place(data) + QStringLiteral("/Tellisk/Quorvane"));
    }

    // An empty base throws and leaves that call's paths empty. The same structure stays usable: a
    // later good call fills Folder_Prefs, and the failing data call doesn't clear it.
    void missingBaseLeavesLaterFoldersUnset()
    {
        AppFolders::FolderProperties f;
        QVERIFY_THROWS_EXCEPTION(NilObjectException, AppFolders::makePrefsFolder(f, QString()));
        QVERIFY(f.Folder_Prefs.isEmpty());
        AppFolders::makePrefsFolder(f, m_config);
        QVERIFY_THROWS_EXCEPTION(NilObjectException, AppFolders::makeDataFolders(f, QString()));
        QVERIFY(!f.Folder_Prefs.isEmpty());
        QVERIFY(f.Folder_ErrorLogs.isEmpty());
    }
};

// Creates no application object, so the folder functions are exercised without one.
QTEST_APPLESS_MAIN(TstAppFolders)
#include "tst_appfolders.moc"
