#include "text/CatalogKeys.h"
#include "text/TextCatalog.h"

#include <QTest>

class TstTextCatalog : public QObject {
    Q_OBJECT
private slots:
    void moduleCounts_data()
    {
        QTest::addColumn<QString>("module");
        QTest::addColumn<int>("count");
        // GenericErrors holds texts of our own beyond the interface tables: a support ticket that was
        // not taken, a knowledge-base page that could not be loaded, a print range past the last page
        // (two), a host text that cannot be connected to (two) and what stands where a file was expected
        // (six); kStatus eighteen: the line that stands for
        // the lines a window's connection log dropped, the one for what a message's budget passed over,
        // the one for the addresses after a report record's one recipient, the status of a pasted or
        // dropped text being listed, the end of a dredge the budget cut, a connection-log file that cannot
        // be written, a paste whose clipboard owner did not answer, a drop whose program did not answer
        // and a text longer than its field takes, a dredge's file passed over as no text (one, or many), as
        // no regular file and as one that could not be read, a long sort of the list and the page a print
        // draws; StandardMenus one: Redo in a field's menu; Multilingua one:
        // the dredge's open dialog's "All files". GenericErrors two more and GenericStatus one: a print
        // to a folder that does not answer, and a file waited for. GenericErrors, GenericStatus and
        // kStandardButtons one more each, kGenericAlerts three: a save that failed, waits or is still
        // being written, named.
        const std::pair<const char *, int> rows[] = {
            {"GenericErrors", 13 + 2 + 4 + 6 + 2 + 1}, {"kisnotequalto", 4}, {"GenericStrings", 29}, {"StandardMenus", 27 + 1},
            {"GenericMenus", 8},   {"GenericStatus", 4 + 1 + 1}, {"kStandardButtons", 33 + 1}, {"GenericLabels", 2},
            {"kGenericAlerts", 4 + 3 + 4}, {"Dates", 4},        {"kCheckForUpdates", 16}, {"Multilingua", 68 + 1},
            {"Version", 3},        {"kMenus", 2},       {"kErrors", 6},           {"kStatus", 26 + 19},
            {"kAlerts", 6},        {"kHelp", 1},        {"kErrors_ESMTP_Short", 97},
            // Our own: a launch that finds the program running, or places it cannot use.
            {"kLaunch", 20},
            // The file chooser's labels and what it says.
            {"kFileChooser", 26},
        };
        for (const auto &[module, count] : rows)
            QTest::newRow(module) << QString::fromLatin1(module) << count;
    }
    void moduleCounts()
    {
        QFETCH(QString, module);
        QFETCH(int, count);
        QCOMPARE(TextCatalog::moduleCount(module), count);
    }

    void totals()
    {
        QCOMPARE(TextCatalog::keys().size(), 256 + 5 + 97 + 2 + 4 + 6 + 20 + 1 + 1 + 18 + 26 + 4 + 5);
        QCOMPARE(QSet<QString>(TextCatalog::keys().cbegin(), TextCatalog::keys().cend()).size(), 256 + 5 + 97 + 2 + 4 + 6 + 20 + 1 + 1 + 18 + 26 + 4 + 5);
        for (const QString &k : TextCatalog::keys())
            QVERIFY2(!TextCatalog::text(k).isEmpty(), qPrintable(k));
    }

    void exactTexts()
    {
        QCOMPARE(GenericStrings::kWriteReview(), QStringLiteral("Write a Review\n"));
        QCOMPARE(kGenericAlerts::kAlert_SaveChangesBeforeClosing_Explanation(),
                 QString::fromUtf8("If you don\u2019t save, your changes will be lost."));
        QVERIFY(kStatus::kStatusGettingMessageNumFromTotal().contains(QStringLiteral("of  %2")));
        QCOMPARE(GenericStrings::kUntitled(), QStringLiteral("untitled"));
        QCOMPARE(Version::kLanguageCode(), QStringLiteral("US"));
        QCOMPARE(GenericStatus::kStatus_LoadingCustom(), QStringLiteral("Loading \"%1\"..."));
        QCOMPARE(kErrors_ESMTP_Short::kError_ESMTP_Short_511(), QStringLiteral("Bad destination mailbox address"));
        QCOMPARE(kErrors_ESMTP_Short::kError_ESMTP_Short_535(), QStringLiteral("System config error"));
        QVERIFY(!TextCatalog::contains(QStringLiteral("kErrors_ESMTP_Short.kError_ESMTP_Short_435")));
        // The notice has two lines joined by a lone carriage return.
        const QString copyright = Version::kAppCopyright();
        QCOMPARE(copyright.count(QLatin1Char('\r')), 1);
        QVERIFY(!copyright.contains(QLatin1Char('\n')));
        QCOMPARE(GenericMenus::kConnectMenu(), GenericMenus::kConnectionMenu());
    }

    void translations()
    {
        TextCatalog::installTranslation(QStringLiteral("FR"),
                                        {{QStringLiteral("GenericMenus.kConnectMenu"), QStringLiteral("Connecter")}});
        QCOMPARE(GenericMenus::kConnectMenu(QStringLiteral("FR")), QStringLiteral("Connecter"));
        QCOMPARE(GenericMenus::kConnectionMenu(QStringLiteral("FR")), QStringLiteral("Connect"));
        QCOMPARE(GenericMenus::kConnectMenu(QStringLiteral("DE")), QStringLiteral("Connect"));
        QCOMPARE(GenericMenus::kConnectMenu(), QStringLiteral("Connect"));
    }

    void fill_data()
    {
        QTest::addColumn<QString>("templ");
        QTest::addColumn<QString>("v1");
        QTest::addColumn<QString>("v2");
        QTest::addColumn<QString>("expected");
        QTest::newRow("both") << "Getting message %1 of  %2..." << "7" << "1,250" << "Getting message 7 of  1,250...";
        QTest::newRow("no placeholder") << "Idle..." << "x" << "y" << "Idle...";
        QTest::newRow("value holds %2") << "Applying rules to %1 (%2)" << "a %2 b" << "z" << "Applying rules to a %2 b (z)";
        QTest::newRow("first only") << "%1 and %1" << "a" << "" << "a and %1";
        QTest::newRow("reversed") << "%2 then %1" << "one" << "two" << "two then one";
    }
    void fill()
    {
        QFETCH(QString, templ);
        QFETCH(QString, v1);
        QFETCH(QString, v2);
        QFETCH(QString, expected);
        QCOMPARE(TextCatalog::fill(templ, v1, v2), expected);
    }

    void fillAll_data()
    {
        QTest::addColumn<QString>("templ");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("expected");
        QTest::newRow("each as often as it comes") << "%1 as %3, %3's files" << QStringList{"a", "b", "c"}
                                                   << "a as c, c's files";
        QTest::newRow("value holds a number") << "%1 (%2)" << QStringList{"%2", "z"} << "%2 (z)";
        QTest::newRow("number without value") << "%1 %4 100%" << QStringList{"a"} << "a %4 100%";
    }
    void fillAll()
    {
        QFETCH(QString, templ);
        QFETCH(QStringList, values);
        QFETCH(QString, expected);
        QCOMPARE(TextCatalog::fillAll(templ, values), expected);
    }
};

QTEST_APPLESS_MAIN(TstTextCatalog)
#include "tst_textcatalog.moc"
