/*
 * Pins the exact text of two stored password forms that combine the same two steps in opposite
 * order: the account field is Base64 of the UTF-8 text and then Rot13, the document field is Rot13
 * and then Base64. Data written in either form must stay readable, so both directions are checked
 * against fixed strings.
 */
#include "mailtext/PasswordRotation.h"

#include <QTest>

class TstPasswordRotation : public QObject {
    Q_OBJECT
private slots:
    void rot13_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("lower case") << "abc" << "nop";
        QTest::newRow("upper case") << "NOP" << "ABC";
        QTest::newRow("wraps") << "Zz" << "Mm";
        QTest::newRow("alphabet ends") << "AMNZamnz" << "NZAMnzam";
        // "@", "[", "`" and "{" are the direct neighbours of the letter ranges in ASCII, where a
        // range check off by one would show.
        QTest::newRow("others unchanged") << QString::fromUtf8("09 +/=@[`{ äÉß") << QString::fromUtf8("09 +/=@[`{ äÉß");
        QTest::newRow("empty") << "" << "";
    }
    void rot13()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(Library::Rot13(text), expected);
        // Rot13 is its own inverse, so one function serves for both directions.
        QCOMPARE(Library::Rot13(expected), text);
    }

    void storedForms_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("accountField");
        QTest::addColumn<QString>("documentField");
        // "secret" is c2VjcmV0 in Base64, and Rot13 makes that p2IwpzI0. The other way round,
        // Rot13 gives "frperg", whose Base64 is ZnJwZXJn.
        QTest::newRow("letters") << "secret" << "p2IwpzI0" << "ZnJwZXJn";
        QTest::newRow("mixed with padding") << "Tr0ub4dor&3" << "IUVjqJV0MT9lWwZ=" << "R2UwaG80cWJlJjM=";
        QTest::newRow("beyond ASCII") << QString::fromUtf8("pässwörd") << "pZBxp3A3j7MlMN==" << "Y8OkZmZqw7ZlcQ==";
        QTest::newRow("Base64 punctuation") << "ZZzz+/=" << "Jyc6rvfiCD==" << "TU1tbSsvPQ==";
        QTest::newRow("empty") << "" << "" << "";
    }
    void storedForms()
    {
        QFETCH(QString, password);
        QFETCH(QString, accountField);
        QFETCH(QString, documentField);
        QCOMPARE(StoredPassword::toAccountField(password), accountField);
        QCOMPARE(StoredPassword::fromAccountField(accountField), password);
        QCOMPARE(StoredPassword::toDocumentField(password), documentField);
        QCOMPARE(StoredPassword::fromDocumentField(documentField), password);
    }

    void nulIsDropped()
    {
        const QString password = QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b");
        // The NUL is still encoded when writing, as the middle one of three bytes; reading is
        // where it disappears, giving "ab".
        QCOMPARE(StoredPassword::toAccountField(password), QStringLiteral("LDOv"));
        QCOMPARE(StoredPassword::toDocumentField(password), QStringLiteral("bgBv"));
        QCOMPARE(StoredPassword::fromAccountField(QStringLiteral("LDOv")), QStringLiteral("ab"));
        QCOMPARE(StoredPassword::fromDocumentField(QStringLiteral("bgBv")), QStringLiteral("ab"));
    }
};

QTEST_GUILESS_MAIN(TstPasswordRotation)
#include "tst_passwordrotation.moc"
