/*
 * Triggers the application's menu commands and checks which outside actions they ask for, how the
 * menus change and what reaches the preferences file. Outside actions go through the functions in
 * MainCommandLinks, which the tests replace with recorders, and questions are answered through
 * AlertSeam. The tests share one application object with its menus, recent list and preferences,
 * so each sets the state it depends on before it acts. main() redirects the home folder before
 * that object is made, and initTestCase() then fixes the clock and the server address on which the
 * expected values rest.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QtTest>

#include "base/AppFolders.h"
#include "base/Clock.h"
#include "base/ErrorLog.h"
#include "app/Main.h"
#include "app/MainCommands.h"
#include "web/MakerServer.h"
#include "export/PrinterSettingsText.h"
#include "printing/PageLayoutText.h"
#include "ui/Alerts.h"
#include "ui/Menu.h"
#include "ui/MenuAccessors.h"
#include "ui/RecentMenuList.h"
#include "ui/WindowMenuUntitled.h"
#include "ui/cRecentMenuItem.h"
#include "support/TestFiles.h"

namespace {

// Its path, once the writer of the preferences has written what it was handed.
QString prefsFile()
{
    // Without the wait, a late write could bring back a file that a test has just removed, or a
    // check for the file could come too early.
    App()->Prefs_WaitWritten();
    return AppFolders::prefs() + QStringLiteral("/Preferences.ini");
}

// The canonical path has its symbolic links resolved, and is empty for a file that does not exist,
// so the file is written first.
QString writeFile(const QString& path) { return QFileInfo(TestFiles::write(path)).canonicalFilePath(); }

// Gives the captions in menu order and leaves out hidden entries, so it can be shorter than the
// list itself.
QStringList visibleRecent()
{
    QStringList out;
    for (cRecentMenuItem *e : App()->RecentMenuItem.items()) {
        if (e->isVisible())
            out << e->text();
    }
    return out;
}

void quietSystemLog(const QString &) {}

} // namespace

class TestAppCommands : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void commands_data();
    void commands();
    void openCancelledMakesNoWindow();
    void pageSetup();
    void printerSettingsText_data();
    void printerSettingsText();
    void enabling();
    void recentKeptAcrossRestart();
    void dailyCheck_data();
    void dailyCheck();

private:
    // The recorders append here in the order they are called. It outlives a single row, so
    // cleanup() has to empty it.
    QStringList m_calls;
    // Lives as long as the test object, so files made by one test are still there for the next;
    // the folder goes when the object does.
    QTemporaryDir m_dir;
};

void TestAppCommands::initTestCase()
{
    ErrorLog::setSystemLogSink(&quietSystemLog);
    // The rows of dailyCheck_data() count this day as today, 20261214, so the two must change
    // together.
    Clock::setFixed(QDateTime(QDate(2026, 12, 14), QTime(9, 0, 0)));
    // The addresses expected in commands_data() begin with this scheme, host and port.
    MakerServer::set(QStringLiteral("http"), QStringLiteral("127.0.0.1"), 8123);
    // The application object built the menu bar and bound its handlers when it was made.
    QVERIFY(Menu::existing());
    App()->Event_Open();
    QCOMPARE(AppleAboutMenu()->text(), QString("About Quorvane..."));
    QCOMPARE(HelpAppMenu()->text(), QString("Quorvane Help"));
    QCOMPARE(HelpHomePageMenu()->text(), QString("Tellisk Home Page"));
    QVERIFY(!WindowMenuUntitled(-1)->isVisible());
}

// Takes out the recorders, which capture the test object or locals of a finished test. The
// preferences and the recent list are left as they are.
void TestAppCommands::cleanup()
{
    MainCommandLinks::reset();
    moToolbox::AlertSeam::get() = {};
    m_calls.clear();
}

void TestAppCommands::commands_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QStringList>("calls");
    QTest::newRow("about") << "AppleAboutMenu" << QStringList{"about"};
    QTest::newRow("preferences") << "EditPreferences" << QStringList{"preferences"};
    QTest::newRow("help") << "HelpAppMenu"
                          << QStringList{"url http://127.0.0.1:8123/site/manuals/quorvane/mac/us/index.php"};
    QTest::newRow("home page") << "HelpHomePageMenu" << QStringList{"url http://127.0.0.1:8123/"};
    QTest::newRow("support") << "HelpSupportMenu"
                             << QStringList{"url http://127.0.0.1:8123/site/support/dashboard.php"};
    // The entry is made up of the product code, its name and how the check was started: "manual"
    // from this menu item, "silent" for the check at launch in dailyCheck().
    QTest::newRow("check for updates") << "AppleCheckForUpdatesMenu" << QStringList{"check 6 Quorvane manual"};
    // The "-" stands for an empty starting version, so the history is asked for with no lower end
    // and runs up to 4.0.1.
    QTest::newRow("what's new") << "HelpWhatsNewMenu" << QStringList{"history What's new? 6 - 4.0.1"};
}

void TestAppCommands::commands()
{
    QFETCH(QString, item);
    QFETCH(QStringList, calls);
    MainCommandLinks &links = MainCommandLinks::get();
    links.showAbout = [this] { m_calls << "about"; };
    links.showPreferences = [this] { m_calls << "preferences"; };
    links.openUrl = [this](const QUrl &url) {
        m_calls << "url " + url.toString();
        return true;
    };
    links.checkVersion = [this](const QString &code, const QString &name, bool manual) {
        m_calls << QStringList{"check", code, name, manual ? "manual" : "silent"}.join(' ');
    };
    links.showVersionHistory = [this](const QString &title, const QString &code, const QString &from,
                                      const QString &to) {
        m_calls << QStringList{"history", title, code, from.isEmpty() ? "-" : from, to}.join(' ');
    };
    // Whether an item is enabled is worked out by the refresh, so it comes before the check and
    // the trigger.
    Menu().refresh();
    MenuItem *menuItem = Menu().find(item);
    QVERIFY(menuItem->isEnabled());
    menuItem->trigger();
    // Comparing the whole list also proves that no second link was called.
    QCOMPARE(m_calls, calls);
}

void TestAppCommands::openCancelledMakesNoWindow()
{
    MainCommandLinks::get().chooseDocument = [this] {
        m_calls << "dialog";
        // An empty path is what a cancelled dialog gives back.
        return QString();
    };
    // The count takes in hidden windows too, so a document window that was made but never shown
    // would still be noticed.
    const auto before = QApplication::topLevelWidgets().size();
    Menu().refresh();
    FileOpen()->trigger();
    QCOMPARE(m_calls, QStringList{"dialog"});
    QCOMPARE(QApplication::topLevelWidgets().size(), before);
}

void TestAppCommands::pageSetup()
{
    App()->Prefs_PrinterSettings = "old";
    // The file is removed first, so that finding it later proves that this command wrote it.
    QFile::remove(prefsFile());
    // False means the dialog was cancelled: the old settings stay and nothing is written.
    MainCommandLinks::get().pageSetup = [](QString &) { return false; };
    Menu().refresh();
    Menu().find("FilePageSetupMenu")->trigger();
    QCOMPARE(App()->Prefs_PrinterSettings, QString("old"));
    QVERIFY(!QFile::exists(prefsFile()));

    // The dialog edits the text it is given in place, and returning true makes the command keep
    // the new text and write the preferences.
    MainCommandLinks::get().pageSetup = [](QString &settings) {
        settings = "A5\tlandscape\t10\t10\t10\t10";
        return true;
    };
    Menu().find("FilePageSetupMenu")->trigger();
    QCOMPARE(App()->Prefs_PrinterSettings, QString("A5\tlandscape\t10\t10\t10\t10"));
    QVERIFY(QFile::exists(prefsFile()));
}

// The text has six fields parted by tabs: page size, orientation and four margins. One bad field
// throws away the whole text, so "Z9" with margins of 1 comes back as A4 portrait with margins of
// 36.
void TestAppCommands::printerSettingsText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("kept");
    // Four different margins, so that two sides swapped on the way would show.
    QTest::newRow("round trip") << "A5\tlandscape\t10\t12\t14\t16" << "A5\tlandscape\t10\t12\t14\t16";
    QTest::newRow("letter portrait") << "Letter\tportrait\t36\t36\t36\t36" << "Letter\tportrait\t36\t36\t36\t36";
    QTest::newRow("empty: default") << "" << "A4\tportrait\t36\t36\t36\t36";
    QTest::newRow("unknown size: default") << "Z9\tportrait\t1\t1\t1\t1" << "A4\tportrait\t36\t36\t36\t36";
    QTest::newRow("bad margin: default") << "A5\tportrait\tx\t1\t1\t1" << "A4\tportrait\t36\t36\t36\t36";
    QTest::newRow("margin not a number: default") << "A5\tportrait\t1\tnan\t1\t1" << "A4\tportrait\t36\t36\t36\t36";
    QTest::newRow("infinite margin: default") << "A5\tportrait\t1\t1\tinf\t1" << "A4\tportrait\t36\t36\t36\t36";
}

void TestAppCommands::printerSettingsText()
{
    QFETCH(QString, text);
    QFETCH(QString, kept);
    // Goes from text to settings to page layout and all the way back, so a value lost in any of
    // the steps changes the result.
    QCOMPARE(PrinterSettingsText::toText(
                 PageLayoutText::fromLayout(PageLayoutText::toLayout(PrinterSettingsText::fromText(text)))),
             kept);
}

void TestAppCommands::enabling()
{
    // The recent list is shared with the other tests, so it is emptied to begin from a known
    // state.
    App()->RecentMenuItem.clear();
    Menu().refresh();
    QVERIFY(RecentDocumentNoneMenu()->isVisible());
    // The placeholder for an empty list can be seen but not chosen.
    QVERIFY(!RecentDocumentNoneMenu()->isEnabled());
    QVERIFY(!RecentDocumentsClearMenu()->isVisible());
    QVERIFY(!RecentDocumentsSeparator()->isVisible());
    for (const char *name : {"AppleAboutMenu", "FileNew", "FileOpen", "FileMenuRecentDocuments", "EditPreferences"})
        QVERIFY2(Menu().find(name)->isEnabled(), name);
    // The template is hidden until the first window shows it; then it is enabled.
    WindowMenuUntitled(-1)->setVisible(true);
    Menu().refresh();
    QVERIFY(WindowMenuUntitled(-1)->isEnabled());
    WindowMenuUntitled(-1)->setVisible(false);

    App()->Interface_UpdateRecentItemMenu(writeFile(m_dir.filePath("Spring.qrv")));
    Menu().refresh();
    QVERIFY(!RecentDocumentNoneMenu()->isVisible());
    QVERIFY(RecentDocumentsClearMenu()->isVisible());
    QVERIFY(RecentDocumentsClearMenu()->isEnabled());
    QVERIFY(RecentDocumentsSeparator()->isVisible());
    QVERIFY(App()->RecentMenuItem.items().at(0)->isEnabled());

    // Clear Menu empties the list and writes the preferences without it.
    QFile::remove(prefsFile());
    RecentDocumentsClearMenu()->trigger();
    QCOMPARE(App()->RecentMenuItem.size(), 0);
    QVERIFY(QFile::exists(prefsFile()));
    // No refresh comes between the trigger and these checks, so the Clear command has to update
    // the menu itself.
    QVERIFY(RecentDocumentNoneMenu()->isVisible());
    QVERIFY(!RecentDocumentsClearMenu()->isVisible());
}

void TestAppCommands::recentKeptAcrossRestart()
{
    App()->RecentMenuItem.clear();
    const QString a = writeFile(m_dir.filePath("Alpha.qrv"));
    const QString b = writeFile(m_dir.filePath("Beta.qrv"));
    const QString c = writeFile(m_dir.filePath("Gamma.qrv"));
    const QString gone = writeFile(m_dir.filePath("Gone.qrv"));
    // Each file goes to the top, and one that is already listed moves there instead of being added
    // twice. Adding Alpha, Beta, Gone, Gamma and Alpha again gives Alpha, Gamma, Gone, Beta.
    for (const QString &f : {a, b, gone, c, a})
        App()->Interface_UpdateRecentItemMenu(f);
    QCOMPARE(visibleRecent(), QStringList({"Alpha", "Gamma", "Gone", "Beta"}));
    App()->Prefs_Save();
    QVERIFY(App()->Prefs_WaitWritten());
    // Deleted only after the list was saved, so the file still names it and the loading has to
    // drop it, which leaves three entries.
    QFile::remove(gone);

    // A new run starts with an empty list and reads it back from the file.
    App()->RecentMenuItem.clear();
    App()->Prefs_Load();
    QCOMPARE(visibleRecent(), QStringList({"Alpha", "Gamma", "Beta"}));
    QCOMPARE(App()->RecentMenuItem.size(), 3);
    App()->RecentMenuItem.clear();
}

// Days are numbers made of year, month and day, as in 20261214. A setting of 1 checks without
// asking, 0 never checks, and other values bring up the question.
void TestAppCommands::dailyCheck_data()
{
    QTest::addColumn<qint64>("setting");
    QTest::addColumn<qint64>("lastDay");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("checks");
    QTest::addColumn<qint64>("settingAfter");
    QTest::addColumn<qint64>("lastDayAfter");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("written");
    const qint64 today = 20261214, yesterday = 20261213;
    // A check already made today comes before the setting: nothing is asked, although -1 would ask
    // on another day.
    QTest::newRow("same day") << qint64(-1) << today << "" << QStringList{} << qint64(-1) << today << false << false;
    // With checks turned off even the last day stays as it was, so nothing needs writing.
    QTest::newRow("never") << qint64(0) << yesterday << "" << QStringList{} << qint64(0) << yesterday << false
                           << false;
    QTest::newRow("daily") << qint64(1) << yesterday << "" << QStringList{"silent"} << qint64(1) << today << false
                           << true;
    QTest::newRow("ask, Activate") << qint64(-1) << yesterday << "Activate" << QStringList{"silent"} << qint64(1)
                                   << today << true << true;
    // "Check Now" checks once and leaves the setting at -1, so the question comes again on another
    // day, while "Activate" stores 1 and ends the asking.
    QTest::newRow("ask, Check Now") << qint64(-1) << yesterday << "Check Now" << QStringList{"manual"} << qint64(-1)
                                    << today << true << true;
    QTest::newRow("ask, Deactivate") << qint64(-1) << yesterday << "Deactivate" << QStringList{} << qint64(0) << today
                                     << true << true;
    // Closing the question counts as "Deactivate": the setting becomes 0.
    QTest::newRow("ask, dismissed") << qint64(-1) << yesterday << "close" << QStringList{} << qint64(0) << today
                                    << true << true;
    QTest::newRow("unexpected setting asks") << qint64(2) << yesterday << "Check Now" << QStringList{"manual"}
                                             << qint64(2) << today << true << true;
    // The last day lies after today, yet the check runs: what counts is that the day differs, not
    // that it is earlier. The stored day is then set back to today.
    QTest::newRow("clock set back") << qint64(1) << qint64(20270101) << "" << QStringList{"silent"} << qint64(1)
                                    << today << false << true;
}

void TestAppCommands::dailyCheck()
{
    QFETCH(qint64, setting);
    QFETCH(qint64, lastDay);
    QFETCH(QString, answer);
    QFETCH(QStringList, checks);
    QFETCH(qint64, settingAfter);
    QFETCH(qint64, lastDayAfter);
    QFETCH(bool, asked);
    QFETCH(bool, written);

    App()->Prefs_CheckForUpdatesAtLaunch = setting;
    App()->Prefs_LastUpdateCheckDate = lastDay;
    QStringList made;
    MainCommandLinks::get().checkVersion = [&made](const QString &code, const QString &name, bool manual) {
        // In a lambda a failed QCOMPARE returns from the lambda only. The entry is then missing
        // from the list, and the comparison of the checks fails as well.
        QCOMPARE(code, QString("6"));
        QCOMPARE(name, QString("Quorvane"));
        made << (manual ? "manual" : "silent");
    };
    QStringList question;
    // The hook notes the question's texts, so an empty list afterwards means that no box was
    // shown.
    moToolbox::AlertSeam::get().beforeShow = [&](QMessageBox *box) {
        question << box->windowTitle() << box->text() << box->informativeText();
        QTimer::singleShot(0, box, [box, answer] {
            if (answer == "close") {
                box->close();
                return;
            }
            for (QAbstractButton *b : box->buttons()) {
                if (b->text() == answer)
                    b->click();
            }
        });
    };
    QFile::remove(prefsFile());
    // As at a start whose first write has been said: the question waits for no word of the writer.
    QTRY_VERIFY_WITH_TIMEOUT(!App()->Prefs_Busy(), 30000);

    App()->Prefs_CheckForUpdates();

    QCOMPARE(made, checks);
    QCOMPARE(App()->Prefs_CheckForUpdatesAtLaunch, settingAfter);
    QCOMPARE(App()->Prefs_LastUpdateCheckDate, lastDayAfter);
    QCOMPARE(QFile::exists(prefsFile()), written);
    QCOMPARE(!question.isEmpty(), asked);
    // Without a question the list is empty and at(0) would be out of range.
    if (asked) {
        QCOMPARE(question.at(0), QString("Software Update"));
        QCOMPARE(question.at(1), QString("Quorvane can inform you when new versions are available."));
    }
}

// Written out in place of QTEST_MAIN because the application object has to be a Main.
int main(int argc, char *argv[])
{
    // Declared before the application, so it is destroyed after it and the folder lasts as long as
    // the application may write there.
    QTemporaryDir home;
    // The variables must be set before Main is made: Qt picks its platform plugin in the
    // constructor, and the preferences must go to the temporary home and not to the user's own.
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Main app(argc, argv);
    TestAppCommands test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_appcommands.moc"
