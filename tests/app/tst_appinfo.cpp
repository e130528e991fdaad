/*
 * Checks the version text that moToolbox builds and the file types that gFileTypes registers,
 * matches against files and turns into dialog filters. Qt Test runs the private slots in the order
 * they are declared, and a slot with a _data partner runs once for each row. The registry and the
 * current language are shared by the whole process, so the empty-registry test must stay first.
 * The later registry tests each call _Initialize themselves.
 */
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include "base/FileTypes.h"
#include "app/VersionInfo.h"
#include "text/TextCatalog.h"

// Test data columns store values by meta-type, so addColumn and QFETCH need AppVersion declared as
// one.
Q_DECLARE_METATYPE(AppVersion)

class TstAppInfo : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    // Runs first: nothing is registered before start-up builds the types.
    void noTypesBeforeInitialize()
    {
        // Until _Initialize has run these lookups give null, so code that dereferences their
        // result must come after it.
        QCOMPARE(gFileTypes::Document(), nullptr);
        QCOMPARE(gFileTypes::Any(), nullptr);
        QCOMPARE(gFileTypes::find(QStringLiteral("text/plain")), nullptr);
    }

    // The fields are major, minor, patch, stage and build. Stage 0 adds d, 1 adds a, 2 adds b, and
    // 3 adds nothing. So {4, 1, 2, 2, 7} with US gives 4.1.2, then b, then -US, then (7).
    void longVersion_data()
    {
        QTest::addColumn<AppVersion>("version");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("text");
        QTest::newRow("program") << AppVersion{} << "US" << "4.0.1-US (4)";
        QTest::newRow("other language") << AppVersion{} << "AR" << "4.0.1-AR (4)";
        QTest::newRow("no language") << AppVersion{} << "" << "4.0.1 (4)";
        // A patch of 0 is dropped from the number and a build of 0 drops the brackets, which
        // leaves 4.0-US.
        QTest::newRow("patch 0, release") << AppVersion{4, 0, 0, 3, 0} << "US" << "4.0-US";
        QTest::newRow("beta") << AppVersion{4, 1, 2, 2, 7} << "US" << "4.1.2b-US (7)";
        QTest::newRow("alpha, patch 0") << AppVersion{5, 0, 0, 1, 0} << "" << "5.0a";
        QTest::newRow("development") << AppVersion{4, 0, 1, 0, 12} << "US" << "4.0.1d-US (12)";
        // A stage outside 0 to 3 adds no letter, just as a release does.
        QTest::newRow("unknown stage") << AppVersion{4, 0, 1, 9, 0} << "US" << "4.0.1-US";
    }

    void longVersion()
    {
        QFETCH(AppVersion, version);
        QFETCH(QString, language);
        QFETCH(QString, text);
        QCOMPARE(moToolbox::Application_GetLongVersion(version, language), text);
    }

    void programVersion() { QCOMPARE(moToolbox::Application_GetLongVersion(), QStringLiteral("4.0.1-US (4)")); }

    void systemName() { QVERIFY(!moToolbox::System_GetName().trimmed().isEmpty()); }

    void documentTypeTakesTheCatalogueName()
    {
        TextCatalog::installTranslation(QStringLiteral("DE"),
                                        {{QStringLiteral("Version.kAppDocTypeDisplayName"), QStringLiteral("Quorvane-Dokumente")}});
        // The name is read from the catalogue while _Initialize runs, so DE must be current before
        // that call. Resetting the language afterwards leaves the registered German name in place,
        // but later tests need the reset to find the English one.
        TextCatalog::setCurrentLanguage(QStringLiteral("DE"));
        gFileTypes::_Initialize();
        TextCatalog::setCurrentLanguage(QString());
        QCOMPARE(gFileTypes::Document()->name, QStringLiteral("Quorvane-Dokumente"));
        QCOMPARE(gFileTypes::nameFilters(QStringLiteral("Quorvane-Dokumente")),
                 QStringList{QStringLiteral("Quorvane-Dokumente (*.qrv)")});

        // A second call rebuilds the types instead of adding to them: the German name is no longer
        // found.
        gFileTypes::_Initialize();
        QCOMPARE(gFileTypes::Document()->name, QStringLiteral("Quorvane Documents"));
        QCOMPARE(gFileTypes::find(QStringLiteral("Quorvane-Dokumente")), nullptr);
        QCOMPARE(gFileTypes::Document()->typeCode, QStringLiteral("Qrvn"));
        QCOMPARE(gFileTypes::Document()->creatorCode, QStringLiteral("QRVN"));
        QCOMPARE(gFileTypes::Any()->uniformTypeIdentifier, QStringLiteral("public.data"));
    }

    void filters_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("accepted");
        // A filter is a list of type names split by semicolons; folders pass only where
        // special/folder is among them.
        const QString drop = QStringLiteral("text/plain;mail/emlx;special/folder;mbox");
        const QString dredge = QStringLiteral("text/plain;mail/emlx");
        QTest::newRow("drop: folder") << drop << "folder/" << true;
        QTest::newRow("drop: mbox") << drop << "Inbox.mbox" << true;
        QTest::newRow("drop: eml") << drop << "bounce.eml" << true;
        QTest::newRow("drop: emlx, upper case") << drop << "BOUNCE.EMLX" << true;
        QTest::newRow("drop: txt") << drop << "list.txt" << true;
        QTest::newRow("drop: document") << drop << "work.qrv" << false;
        QTest::newRow("drop: no extension") << drop << "README" << false;
        // Only the last extension counts, here bak.
        QTest::newRow("drop: eml inside name") << drop << "a.eml.bak" << false;
        QTest::newRow("dredge: folder") << dredge << "folder/" << false;
        QTest::newRow("dredge: mbox") << dredge << "Inbox.mbox" << false;
        QTest::newRow("dredge: eml") << dredge << "bounce.eml" << true;
        QTest::newRow("document") << "Quorvane Documents" << "work.qrv" << true;
        QTest::newRow("any file") << "special/any" << "README" << true;
        QTest::newRow("any is no folder") << "special/any" << "folder/" << false;
        QTest::newRow("unknown name") << "image/png" << "a.png" << false;
    }

    void filters()
    {
        QFETCH(QString, filter);
        QFETCH(QString, item);
        QFETCH(bool, accepted);
        gFileTypes::_Initialize();
        const QString path = m_dir.filePath(item);
        // A trailing slash marks a folder. The item is really made on disk, because QFileInfo can
        // tell a folder from a file only when it exists.
        if (item.endsWith(QLatin1Char('/'))) {
            QDir().mkpath(path);
        } else {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QCOMPARE(gFileTypes::accepts(filter, QFileInfo(path)), accepted);
    }

    void dialogFilters()
    {
        gFileTypes::_Initialize();
        // Entries follow the order of the names, so index 1 is mail/emlx; value() gives an empty
        // string if the list is too short.
        QCOMPARE(gFileTypes::nameFilters(QStringLiteral("text/plain;mail/emlx")).value(1),
                 QStringLiteral("mail/emlx (*.emlx *.eml)"));
        QCOMPARE(gFileTypes::nameFilters(QStringLiteral("special/folder")), QStringList());
    }
};

QTEST_APPLESS_MAIN(TstAppInfo)
#include "tst_appinfo.moc"
