/*
 * Pins down how a bounce is classified: by exact lookup of a status code, or by a guess from the
 * message text, where phrases come before codes. Both answers are one string of kind, tab and
 * reason, so the expected values are built in that form. The guess cases fix the search order, the
 * blanks that matter and the cut before a quoted original message. The phrase search underneath is
 * also tried on its own with overlapping phrases.
 */
#include "engine/EnhancedStatusTable.h"
#include "engine/PhraseAutomaton.h"
#include "engine/StatusGuessTable.h"
#include "text/TextCatalog.h"

#include <QSet>
#include <QTest>

namespace {
QString st(const char *kind, const char *reason)
{
    return QString::fromLatin1(kind) + QLatin1Char('\t') + QString::fromLatin1(reason);
}
} // namespace

class TstStatusTables : public QObject {
    Q_OBJECT
private slots:
    void tableShape()
    {
        // The exact totals make an added or dropped row show up here, so a deliberate change to a
        // table has to change them too. Of the 97 rows, 48 are class 4, which leaves 49 for other
        // classes.
        const auto rows = EnhancedStatusTable::rows();
        QCOMPARE(rows.size(), 97);
        int hard = 0, class4 = 0;
        QSet<QString> codes;
        for (const auto &row : rows) {
            // The set folds equal codes into one, so 97 entries for 97 rows prove that no code is
            // listed twice.
            codes.insert(QString::fromLatin1(row.code));
            hard += row.kind == EnhancedStatusTable::Kind::Hard;
            class4 += row.code[0] == '4';
            QVERIFY2(TextCatalog::contains(EnhancedStatusTable::reasonKey(row.code)), row.code);
        }
        QCOMPARE(codes.size(), 97);
        QCOMPARE(hard, 15);
        QCOMPARE(class4, 48);
        QCOMPARE(StatusGuessTable::rows().size(), 119);
        int twoPhrase = 0;
        for (const auto &row : StatusGuessTable::rows())
            twoPhrase += row.second != nullptr;
        QCOMPARE(twoPhrase, 6);
    }

    void lookup_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("expected");
        QTest::newRow("5.1.1 hard") << "5.1.1" << st("Hard", "Bad destination mailbox address");
        QTest::newRow("4.1.1 soft same text") << "4.1.1" << st("Soft", "Bad destination mailbox address");
        QTest::newRow("4.0.0") << "4.0.0" << st("Soft", "Unknown address");
        QTest::newRow("5.0.0") << "5.0.0" << st("Soft", "Unknown address");
        QTest::newRow("5.2.1 hard") << "5.2.1" << st("Hard", "Mailbox disabled, not accepting messages");
        QTest::newRow("5.2.2 soft") << "5.2.2" << st("Soft", "Mailbox is full");
        QTest::newRow("5.5.4 hard") << "5.5.4" << st("Hard", "Invalid command arguments");
        QTest::newRow("5.5.3 soft") << "5.5.3" << st("Soft", "Too many recipients");
        QTest::newRow("5.5.5 soft") << "5.5.5" << st("Soft", "Wrong protocol version");
        QTest::newRow("5.7.1 soft") << "5.7.1" << st("Soft", "Delivery not authorized, message refused");
        QTest::newRow("5.7.4 hard") << "5.7.4" << st("Hard", "Security features not supported");
        QTest::newRow("5.7.7 hard") << "5.7.7" << st("Hard", "Message integrity failure");
        QTest::newRow("5.1.8 hard") << "5.1.8" << st("Hard", "Bad sender's system address");
        QTest::newRow("5.3.5 only class 5") << "5.3.5" << st("Soft", "System config error");
        // 5.3.5 is in the table and 4.3.5 is not: a code is not looked up under the other class
        // but gets the default answer.
        QTest::newRow("4.3.5 unknown") << "4.3.5" << st("Soft", "Other / Undefined");
        // The code has to match as a whole: blanks are not trimmed, and 5.1.10 does not pass for
        // 5.1.1.
        QTest::newRow("blank before") << " 5.1.1" << st("Soft", "Other / Undefined");
        QTest::newRow("blank after") << "5.1.1 " << st("Soft", "Other / Undefined");
        QTest::newRow("two-digit detail") << "5.1.10" << st("Soft", "Other / Undefined");
        QTest::newRow("5.1.9") << "5.1.9" << st("Soft", "Other / Undefined");
        QTest::newRow("5.8.0") << "5.8.0" << st("Soft", "Other / Undefined");
        QTest::newRow("class 2") << "2.0.0" << st("Soft", "Other / Undefined");
        QTest::newRow("empty") << "" << st("Soft", "Other / Undefined");
    }
    void lookup()
    {
        QFETCH(QString, code);
        QFETCH(QString, expected);
        QCOMPARE(EnhancedStatusTable::Bounce_StatusLookup(code), expected);
    }

    void guess_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        const QString unknownAddress = st("Soft", "Unknown address");   // 5.0.0
        const QString badAddress = st("Hard", "Bad address");           // 5.1.0
        const QString refused = st("Soft", "Delivery not authorized, message refused"); // 5.7.1
        const QString other = st("Soft", "Other / Undefined");
        QTest::newRow("empty") << "" << other;
        QTest::newRow("capitals") << "550 NO SUCH USER here" << unknownAddress;
        QTest::newRow("two phrases any order") << "address not known to this system, user xyz" << unknownAddress;
        QTest::newRow("second phrase alone") << "this is not known" << other;
        // By its code this text would be a bad destination mailbox; the phrase wins, so a code
        // counts only where no phrase fits.
        QTest::newRow("phrase beats code") << "5.1.1 Recipient address rejected" << badAddress;
        // With the longer wording the earlier row answers. Without the leading word only the
        // shorter phrase fits, and the answer turns from hard to soft.
        QTest::newRow("longer phrase earlier row") << "The recipient cannot be verified" << badAddress;
        QTest::newRow("shorter phrase later row") << "recipient cannot be verified" << refused;
        QTest::newRow("mailbox is restricted") << "this mailbox is restricted" << st("Hard", "Mailbox disabled, not accepting messages");
        QTest::newRow("restricted alone") << "access restricted" << refused;
        // The phrase begins with a blank, so the word counts after a blank but not at the start of
        // the text or after a tab.
        QTest::newRow("blank refused") << "connection refused by peer" << refused;
        QTest::newRow("refused at start") << "refused by peer" << other;
        QTest::newRow("refused after tab") << "x\trefused" << other;
        QTest::newRow("trailing blank needed") << "This user doesn't have" << other;
        QTest::newRow("trailing blank present") << "This user doesn't have an account" << unknownAddress;
        QTest::newRow("broken by line end") << "No such\r\nuser" << other;
        QTest::newRow("hash-paren code at end") << "failed (#5.5.1)" << st("Soft", "Invalid command");
        // Code patterns are tried one after the other, each over the whole text. The one with
        // parenthesis and hash comes first, so 5.1.1 is taken although 4.4.7 stands before it.
        QTest::newRow("first pattern beats earlier third") << "got 4.4.7 then (#5.1.1) here"
                                                           << st("Hard", "Bad destination mailbox address");
        QTest::newRow("hash code") << "status #5.2.2 now" << st("Soft", "Mailbox is full");
        QTest::newRow("hash-paren after letter") << "x(#5.2.2) y" << other;
        QTest::newRow("code at start") << "5.2.1" << st("Hard", "Mailbox disabled, not accepting messages");
        QTest::newRow("two-digit part") << "code 5.1.10 here" << other;
        QTest::newRow("triple not in table") << "version 1.2.3 here" << other;
        QTest::newRow("permanent error") << "this is a permanent error." << st("Hard", "Undefined permanent error");
        QTest::newRow("code beats permanent") << "This is a permanent error 4.2.2" << st("Soft", "Mailbox is full");
        QTest::newRow("last run 5.4.4") << "message undeliverable" << st("Soft", "Unable to route");
    }
    void guess()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(StatusGuessTable::Bounce_StatusGuess(text), expected);
    }

    void markersAndPrefix()
    {
        // List order decides, not position: marker 5 beats marker 7 that stands earlier.
        const QString body = QStringLiteral("Original message follows.\r\nmailbox full\r\n"
                                            "------ This is a copy of the message's headers. ------\r\nNo such user");
        StatusGuessTable::TextScan scan(body);
        qsizetype pos = -1;
        // The index counts from zero, so 4 is the fifth marker, and pos receives the place where
        // it starts.
        QCOMPARE(scan.firstMarker(&pos), 4);
        QCOMPARE(pos, body.indexOf(QStringLiteral("------ This")));
        // A phrase after the cut does not count.
        QCOMPARE(scan.guess(pos), st("Soft", "Mailbox is full"));

        const QString nested = QStringLiteral("oops\r\n--- Original message follows.\r\n");
        StatusGuessTable::TextScan scan2(nested);
        QCOMPARE(scan2.firstMarker(&pos), 2);
        // The word and its line end take six characters, so the marker begins at 6 with its
        // dashes, not at the sentence after them.
        QCOMPARE(pos, 6);
    }

    void automatonFindsOverlaps()
    {
        // Each phrase has one slot in ends, in list order: the place just after its match, or -1.
        // In uSHErs both he and she end at 4 and hers ends at 6, so a match must not hide a
        // shorter one inside it or stop a longer one. Capitals match too.
        PhraseAutomaton a({QStringLiteral("he"), QStringLiteral("she"), QStringLiteral("hers"), QStringLiteral("x")});
        QList<qsizetype> ends;
        a.scan(u"uSHErs", ends);
        QCOMPARE(ends, (QList<qsizetype>{4, 4, 6, -1}));
    }
};

QTEST_GUILESS_MAIN(TstStatusTables)
#include "tst_statustables.moc"
