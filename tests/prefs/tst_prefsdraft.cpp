/*
 * Checks the way preferences travel from StoredSettings into a PrefsDraft through read, and back
 * through write. The tests fill the stored fields directly, read a draft, sometimes change it, and
 * compare either the draft or the fields written. Much of this concerns values whose stored text
 * and edited form differ: the default account, the three-way update check, the exclusion flag, and
 * text that holds the separators of the file.
 */
#include <QtTest>

#include "prefs/PrefsDraft.h"
#include "prefs/StoredSettings.h"

using Account = PrefsDraft::Account;
// QtTest keeps column data by metatype, so the type has to be known there before addColumn and
// QFETCH can use it.
Q_DECLARE_METATYPE(PrefsDraft::Account)

namespace {

// Builds settings whose account records start with the account's name, followed by TAB-separated
// fields. The default account is stored as given, whether or not such an account exists.
StoredSettings withAccounts(const QStringList &names, const QString &defaultAccount)
{
    StoredSettings s;
    for (const QString &name : names)
        s.POP_Accounts.set(name, name + "\tpop.example.org\t110");
    s.Prefs_DefaultAccount = defaultAccount;
    return s;
}

} // namespace

class TestPrefsDraft : public QObject {
    Q_OBJECT

private slots:
    void accountNamesAreSortedIgnoringCaseWithoutEmptyNames()
    {
        StoredSettings s = withAccounts({"work", "Archive", "beta"}, "");
        // The key is not empty but the first field of the record is. The entry must still be left
        // out, so the names come from the records and not from the keys.
        s.POP_Accounts.set("blank", "\tpop.example.org");
        QCOMPARE(PrefsDraft::read(s).accountNames, (QStringList{"Archive", "beta", "work"}));
    }

    // The default account is held by which row it is, so an account may be called like a fixed row.
    void defaultAccount_data()
    {
        QTest::addColumn<QStringList>("accounts");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<Account>("account");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("written");
        QTest::newRow("none") << QStringList{"Work"} << "" << Account::None << "" << "";
        // Only this marker text selects the automatic choice. The plain word Automatic, in a row
        // below, is looked up as an account name.
        QTest::newRow("automatic") << QStringList{"Work"} << "<!--Automatic--!>" << Account::Automatic << ""
                                   << "<!--Automatic--!>";
        QTest::newRow("other case") << QStringList{"Work"} << "WORK" << Account::Named << "Work" << "Work";
        // A stored name that matches no account reads as none, and writing the draft then clears
        // the stored name.
        QTest::newRow("gone") << QStringList{"Work"} << "Home" << Account::None << "" << "";
        QTest::newRow("named None") << QStringList{"None", "Work"} << "none" << Account::Named << "None" << "None";
        QTest::newRow("named Automatic") << QStringList{"Automatic"} << "Automatic" << Account::Named << "Automatic"
                                         << "Automatic";
        // Both accounts match Mail when case is ignored. The last one wins, and its own spelling
        // is what gets written.
        QTest::newRow("last of equal names") << QStringList{"mail", "MAIL"} << "Mail" << Account::Named << "MAIL"
                                             << "MAIL";
    }
    void defaultAccount()
    {
        QFETCH(QStringList, accounts);
        QFETCH(QString, stored);
        QFETCH(Account, account);
        QFETCH(QString, name);
        QFETCH(QString, written);
        StoredSettings s = withAccounts(accounts, stored);
        const PrefsDraft d = PrefsDraft::read(s);
        QCOMPARE(d.account, account);
        QCOMPARE(d.accountName, name);
        // Overwritten so that the comparison below proves write sets the field, also when the
        // result is an empty string.
        s.Prefs_DefaultAccount = "changed";
        d.write(s);
        QCOMPARE(s.Prefs_DefaultAccount, written);
    }

    // "Ask" survives as long as the box shows what it showed; a changed box stores what it shows.
    void updateCheck_data()
    {
        QTest::addColumn<qint64>("stored");
        QTest::addColumn<QList<bool>>("clicks");
        QTest::addColumn<qint64>("written");
        QTest::newRow("ask, untouched") << qint64(-1) << QList<bool>{} << qint64(-1);
        QTest::newRow("ask, ticked") << qint64(-1) << QList<bool>{true} << qint64(1);
        // The box ends as it began, so the stored -1 stays. Unticking from 1, further down, ends
        // with the same empty box but stores 0.
        QTest::newRow("ask, ticked and back") << qint64(-1) << QList<bool>{true, false} << qint64(-1);
        QTest::newRow("never, untouched") << qint64(0) << QList<bool>{} << qint64(0);
        QTest::newRow("never, ticked") << qint64(0) << QList<bool>{true} << qint64(1);
        QTest::newRow("check, unticked") << qint64(1) << QList<bool>{false} << qint64(0);
        QTest::newRow("check, untouched") << qint64(1) << QList<bool>{} << qint64(1);
    }
    void updateCheck()
    {
        QFETCH(qint64, stored);
        QFETCH(QList<bool>, clicks);
        QFETCH(qint64, written);
        StoredSettings s;
        s.Prefs_CheckForUpdatesAtLaunch = stored;
        const PrefsDraft opened = PrefsDraft::read(s);
        // Both -1 and 0 show an empty box, so the box alone cannot tell them apart and the draft
        // has to keep the stored number.
        QCOMPARE(opened.updateCheckTicked(), stored == 1);
        bool box = opened.updateCheckTicked();
        // Only the final state of the box reaches the draft, in one call. Without clicks that call
        // passes the state the box opened with, which must change nothing.
        for (bool click : clicks)
            box = click;
        PrefsDraft d = opened;
        d.setUpdateCheckTicked(box);
        d.write(s);
        QCOMPARE(s.Prefs_CheckForUpdatesAtLaunch, written);
    }

    void exclusionFlags_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("active");
        // A missing or empty flag counts as active. Once there is a flag, 1 switches the entry on,
        // while 0 and yes leave it off.
        QTest::newRow("address alone") << "a@example.org" << "a@example.org" << true;
        QTest::newRow("empty flag") << "a@example.org\t" << "a@example.org" << true;
        // The leading space stays in the address: reading an exclusion does not trim it.
        QTest::newRow("one") << " a@example.org\t1" << " a@example.org" << true;
        QTest::newRow("zero") << "a@example.org\t0" << "a@example.org" << false;
        QTest::newRow("yes") << "a@example.org\tyes" << "a@example.org" << false;
        QTest::newRow("empty") << "" << "" << true;
    }
    void exclusionFlags()
    {
        QFETCH(QString, entry);
        QFETCH(QString, address);
        QFETCH(bool, active);
        const PrefsDraft::Exclusion e = PrefsDraft::exclusionFromText(entry);
        QCOMPARE(e.address, address);
        QCOMPARE(e.active, active);
    }

    // Nothing typed can split a line of the preferences file or shift its fields; only the address and
    // user ID are trimmed.
    void writtenValuesStayInTheirFields()
    {
        StoredSettings s;
        PrefsDraft d = PrefsDraft::read(s);
        RuleLine rule;
        rule.field = 7; // a code outside the table is kept
        rule.value = "a\tb\r\nc";
        rule.result = "x\ty";
        rule.active = true;
        // The second rule is left at its defaults to show that an empty rule is still written as a
        // line with all its fields.
        d.rules = {rule, RuleLine{}};
        d.exclusions = {{"bad\taddress\n", true}, {"", false}};
        d.listServerAddress = "  https://lists.example.org/\t ";
        d.listServerUserID = " me ";
        d.listServerPassword = " pass\tword ";
        d.write(s);
        // The fields after the key are field, op, value, active, source and result. TAB, CR and LF
        // each become one space, so CR LF leaves two between b and c. The empty text at index 0 is
        // a placeholder, and entries start at index 1.
        QCOMPARE(s.Default_Rules, (QStringList{"", "/Rule\t7\t0\ta b  c\t1\t0\tx y", "/Rule\t0\t0\t\t0\t0\t"}));
        // The line feed at the end of the address becomes a space and stays, as exclusions are not
        // trimmed, and an entry without an address is still written.
        QCOMPARE(s.Email_Exclusion, (QStringList{"", "bad address \t1", "\t0"}));
        QCOMPARE(s.Prefs_RemoteListManagerAddress, QStringLiteral("https://lists.example.org/"));
        QCOMPARE(s.Prefs_RemoteListManagerUserID, QStringLiteral("me"));
        // The TAB inside becomes a space, but the outer spaces are kept because they may be part
        // of the password.
        QCOMPARE(s.Prefs_RemoteListManagerPassword, QStringLiteral(" pass word "));
    }

    void readTakesRulesAndEntriesFromIndexOne()
    {
        StoredSettings s;
        // The fields are all different so that a swapped pair would show. The single blank in the
        // result field must read as an empty text.
        s.Default_Rules = {"ignored", "/Rule\t2\t3\tbounce\t0\t5\t "};
        s.Email_Exclusion = {"ignored", "x@example.org\t0"};
        s.Prefs_RemoteListManagerAddress = " url ";
        // Unlike the address above it, the password keeps its outer spaces on reading too.
        s.Prefs_RemoteListManagerPassword = " secret ";
        const PrefsDraft d = PrefsDraft::read(s);
        QCOMPARE(d.rules.size(), 1);
        QCOMPARE(d.rules[0].field, 2);
        QCOMPARE(d.rules[0].op, 3);
        QCOMPARE(d.rules[0].source, 5);
        QCOMPARE(d.rules[0].value, QStringLiteral("bounce"));
        QVERIFY(!d.rules[0].active);
        QCOMPARE(d.rules[0].result, QString());
        QCOMPARE(d.exclusions, (QList<PrefsDraft::Exclusion>{{"x@example.org", false}}));
        QCOMPARE(d.listServerAddress, QStringLiteral("url"));
        QCOMPARE(d.listServerPassword, QStringLiteral(" secret "));
    }
};

QTEST_APPLESS_MAIN(TestPrefsDraft)
#include "tst_prefsdraft.moc"
