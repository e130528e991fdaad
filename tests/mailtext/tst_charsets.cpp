/*
 * Checks how mail text in various charsets becomes Unicode: name lookup, conversion both ways,
 * quoted-printable, encoded words in header values, and UTF-7. Most checks are data-driven: Qt
 * Test runs a slot ending in _data first, then calls the slot of the same name once per row, which
 * reads its values back by column name. A column's name and type must therefore agree in both
 * slots, and values must be streamed in column order. The slots share no state. Expected text is
 * written in UTF-8, while input in other charsets is given as escaped bytes or base64.
 */
#include "mailtext/TextEncoding.h"
#include "mailtext/moToolbox_Internet.h"

#include <QTest>

using namespace moToolbox;

class TstCharsets : public QObject {
    Q_OBJECT
private slots:
    void encodingLayer_data()
    {
        QTest::addColumn<QString>("name");
        // A bare string literal streamed into a row is stored as a QString, so values for this
        // column have to be wrapped in QByteArray to match its type.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("Latin-1") << "ISO-8859-1" << QByteArray("caf\xe9") << QString::fromUtf8("café");
        QTest::newRow("Latin-9 euro") << "iso-8859-15" << QByteArray("\xa4") << QString::fromUtf8("€");
        QTest::newRow("windows-1252 quotes") << "Windows-1252" << QByteArray("\x93Hi\x94 \x80")
                                             << QString::fromUtf8("“Hi” €");
        QTest::newRow("KOI8-R") << "KOI8-R" << QByteArray("\xf0\xd2\xc9\xd7\xc5\xd4")
                                << QString::fromUtf8("Привет");
        // ISO-2022-JP switches character sets by escape sequences; base64 keeps those control
        // bytes out of the source.
        QTest::newRow("ISO-2022-JP") << "ISO-2022-JP" << QByteArray::fromBase64("GyRCRnxLXDhsJE4lYSE8JWsbKEI=")
                                     << QString::fromUtf8("日本語のメール");
        // HZ is stateful as well, but with printable marks: ~{ enters the two-byte set and ~}
        // returns to ASCII.
        QTest::newRow("HZ") << "HZ-GB-2312" << QByteArray("~{HU1>~}") << QString::fromUtf8("日本");
        QTest::newRow("UTF-8") << "utf-8" << QByteArray("\xc3\xa9t\xc3\xa9") << QString::fromUtf8("été");
    }
    void encodingLayer()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        const TextEncoding encoding = TextEncoding::fromInternetName(name);
        // Decoding also works without a converter, byte for byte, so this makes sure that the
        // charset was really found before its result is compared.
        QVERIFY(encoding.hasConverter());
        QCOMPARE(encoding.decode(bytes), text);
        // The comparison is byte for byte, so a new row needs exactly the bytes the encoder
        // writes, including the closing shift of a stateful charset, not just any sequence that
        // decodes to the same text.
        QCOMPARE(encoding.encode(text), bytes);
        // ASCII on both sides forces the stateful charsets to shift in and out in the middle of
        // the text. Only the round trip is compared, so no expected bytes are needed.
        const QString mixed = QStringLiteral("ab ") + text + QStringLiteral(" cd");
        QCOMPARE(encoding.decode(encoding.encode(mixed)), mixed);
    }

    void encodingLayerUnknown()
    {
        // The name is matched as given: a blank before or a newline after a known name means no
        // match. Trimming belongs to Internet_CharsetToEncoding, which accepts a quoted name with
        // a blank after it.
        for (const char *name : {"", "x-none", "Locale", " UTF-8", "UTF-8\n"}) {
            const TextEncoding encoding = TextEncoding::fromInternetName(QLatin1String(name));
            QVERIFY2(encoding.isNone(), name);
            QVERIFY(!encoding.hasConverter());
            // Bytes without a converter are read byte for byte.
            QCOMPARE(encoding.decode(QByteArray("caf\xe9")), QString::fromUtf8("café"));
        }
        // Internet_CharsetToEncoding falls back to this encoding, so it must be able to convert.
        QVERIFY(TextEncoding::systemDefault().hasConverter());
    }

    void decodeQuotedPrintable_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("escapes either case") << QByteArray("Caf=E9 =e8") << QByteArray("Caf\xe9 \xe8");
        QTest::newRow("soft line break CRLF") << QByteArray("long=\r\nline") << QByteArray("longline");
        QTest::newRow("soft line break LF") << QByteArray("long=\nline") << QByteArray("longline");
        // G is not a hex digit and the last = has nothing after it, so both stay as literal text
        // instead of being dropped.
        QTest::newRow("not an escape") << QByteArray("a=G1 b=") << QByteArray("a=G1 b=");
        // Reading an underscore as a blank is a rule of Q words only, so this general decoder must
        // leave it alone; =5F gives an underscore too.
        QTest::newRow("underscore kept") << QByteArray("a_b=5F") << QByteArray("a_b_");
    }
    void decodeQuotedPrintable()
    {
        QFETCH(QByteArray, data);
        QFETCH(QByteArray, expected);
        QCOMPARE(TextEncoding::decodeQuotedPrintable(data), expected);
    }

    void charsetToEncoding_data()
    {
        QTest::addColumn<QString>("charsetName");
        QTest::addColumn<QString>("sameAs");
        QTest::newRow("quoted, blank after, lower case") << "\"us-ascii\" " << "US-ASCII";
        QTest::newRow("export list word") << "Windows-1252" << "windows-1252";
        QTest::newRow("dash spelling") << "Shift-JIS" << "Shift_JIS";
        QTest::newRow("name only the table knows") << "x-mac-thai" << "windows-874";
        QTest::newRow("table ignores case") << "X-MAC-THAI" << "windows-874";
    }
    void charsetToEncoding()
    {
        QFETCH(QString, charsetName);
        QFETCH(QString, sameAs);
        const TextEncoding expected = TextEncoding::fromInternetName(sameAs);
        // Without this check a misspelled sameAs would yield no encoding at all, and the
        // comparison below would no longer prove that the right one was found.
        QVERIFY(!expected.isNone());
        QCOMPARE(Internet_CharsetToEncoding(charsetName), expected);
    }

    void charsetToEncodingFallsBackToSystem()
    {
        // The last name consists of two quote characters, so nothing is left once they are
        // removed. QVERIFY2 is used to show the failing name, which a loop would otherwise hide.
        for (const char *name : {"", "  ", "x-unknown-charset", "\"\""})
            QVERIFY2(Internet_CharsetToEncoding(QLatin1String(name)) == TextEncoding::systemDefault(), name);
        // Byte 0xA1 is a Thai letter in windows-874, so this shows that a name from the table
        // brings a working converter.
        QCOMPARE(Internet_CharsetToEncoding(QStringLiteral("x-mac-thai")).decode(QByteArray("\xa1")),
                 QString::fromUtf8("ก"));
    }

    void isoStringDecode_data()
    {
        QTest::addColumn<QByteArray>("text");
        // The next three columns are passed to Internet_ISOStringDecode in this order. The two
        // flags are both bool, so swapping them in a row would go unnoticed by the type check.
        QTest::addColumn<bool>("convertFromDefault");
        QTest::addColumn<bool>("decodeWholeQP");
        QTest::addColumn<QString>("defaultCharset");
        QTest::addColumn<QString>("expected");
        const QString latin1 = QStringLiteral("ISO-8859-1");

        QTest::newRow("Q word") << QByteArray("=?ISO-8859-1?Q?Caf=E9_cr=E8me?=") << true << false << latin1
                                << QString::fromUtf8("Café crème");
        QTest::newRow("B word") << QByteArray("=?UTF-8?B?QWJj?=") << true << false << latin1 << "Abc";
        // RFC 2047 drops white space between adjacent encoded words; this decoder keeps it, and
        // these rows fix that behaviour.
        QTest::newRow("blank between words stays")
            << QByteArray("Re: =?ISO-8859-1?Q?a?= =?ISO-8859-1?Q?b?=") << true << false << latin1 << "Re: a b";
        // A word without its closing ?= runs to the end of the value and is still decoded,
        // provided its charset is known.
        QTest::newRow("last word not closed") << QByteArray("=?ISO-8859-1?Q?Caf=E9") << true << false << latin1
                                              << QString::fromUtf8("Café");
        QTest::newRow("unknown charset kept in converted text")
            << QByteArray("d\xe9j\xe0 =?x-none?Q?abc?=") << true << false << latin1
            << QString::fromUtf8("déjà =?x-none?Q?abc?=");
        QTest::newRow("unknown charset, not closed, kept")
            << QByteArray("=?x-none?Q?abc") << true << false << latin1 << "=?x-none?Q?abc";
        QTest::newRow("lower-case q") << QByteArray("=?iso-8859-1?q?Caf=e9?=") << true << false << latin1
                                      << QString::fromUtf8("Café");
        QTest::newRow("lower-case b") << QByteArray("=?utf-8?b?QWJj?=") << true << false << latin1 << "Abc";
        QTest::newRow("no word: only converted") << QByteArray("a=3Db") << true << false << latin1 << "a=3Db";
        // Same input as the row above: with decodeWholeQP set and no encoded word present, =3D
        // becomes =.
        QTest::newRow("no word: whole QP") << QByteArray("a=3Db") << true << true << latin1 << "a=b";
        // An unknown default charset causes quoted-printable decoding of the whole value even
        // though decodeWholeQP is false.
        QTest::newRow("unknown default: QP of all") << QByteArray("a=3Db") << true << false << "x-none" << "a=b";
        // Encoded words are not decoded on this path, and the quoted-printable pass leaves them
        // unchanged here: =? starts no hex escape and the last = has nothing after it.
        QTest::newRow("unknown default: words stay")
            << QByteArray("=?UTF-8?B?QWJj?=") << true << false << "x-none" << "=?UTF-8?B?QWJj?=";
        QTest::newRow("unknown default: bytes as Latin-1")
            << QByteArray("M\xfcller") << true << false << "x-none" << QString::fromUtf8("Müller");

        // Underscores: a blank only in Q words.
        QTest::newRow("Q word, =5F stays underscore")
            << QByteArray("=?ISO-8859-1?Q?a=5Fb_c?=") << true << false << latin1 << "a_b c";
        QTest::newRow("B word keeps underscore") << QByteArray("=?UTF-8?B?YV9i?=") << true << false << latin1 << "a_b";

        // Real header values.
        QTest::newRow("ISO-8859-1 Q subject")
            << QByteArray("=?ISO-8859-1?Q?Unzustellbar:_Ihre_Bestellung_f=FCr_M=FCller?=") << true << false
            << latin1 << QString::fromUtf8("Unzustellbar: Ihre Bestellung für Müller");
        QTest::newRow("UTF-8 B subject")
            << QByteArray("Re: =?UTF-8?B?w4ljaGVjIGRlIGxhIGRpc3RyaWJ1dGlvbg==?=") << true << false << latin1
            << QString::fromUtf8("Re: Échec de la distribution");
        QTest::newRow("UTF-8 B Greek") << QByteArray("=?utf-8?B?zpXOu867zrfOvc65zrrOrA==?=") << true << false
                                       << latin1 << QString::fromUtf8("Ελληνικά");
        QTest::newRow("ISO-2022-JP B subject")
            << QByteArray("=?ISO-2022-JP?B?GyRCRnxLXDhsJE4lYSE8JWsbKEI=?=") << true << false << latin1
            << QString::fromUtf8("日本語のメール");
        // The text returns to ASCII for the colon and blank and then switches back, so the
        // converter has to follow several shifts within one word.
        QTest::newRow("ISO-2022-JP B with ASCII inside")
            << QByteArray("=?iso-2022-jp?B?GyRCR1tBdyUoJWkhPBsoQjogGyRCMDhAaElUTEAbKEI=?=") << true << false
            << latin1 << QString::fromUtf8("配送エラー: 宛先不明");
        QTest::newRow("windows-1252 Q word") << QByteArray("=?windows-1252?Q?=93Hi=94_=80?=") << true << false
                                             << latin1 << QString::fromUtf8("“Hi” €");
        QTest::newRow("windows-1252 raw header") << QByteArray("\x93Quoted\x94 costs \x80 5") << true << false
                                                 << "windows-1252" << QString::fromUtf8("“Quoted” costs € 5");
        // A word is recognised without blanks around it, here directly between < and @, while the
        // bytes outside it are converted from the default charset.
        QTest::newRow("8-bit name and word")
            << QByteArray("M\xfcller <=?UTF-8?Q?J=C3=B6rg?=@example.com>") << true << false << latin1
            << QString::fromUtf8("Müller <Jörg@example.com>");
        QTest::newRow("two charsets in one value")
            << QByteArray("=?ISO-8859-1?Q?Gr=FC=DF" "e?= und =?KOI8-R?B?8NLJ18XU?=") << true << false << latin1
            << QString::fromUtf8("Grüße und Привет");
        // Two decodings in sequence: the Q step turns the underscore into a blank, then the UTF-7
        // step reads the + runs.
        QTest::newRow("UTF-7 word") << QByteArray("=?UNICODE-1-1-UTF-7?Q?Hi_+AOk-t+AOk-?=") << true << false
                                    << latin1 << QString::fromUtf8("Hi été");

        // Each charset is found once for all the words that name it, in any case; no word's bytes reach
        // into the next one's, and the charsets past the first 64 names of a value are not looked up.
        QTest::newRow("one charset named again in another case")
            << QByteArray("=?ISO-8859-2?Q?=B1?= =?windows-1252?Q?=80?= =?iso-8859-2?Q?=B1?=") << true << false << latin1
            << QString::fromUtf8("ą € ą");
        // 0x82 is the first half of a two-byte character, so the first word yields no text. The
        // blank between the words stays, which is why the expected text starts with one.
        QTest::newRow("a sequence one word leaves open ends with it")
            << QByteArray("=?Shift_JIS?Q?=82?= =?Shift_JIS?Q?=82=A0?=") << true << false << latin1
            << QString::fromUtf8(" あ");
        QByteArray names;
        // The names must differ, as a repeated name counts once. These 64 use up the limit, so
        // UTF-8 comes as the 65th and its word stays undecoded although the charset is known.
        for (int i = 0; i < 64; ++i)
            names += "=?x-none-" + QByteArray::number(i) + "?Q?a?= ";
        QTest::newRow("words past 64 charset names stay as they are")
            << names + "=?UTF-8?Q?b?=" << true << false << latin1 << QString::fromLatin1(names + "=?UTF-8?Q?b?=");

        // Decoded text is never read again as a word, and malformed words leave the text intact.
        QTest::newRow("decoded word text stays as decoded")
            << QByteArray("=?UTF-8?Q?=3D=3FUTF-8=3FB=3FQWJj=3F=3D?=") << true << false << latin1
            << "=?UTF-8?B?QWJj?=";
        QTest::newRow("no second question mark") << QByteArray("x =?UTF-8?Qabc?= y") << true << false << latin1
                                                 << "x =?UTF-8?Qabc?= y";
        // The encoding must be a single letter between question marks; QB is not read as Q or B.
        QTest::newRow("long letter") << QByteArray("x =?UTF-8?QB?abc?= y") << true << false << latin1
                                     << "x =?UTF-8?QB?abc?= y";
        // The search has to resume inside the malformed start, not after the next ?=, or the good
        // word that follows would be swallowed with it.
        QTest::newRow("malformed before good word")
            << QByteArray("=?bad =?UTF-8?B?QWJj?= end") << true << false << latin1 << "=?bad Abc end";
        QTest::newRow("closing only") << QByteArray("what?= yes") << true << false << latin1 << "what?= yes";
        // With convertFromDefault false the UTF-8 default is not applied: the lone 0xE9, which is
        // not valid UTF-8, comes out as the Latin-1 é. The encoded word is still decoded.
        QTest::newRow("not converted from default")
            << QByteArray("caf\xe9 =?UTF-8?B?QWJj?=") << false << false << "UTF-8" << QString::fromUtf8("café Abc");
    }
    void isoStringDecode()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, convertFromDefault);
        QFETCH(bool, decodeWholeQP);
        QFETCH(QString, defaultCharset);
        QFETCH(QString, expected);
        QCOMPARE(Internet_ISOStringDecode(text, convertFromDefault, decodeWholeQP, defaultCharset), expected);
    }

    void decodeUTF7_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // A run holds base64 of UTF-16 units: the three characters AOk carry 18 bits, of which the
        // first 16 are 0x00E9, é, and the last two are padding.
        QTest::newRow("runs closed by -") << "Hi +AOk-t+AOk-" << QString::fromUtf8("Hi été");
        QTest::newRow("+- is a plus sign") << "a+-b" << "a+b";
        QTest::newRow("no plus") << "plain text" << "plain text";
        QTest::newRow("run to the end") << "+AGEAYgBj" << "abc";
        // A closing - is swallowed, but another character that ends a run belongs to the text and
        // is kept.
        QTest::newRow("run ended by other character") << "+AOk." << QString::fromUtf8("é.");
        // Six characters give 36 bits: the units 0xD83D and 0xDE00, which form one emoji, plus
        // four bits of padding.
        QTest::newRow("surrogate pair") << "+2D3eAA-" << QString::fromUtf8("😀");
        // The first run decodes to a plus sign. Scanning must go on after that run in the input,
        // or the new + together with AOk- would wrongly turn into é.
        QTest::newRow("decoded plus starts no run") << "+ACs-AOk-" << "+AOk-";
        QTest::newRow("lone plus kept") << "1 + 1" << "1 + 1";
        QTest::newRow("empty") << "" << "";
    }
    void decodeUTF7()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(Internal_DecodeUTF7(text), expected);
    }
};

// Runs the slots under a QCoreApplication, so no display is needed. The .moc file is included
// below because a class with Q_OBJECT defined in a .cpp file needs its generated code in the same
// translation unit.
QTEST_GUILESS_MAIN(TstCharsets)
#include "tst_charsets.moc"
