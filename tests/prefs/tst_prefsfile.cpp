/*
 * Pins down the preferences file as bytes: what PrefsFile::write produces, and what
 * PrefsFile::read makes of good and damaged lines. Two of the tests compare against a golden file
 * that must match fullSettings and kRecent byte for byte. The loader cases each read a few lines
 * over the defaults and look at one setting through show. In most tests setDefaults comes before
 * read, because a line that is absent or skipped leaves its setting as it was.
 */
#include <QFile>
#include <QTest>

#include "prefs/PrefsFile.h"

namespace {

// Returns the bytes untouched, as the file is opened without text translation and its line ends
// are part of the comparison. A missing file ends the run, since QVERIFY cannot be used in a
// function that returns a value.
QByteArray fixture(const char *name)
{
    QFile f(QStringLiteral(QUORVANE_TEST_SOURCE_DIR "/data/") + QLatin1String(name));
    if (!f.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", name);
    return f.readAll();
}

// Lets the tables write a plain line feed where the file has CR LF. Cases about other line ends
// build their QByteArray directly.
QByteArray lines(const char *text)
{
    return QByteArray(text).replace("\n", "\r\n");
}

// Settings with every section filled, as the full golden file holds them.
StoredSettings fullSettings()
{
    // These values and the golden file belong together: changing one means changing the other.
    // Text with line breaks and non-ASCII letters, a negative position and binary preset data are
    // included on purpose.
    StoredSettings s;
    s.Prefs_FileVersion = 2;
    s.moReview.LaunchCount = 14;
    s.moReview.Reviewed = true;
    s.moReview.Review_Title = QStringLiteral("Great tool");
    s.moReview.Review_Text = QStringLiteral("Line one\r\nLine two \u2013 \u00fcmlaut");
    s.Prefs_CheckForUpdatesAtLaunch = -1;
    s.Prefs_LastUpdateCheckDate = 20261214;
    s.Prefs_PrinterSettings = QStringLiteral("paper=A4;orientation=1");
    s.Prefs_BounceSkipBySize = 1;
    s.Prefs_BounceSkipBySizeValue = 50000;
    s.Prefs_DeleteBounces = 0;
    s.Prefs_CheckBouncesInList = 1;
    s.Prefs_CheckBouncesInListValue = 3;
    s.Prefs_Window_Left = -20;
    s.Prefs_Window_Top = 40;
    s.Prefs_Window_Height = 650;
    s.Prefs_Window_Width = 620;
    s.Prefs_KnowledgeBaseWindow_Top = 10;
    s.Prefs_KnowledgeBaseWindow_Left = 11;
    s.Prefs_KnowledgeBaseWindow_Width = 800;
    s.Prefs_KnowledgeBaseWindow_Height = 600;
    s.Prefs_KnowledgeBaseWindow_Splitter_Top = 200;
    s.Prefs_RemoteListManagerAddress = QStringLiteral("https://lists.example.net/bounce");
    s.Prefs_RemoteListManagerUserID = QStringLiteral("listadmin");
    s.Prefs_RemoteListManagerPassword = QStringLiteral("se\r\ncret"); // a line break must not add a line
    s.Prefs_DefaultAccount = QStringLiteral("<!--Automatic--!>");
    s.RemoveExportedEntries = true;
    // The name is given twice, as the key and as the first field of the TAB-separated record.
    s.POP_Accounts.add(QStringLiteral("Work"),
                       QStringLiteral("Work\tmail.example.com:995\tjoe\tpw64\t0\t2\t0\t\t1\t0\t25000\t1\t1\t5\t10"));
    s.POP_Accounts.add(QStringLiteral("Home"),
                       QStringLiteral("Home\tpop.example.org\tann\tpw64\t1\t4\t2\tINBOX\t0\t1\t100000\t0\t0\t3\t20"));
    // Entries are appended behind the placeholder at index 0, which is why show() and the size
    // checks count from index 1.
    s.Default_Rules << QStringLiteral("/Rule\t0\t0\tReturned mail\t1\t0")
                    << QStringLiteral("/Rule\t1\t2\tpostmaster@\t0\t2\tMailbox full\n");
    s.Email_Exclusion << QStringLiteral("boss@example.com\t1") << QStringLiteral("old@example.com\t0");
    // The record holds carriage returns and bytes above 127. As Base64 it is plain ASCII, so it
    // fits on one line and passes through fromLatin1 without loss.
    const QByteArray preset("T\tAll fields\rD\t0\rE\t4\rH\t1\rX\tE-mail address\t2\rR\t0\r\xff\xfe?>");
    s.ExportPreset.append({QString(), QStringLiteral("All fields"), QString::fromLatin1(preset.toBase64()), QStringLiteral("0")});
    // The last field marks this preset as removed. It must not reach the file, so reading the
    // golden file back gives one preset and not two.
    s.ExportPreset.append({QString(), QStringLiteral("Removed"), QStringLiteral("VA=="), QStringLiteral("1")});
    return s;
}

// The order counts: reading must return the paths in the sequence in which they were written.
const QStringList kRecent{QStringLiteral("/home/ann/Bounces/older.qrv"), QStringLiteral("/home/ann/Bounces/newest.qrv")};

// The stored settings as text, for comparing loads.
QString show(const StoredSettings &s, const QString &what)
{
    // Every setting becomes text so that one table with a single expected column can cover
    // numbers, flags, texts and lists.
    if (what == QLatin1String("DeleteBounces")) return QString::number(s.Prefs_DeleteBounces);
    if (what == QLatin1String("BounceSkipBySize")) return QString::number(s.Prefs_BounceSkipBySize);
    if (what == QLatin1String("BounceSkipBySizeValue")) return QString::number(s.Prefs_BounceSkipBySizeValue);
    if (what == QLatin1String("WindowLeft")) return QString::number(s.Prefs_Window_Left);
    if (what == QLatin1String("WindowTop")) return QString::number(s.Prefs_Window_Top);
    if (what == QLatin1String("WindowWidth")) return QString::number(s.Prefs_Window_Width);
    if (what == QLatin1String("LaunchCount")) return QString::number(s.moReview.LaunchCount);
    if (what == QLatin1String("Reviewed")) return s.moReview.Reviewed ? QStringLiteral("true") : QStringLiteral("false");
    if (what == QLatin1String("RemoveExportedEntries")) return s.RemoveExportedEntries ? QStringLiteral("true") : QStringLiteral("false");
    if (what == QLatin1String("Review_Title")) return s.moReview.Review_Title;
    if (what == QLatin1String("PrinterSetup")) return s.Prefs_PrinterSettings;
    if (what == QLatin1String("DefaultAccount")) return s.Prefs_DefaultAccount;
    // Drops the placeholder at index 0, so an empty result means that there are no entries.
    if (what == QLatin1String("Exclusions")) return s.Email_Exclusion.mid(1).join(QLatin1Char('|'));
    if (what == QLatin1String("Rules")) return s.Default_Rules.mid(1).join(QLatin1Char('|'));
    if (what == QLatin1String("Accounts")) return s.POP_Accounts.keys().join(QLatin1Char('|'));
    if (what == QLatin1String("Presets")) {
        QStringList out;
        for (qsizetype i = 1; i < s.ExportPreset.size(); ++i)
            out << s.ExportPreset.at(i)[1] + QLatin1Char(',') + s.ExportPreset.at(i)[2] + QLatin1Char(',') + s.ExportPreset.at(i)[3];
        return out.join(QLatin1Char('|'));
    }
    // A misspelt name in a table row stops the run here and cannot pass as an empty value.
    qFatal("unknown setting %s", qPrintable(what));
}

} // namespace

class TstPrefsFile : public QObject {
    Q_OBJECT

private slots:
    void fullFileGolden()
    {
        // The comparison is by bytes, so key order, line ends and spacing are all fixed by it.
        QCOMPARE(PrefsFile::write(fullSettings(), kRecent), fixture("full.ini"));
    }

    void emptyCollectionsGiveOnlyFixedLines()
    {
        StoredSettings s;
        const QByteArray bytes = PrefsFile::write(s, {});
        // Each fixed setting has its line even when it is empty. The same 27 is the base of the
        // count in valuesCannotAddLines, so a new fixed line changes both.
        QCOMPARE(bytes.count("\r\n"), 27);
        // The line end in front proves that the key starts its line.
        QVERIFY(bytes.contains("\r\nReview_Title=\t\r\n"));
        QVERIFY(bytes.endsWith("\r\nRemoveExportedEntries=\t0\r\n"));
    }

    void fullFileRoundTrip()
    {
        StoredSettings loaded;
        PrefsFile::setDefaults(loaded);
        const PrefsFile::ReadResult r = PrefsFile::read(fixture("full.ini"), loaded);
        QCOMPARE(r.formatVersion, 2);
        QCOMPARE(r.recentDocuments, kRecent);
        QCOMPARE(r.skippedLines, 0);
        // Writing what was read gives the same bytes: nothing is lost or changed on the way.
        QCOMPARE(PrefsFile::write(loaded, r.recentDocuments), fixture("full.ini"));
        // The byte comparison would still pass if read and write shared the same mistake, so a few
        // values are also checked directly.
        QCOMPARE(loaded.moReview.Review_Text, QStringLiteral("Line one\r\nLine two \u2013 \u00fcmlaut"));
        // Sections count from 0, so this is the eighth field of the record.
        QCOMPARE(loaded.POP_Accounts.value(QStringLiteral("Home")).section(QLatin1Char('\t'), 7, 7), QStringLiteral("INBOX"));
        QCOMPARE(loaded.Email_Exclusion.at(2), QStringLiteral("old@example.com\t0"));
    }

    void loaderCases_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("expected");

        // The default is 1, so a 0 can only come from the line itself.
        QTest::newRow("keys ignore case") << lines("deletebounces\t0\n") << "DeleteBounces" << "0";
        // The shorter key is a prefix of the longer one, and its setting must not pick up the 7.
        QTest::newRow("keys match whole") << lines("BounceSkipBySizeValue\t7\n") << "BounceSkipBySize" << "0";
        QTest::newRow("last line wins") << lines("WindowLeft=\t5\nWindowLeft=\t9\n") << "WindowLeft" << "9";
        QTest::newRow("LF line ends") << QByteArray("WindowLeft=\t5\nWindowTop=\t6\n") << "WindowTop" << "6";
        QTest::newRow("value stops at second TAB") << lines("DefaultAccount=\tWork\textra\n") << "DefaultAccount" << "Work";
        QTest::newRow("flag: 1") << lines("Reviewed=\t1\n") << "Reviewed" << "true";
        // Only the exact text 1 sets a flag, so true and 01 both read as false.
        QTest::newRow("flag: true is false") << lines("Reviewed=\ttrue\n") << "Reviewed" << "false";
        QTest::newRow("flag: 01 is false") << lines("RemoveExportedEntries=\t01\n") << "RemoveExportedEntries" << "false";
        QTest::newRow("number truncated") << lines("WindowTop=\t2.9\n") << "WindowTop" << "2";
        // Rounding down would give -3 here.
        QTest::newRow("negative truncated toward zero") << lines("WindowTop=\t-2.9\n") << "WindowTop" << "-2";
        QTest::newRow("leading number") << lines("WindowTop=\t12px\n") << "WindowTop" << "12";
        // The first line sets 7, so the 0 shows that the second line was applied and not skipped.
        QTest::newRow("no number is 0") << lines("WindowTop=\t7\nWindowTop=\tabc\n") << "WindowTop" << "0";
        QTest::newRow("empty number is 0") << lines("WindowTop=\t7\nWindowTop=\n") << "WindowTop" << "0";
        // A number out of range differs from a text without a number: its line is dropped, so the
        // earlier 640 stays and no 0 is stored.
        QTest::newRow("number too big skips its line")
            << lines("WindowWidth=\t640\nWindowWidth=\t99999999999999999999\n") << "WindowWidth" << "640";
        // This is 2 to the power of 63 less 1024, the largest double below that limit, so it
        // survives a conversion through double unchanged.
        QTest::newRow("largest number") << lines("LaunchCount=\t9223372036854774784\n") << "LaunchCount" << "9223372036854774784";
        QTest::newRow("Base64") << lines("Review_Title=\tR3JlYXQ=\n") << "Review_Title" << "Great";
        // The good value comes first, so Great remains only if the bad line leaves the setting
        // untouched.
        QTest::newRow("bad Base64 skips its line")
            << lines("Review_Title=\tR3JlYXQ=\nReview_Title=\t%%not base64%%\n") << "Review_Title" << "Great";
        QTest::newRow("PrinterSetup without TAB") << lines("PrinterSetup=\n") << "PrinterSetup" << "";
        QTest::newRow("exclusion that is off stays off")
            << lines("/EmailExclusion\tx@example.com\t0\n") << "Exclusions" << "x@example.com\t0";
        // The key is recognised in lower case, but the stored rule keeps the spelling of the file.
        QTest::newRow("rule kept whole, key as written")
            << lines("/rule\t0\t0\tBounce\t1\t0\n") << "Rules" << "/rule\t0\t0\tBounce\t1\t0";
        QTest::newRow("accounts in file order")
            << lines("/Account\tZed\th\n/account\tAnn\th\n") << "Accounts" << "Zed|Ann";
        QTest::newRow("accounts named alike in another case are all kept")
            << lines("/Account\tWork\th\n/Account\tWORK\th2\n") << "Accounts" << "Work|WORK";
        // Only the name and the record are taken. The field after them is ignored, and the removed
        // mark is set to 0.
        QTest::newRow("preset: name and record, kept")
            << lines("/Export_Preset=\tMine\tab/c+d==\tignored\n") << "Presets" << "Mine,ab/c+d==,0";
        QTest::newRow("unknown key and empty line skipped")
            << lines("Colour=\tred\n\nDeleteBounces\t0\n") << "DeleteBounces" << "0";
        QTest::newRow("bad line does not stop the rest")
            << lines("Review_Title=\t***\nDefaultAccount=\tHome\n") << "DefaultAccount" << "Home";
    }

    void loaderCases()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, setting);
        QFETCH(QString, expected);
        StoredSettings s;
        // Gives every setting a known value first, as rows that expect a skipped line rely on what
        // was there before.
        PrefsFile::setDefaults(s);
        PrefsFile::read(file, s);
        QCOMPARE(show(s, setting), expected);
    }

    void formatVersion_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<qint64>("version");
        QTest::newRow("none") << lines("DeleteBounces\t0\n") << qint64(0);
        // A file without a version reads as 0, which is lower than any version written and lets
        // PrefsStore treat it as an older format.
        QTest::newRow("empty file") << QByteArray() << qint64(0);
        QTest::newRow("1") << lines("FileVersion=\t1\n") << qint64(1);
        QTest::newRow("lower case key") << lines("fileversion=\t3\n") << qint64(3);
    }

    void formatVersion()
    {
        QFETCH(QByteArray, file);
        QFETCH(qint64, version);
        StoredSettings s;
        PrefsFile::setDefaults(s);
        QCOMPARE(PrefsFile::read(file, s).formatVersion, version);
        QCOMPARE(s.Prefs_FileVersion, 2); // never taken from the file
    }

    void recentDocuments()
    {
        const QByteArray file = lines("/Recent_Document=\tL2Evb25lLnFydg==\n"   // /a/one.qrv
                                      "/Recent_Document=\tcmVsYXRpdmUucXJ2\n"   // relative.qrv: no reference
                                      "/Recent_Document=\t\n"
                                      "/Recent_Document=\tL2IvdHdvLnFydg==\n"); // /b/two.qrv
        StoredSettings s;
        const PrefsFile::ReadResult r = PrefsFile::read(file, s);
        // The relative path and the empty value are dropped, and the remaining paths keep their
        // file order.
        QCOMPARE(r.recentDocuments, (QStringList{QStringLiteral("/a/one.qrv"), QStringLiteral("/b/two.qrv")}));
    }

    void valuesCannotAddLines()
    {
        StoredSettings s;
        PrefsFile::setDefaults(s);
        // Written unchanged, this would add a second line that switches DeleteBounces off.
        s.Prefs_DefaultAccount = QStringLiteral("Work\r\nDeleteBounces\t0");
        s.POP_Accounts.add(QStringLiteral("A"), QStringLiteral("A\thost\nFileVersion=\t1"));
        s.Email_Exclusion << QStringLiteral("x@example.com\r\t1");
        s.ExportPreset.append({QString(), QStringLiteral("Na\nme"), QStringLiteral("VA=="), QStringLiteral("0")});
        // Recent documents are stored as Base64, so a line feed within a path never appears in the
        // file as such.
        const QByteArray bytes = PrefsFile::write(s, {QStringLiteral("/a\n/b.qrv")});
        // Every CR is part of a line end and every line has its key first.
        QCOMPARE(bytes.count('\r'), bytes.count("\r\n"));
        // The 27 fixed lines, plus one each for the account, the exclusion, the preset and the
        // recent document.
        QCOMPARE(bytes.count('\n'), 27 + 4);
        StoredSettings back;
        PrefsFile::setDefaults(back);
        PrefsFile::read(bytes, back);
        // Writing drops the CR and LF, which joins the two parts, and reading then stops at the
        // second TAB, so the 0 is lost.
        QCOMPARE(back.Prefs_DefaultAccount, QStringLiteral("WorkDeleteBounces"));
        QCOMPARE(back.Prefs_DeleteBounces, 1);
        // An account record is TAB-separated by design, so its TABs stay and only the line feed
        // goes.
        QCOMPARE(back.POP_Accounts.value(QStringLiteral("A")), QStringLiteral("A\thostFileVersion=\t1"));
    }

    void secondReadAppendsToEmptiedLists()
    {
        StoredSettings s;
        PrefsFile::setDefaults(s);
        PrefsFile::read(fixture("full.ini"), s);
        // Empties the lists between the reads, as read adds entries to what is there and would
        // otherwise leave every account, rule and exclusion twice.
        PrefsFile::setDefaults(s);
        PrefsFile::read(fixture("full.ini"), s);
        QCOMPARE(s.POP_Accounts.count(), 2);
        // Two rules and the placeholder at index 0. The accounts have no placeholder, so their
        // count above is the plain number of entries.
        QCOMPARE(s.Default_Rules.size(), 3);
        QCOMPARE(s.Email_Exclusion.size(), 3);
        QCOMPARE(s.ExportPreset.size(), 2);
    }
};

QTEST_APPLESS_MAIN(TstPrefsFile)
#include "tst_prefsfile.moc"
