// The account-name dialog: its two modes, the name check as the user types, and what it hands back.
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QtTest>

#include "dialogs/Dlg_NewAccount.h"
#include "prefs/KeyedTexts.h"
#include "support/SelectAllMenuCheck.h"

// The cases share one list of two accounts, filled once before the first of them and only read
// afterwards. Each case builds its own dialog from that list, a flag for create or rename, and the
// current name, which is empty when creating.
class TestNewAccount : public QObject {
    Q_OBJECT

    KeyedTexts m_accounts;

private slots:
    void initTestCase()
    {
        m_accounts.add(QStringLiteral("Work"), QStringLiteral("Work\th"));
        m_accounts.add(QStringLiteral("Spare"), QStringLiteral("Spare\th"));
    }

    void opens()
    {
        Dlg_NewAccount create(m_accounts, true, QString());
        QCOMPARE(create.windowTitle(), QStringLiteral("Account"));
        QCOMPARE(create.PB_Ok()->text(), QStringLiteral("Create"));
        // An empty field does not disable the button, because a blank name is accepted and then
        // read as cancelled.
        QVERIFY(create.PB_Ok()->isEnabled());
        QVERIFY(create.ED_AccountName()->text().isEmpty());
        // OK left of Cancel, both 24 high, Cancel's right edge on the field's.
        QCOMPARE(create.PB_Ok()->geometry(), QRect(171, 62, 90, 24));
        QCOMPARE(create.PB_Cancel()->geometry(), QRect(268, 62, 90, 24));

        Dlg_NewAccount rename(m_accounts, false, QStringLiteral("Work"));
        QCOMPARE(rename.PB_Ok()->text(), QStringLiteral("Rename"));
        QCOMPARE(rename.ED_AccountName()->text(), QStringLiteral("Work"));
        // The current name comes up selected, so typing replaces it.
        QCOMPARE(rename.ED_AccountName()->selectedText(), QStringLiteral("Work"));
        QVERIFY(rename.PB_Ok()->isEnabled());
    }

    // Edit > Select All, from the dialog's own menu bar, selects the field's text while it has any.
    void selectAllMenu()
    {
        Dlg_NewAccount rename(m_accounts, false, QStringLiteral("Work"));
        rename.show();
        QVERIFY(QTest::qWaitForWindowActive(&rename));
        QVERIFY(rename.findChild<QMenuBar *>());
        checkSelectAllMenu(rename.ED_AccountName());
    }

    void typing_data()
    {
        QTest::addColumn<bool>("create");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("okEnabled");
        QTest::addColumn<QString>("result");
        QTest::newRow("create, new name") << true << "Home" << true << "Home";
        // Names compare without regard to case, so "work" collides with "Work" while "works" is
        // free.
        QTest::newRow("create, taken in other case") << true << "work" << false << "";
        QTest::newRow("create, one more letter") << true << "works" << true << "works";
        // The check works on the trimmed text: " Work  " becomes "Work", which is taken.
        QTest::newRow("create, taken once trimmed") << true << " Work  " << false << "";
        QTest::newRow("create, blanks around a new name") << true << "  Home " << true << "Home";
        // The button stays enabled and the dialog closes, but the result is as empty as after
        // Cancel.
        QTest::newRow("create, blank only reads as cancelled") << true << "   " << true << "";
        QTest::newRow("create, pasted tab becomes a blank") << true << "Ho\tme" << true << "Ho me";
        // Renaming leaves the account's own name out of the check, so a change of capitals alone
        // is allowed; the other account's name is still refused.
        QTest::newRow("rename, own name in capitals") << false << "WORK" << true << "WORK";
        QTest::newRow("rename, another account's name") << false << "spare" << false << "";
    }

    void typing()
    {
        QFETCH(bool, create);
        QFETCH(QString, typed);
        QFETCH(bool, okEnabled);
        QFETCH(QString, result);
        Dlg_NewAccount d(m_accounts, create, create ? QString() : QStringLiteral("Work"));
        d.show();
        d.ED_AccountName()->setText(typed);
        QCOMPARE(d.PB_Ok()->isEnabled(), okEnabled);
        // Return must respect the disabled button: with a taken name the dialog stays open and its
        // result stays empty.
        QTest::keyClick(d.ED_AccountName(), Qt::Key_Return);
        QCOMPARE(d.result(), result);
        QCOMPARE(d.isVisible(), !okEnabled);
    }

    void cancelling_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("Cancel") << 0;
        QTest::newRow("Escape") << 1;
        QTest::newRow("close box") << 2;
    }

    void cancelling()
    {
        QFETCH(int, how);
        Dlg_NewAccount d(m_accounts, true, QString());
        d.show();
        // A free name that would be accepted, so an empty result can only come from the way the
        // dialog was left.
        d.ED_AccountName()->setText(QStringLiteral("Home"));
        if (how == 0)
            d.PB_Cancel()->click();
        else if (how == 1)
            QTest::keyClick(d.ED_AccountName(), Qt::Key_Escape);
        else
            d.close();
        QVERIFY(!d.isVisible());
        QCOMPARE(d.result(), QString());
    }
};

QTEST_MAIN(TestNewAccount)
#include "tst_newaccount.moc"
