// The small pieces of the mailbox client: security rows, APOP timestamp and digest, password mask,
// IMAP argument quoting and the socket error texts.
#include "mailbox/APOP_library.h"
#include "mailbox/Library.h"
#include "mailbox/MAIL_Socket.h"
#include "mailbox/Utils.h"
#include "mailbox/cInterfaceHandler.h"

#include <QTest>

// Checks helper functions and a session's security choice by comparing return values, with no
// server and no connection opened. Qt Test runs the private slots in turn; where a slot has a
// partner ending in _data, that partner first fills a table and the slot then runs once per row,
// fetching the columns by name. Column names and types must therefore agree between the two. Each
// test builds its own objects, so the order of the slots doesn't matter.
class TestMailboxParts : public QObject
{
    Q_OBJECT

private slots:
    // Rows below 1 mean a plain connection. From 1 upwards the session is secure, and only row 5
    // narrows the protocol; even a number past the known rows, such as 6, stays encrypted and
    // doesn't fall back to plain.
    void securityRows_data()
    {
        QTest::addColumn<qint64>("row");
        QTest::addColumn<bool>("secure");
        QTest::addColumn<int>("protocol");
        QTest::newRow("no row selected") << qint64(-1) << false << int(QSsl::SecureProtocols);
        QTest::newRow("none") << qint64(0) << false << int(QSsl::SecureProtocols);
        QTest::newRow("separator: layer default") << qint64(1) << true << int(QSsl::SecureProtocols);
        QTest::newRow("SSL v2: best secure") << qint64(2) << true << int(QSsl::SecureProtocols);
        QTest::newRow("SSL v2/3: negotiated") << qint64(3) << true << int(QSsl::SecureProtocols);
        QTest::newRow("SSL v3: best secure") << qint64(4) << true << int(QSsl::SecureProtocols);
        QTest::newRow("TLS v1.2 only") << qint64(5) << true << int(QSsl::TlsV1_2);
        QTest::newRow("unknown row") << qint64(6) << true << int(QSsl::SecureProtocols);
    }
    void securityRows()
    {
        QFETCH(qint64, row);
        QFETCH(bool, secure);
        QFETCH(int, protocol);
        // Declared before the session that receives its address, so it is destroyed after it.
        cInterfaceHandler h;
        cServerSettings s;
        s.Server_SSLType = row;
        MAIL_Socket session(&h, s, 0, MailboxPointerState());
        QCOMPARE(session.isSecure(), secure);
        // In the two plain rows the protocol column is only a filler and isn't compared.
        if (secure)
            QCOMPARE(int(session.requestedProtocol()), protocol);
    }

    void apopTimestamp_data()
    {
        QTest::addColumn<QByteArray>("greeting");
        QTest::addColumn<QByteArray>("timestamp");
        QTest::newRow("at the end") << QByteArray("+OK POP3 server ready <4711.1234567>") << QByteArray("<4711.1234567>");
        QTest::newRow("two parts: the first") << QByteArray("+OK <a@b> and <c@d>") << QByteArray("<a@b>");
        QTest::newRow("none") << QByteArray("+OK ready") << QByteArray("<>");
        // With no closing bracket the text runs to the end of the greeting and the bracket is
        // added.
        QTest::newRow("unclosed") << QByteArray("+OK <abc def") << QByteArray("<abc def>");
        // A second opening bracket ends the text as well: "abc " is kept, blank included, and
        // closed.
        QTest::newRow("unclosed before another") << QByteArray("+OK <abc <def>") << QByteArray("<abc >");
    }
    void apopTimestamp()
    {
        QFETCH(QByteArray, greeting);
        QFETCH(QByteArray, timestamp);
        QCOMPARE(APOP_library::timestampOf(greeting), timestamp);
    }

    void apopDigest()
    {
        // The example of RFC 1939; its digest holds a zero byte, which keeps its two digits.
        QCOMPARE(APOP_library::CreateMD5Digest("<1896.697170952@dbc.mtview.ca.us>", QStringLiteral("tanstaaf")),
                 QString("c4c9334bac560ecc979e58001b3e22fb"));
        // The password goes in as UTF-8.
        QCOMPARE(APOP_library::CreateMD5Digest("<1@x>", QString::fromUtf8("pässwört")),
                 QString::fromLatin1(QCryptographicHash::hash("<1@x>" + QString::fromUtf8("pässwört").toUtf8(),
                                                              QCryptographicHash::Md5).toHex()));
    }

    void passwordMask_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("mask");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("ascii") << "secret" << "******";
        QTest::newRow("accents count as characters") << QString::fromUtf8("pässwört") << "********";
        // The second character takes four bytes in UTF-8 and two UTF-16 units in the QString, so
        // size() is 3 while the mask has 2 signs.
        QTest::newRow("outside the BMP counts once") << QString::fromUtf8("a\xF0\x9F\x94\x91") << "**";
    }
    void passwordMask()
    {
        QFETCH(QString, password);
        QFETCH(QString, mask);
        QCOMPARE(Utils::MasqueradePassword(password, QStringLiteral("*")), mask);
    }

    void imapArgument_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("sent");
        QTest::newRow("atom") << "INBOX" << "INBOX";
        QTest::newRow("atom with dots and slashes") << "Lists/bounces.2024" << "Lists/bounces.2024";
        // Sent bare, an empty argument would vanish from the command line.
        QTest::newRow("empty") << "" << "\"\"";
        QTest::newRow("blank") << "My Box" << "\"My Box\"";
        QTest::newRow("quote and backslash") << "p\"w\\" << "\"p\\\"w\\\\\"";
        QTest::newRow("list wildcard") << "a%" << "\"a%\"";
        QTest::newRow("bracket") << "a]" << "\"a]\"";
        // Unquoted, {5} would read as the announcement of a five-byte IMAP literal.
        QTest::newRow("brace") << "{5}" << "\"{5}\"";
        QTest::newRow("non-ASCII") << QString::fromUtf8("Entwürfe") << QString::fromUtf8("\"Entwürfe\"");
    }
    void imapArgument()
    {
        QFETCH(QString, text);
        QFETCH(QString, sent);
        QCOMPARE(Utils::imapArgument(text), sent);
    }

    void errorTexts()
    {
        QCOMPARE(Library::OTError(102), QString("Connection dropped."));
        QCOMPARE(Library::OTError(104), QString("Connection dropped."));
        QCOMPARE(Library::OTError(-3231), QString("Broken pipe.  Try again."));
        QCOMPARE(Library::OTError(-3175), QString("kOTResQlenErr"));
        QCOMPARE(Library::OTError(-3285), QString("kOTPortLostConnectionErr (?\?)."));
        QCOMPARE(Library::OTError(0), QString());
        QCOMPARE(Library::OTError(105), QString());
        int known = 0;
        // Counts the codes that have a text, so an entry lost or added within this range shows up
        // even if no line above names it. The number below has to change with the table.
        for (qint64 code = -4000; code <= 200; ++code)
            if (!Library::OTError(code).isEmpty())
                ++known;
        QCOMPARE(known, 97);
        QCOMPARE(Library::errorCodeOf(QAbstractSocket::RemoteHostClosedError), qint64(102));
    }

    void handlerWithoutEventsTakesNoBounce()
    {
        cInterfaceHandler h;
        QCOMPARE(h.Send_NewMessage("+OK\r\n.\r\n"), false);
    }
};

// Runs without a GUI application object. The moc include after it is needed because the Q_OBJECT
// class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestMailboxParts)
#include "tst_mailbox_parts.moc"
