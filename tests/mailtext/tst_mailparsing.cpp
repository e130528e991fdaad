/*
 * Checks the steps that get a mail address out of free text such as a delivery report: blanking
 * punctuation, picking the address word, cutting out the stretch around one "@", and judging
 * whether an address is well formed. Picking and judging are separate: extraction can return words
 * that the validity check refuses, such as one with two "@". The stretch test ties two functions
 * together by running the extraction on the stretch and on the whole text and requiring the same
 * address and the same delivery target.
 */
#include "mailtext/MailParsingLib_v2.h"

#include <QTest>

using namespace MailParsingLib_v2;

class TstMailParsing : public QObject {
    Q_OBJECT
private slots:
    void zapBadChars_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // Each bracket and the comma turn into blanks, and blanks at the ends are then trimmed, so
        // nothing is left around the address.
        QTest::newRow("brackets and comma") << "<user@example.com>," << "user@example.com";
        QTest::newRow("leading equals") << "=user@example.com" << "user@example.com";
        // Fourteen different characters, each replaced by one blank rather than removed, so the
        // words they separate do not run together.
        QTest::newRow("every punctuation")
            << "a\"b(c)d<e>f[g]h,i:j;k\\l`m|n=o" << "a b c d e f g h i j k l m n o";
        // Were the "=" replaced first, "3D" would be left behind and the result would be "a 3Db".
        QTest::newRow("=3D is one blank") << "a=3Db" << "a b";
        QTest::newRow("=3d in lower case") << "a=3db" << "a b";
        QTest::newRow("%20") << "a%20b" << "a b";
        // "=3D" and "%20" are each read once, before a lone "=".
        QTest::newRow("equals, then =3D") << "a==3Db" << "a  b";
        // The blank that replaces "=3D" does not join with the "3D" after it: the sequence is
        // consumed once.
        QTest::newRow("=3D, then 3D") << "a=3D3Db" << "a 3Db";
        // A percent sign that does not begin "%20" stays, and the blank made from "%20" is trimmed
        // off the end.
        QTest::newRow("percent, then %20 at the end") << "a%%20" << "a%";
        QTest::newRow("character 202") << QString::fromUtf8("a\u00CAb") << "a b";
        // Folding the case before the replacement would let U+00CA slip through as U+00EA, or lose
        // this letter if both were listed.
        QTest::newRow("its lower-case form stays") << QString::fromUtf8("a\u00EAb") << QString::fromUtf8("a\u00EAb");
        // "\r\n" gives two blanks, one for each character; runs of blanks inside the text are not
        // squeezed.
        QTest::newRow("tab and line end inside") << "a\tb\r\nc" << "a b  c";
        QTest::newRow("control chars at the ends") << "\x01\t user@example.com\r\n" << "user@example.com";
        QTest::newRow("address characters stay") << "o'neil.x-y_z+t@host.example" << "o'neil.x-y_z+t@host.example";
        QTest::newRow("empty") << "" << "";
    }
    void zapBadChars()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(ZapBadChars(text), expected);
    }

    void extractMailFromText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << "" << "";
        QTest::newRow("no at sign") << "Delivery failed for everyone" << "";
        QTest::newRow("header") << "To: user@example.com" << "user@example.com";
        // The result is in lower case, unlike the output of ZapBadChars().
        QTest::newRow("name and brackets, lower-cased")
            << "Mail for (Ann) <Ann.Smith@Example.COM> failed" << "ann.smith@example.com";
        QTest::newRow("glued double quote") << "\"ann@box.example\" unknown" << "ann@box.example";
        QTest::newRow("glued =3D") << "rcpt=3Dann@box.example" << "ann@box.example";
        QTest::newRow("report field") << "Final-Recipient: rfc822;Ann@Box.Example" << "ann@box.example";
        QTest::newRow("tab separated") << "550\tann@box.example\tuser unknown" << "ann@box.example";
        // "a@b" comes first but has no full stop, so it is passed over as long as a better word
        // follows.
        QTest::newRow("first with a full stop wins")
            << "a@b user@example.com other@example.org" << "user@example.com";
        // With no full stop in either word the fallback applies, and there the last word wins, not
        // the first.
        QTest::newRow("no full stop: last one") << "x@y and z@w" << "z@w";
        // Extraction does not validate: validMailAddress_data() lists this same address as not
        // valid.
        QTest::newRow("two at signs in one word") << "a@user@example.com" << "a@user@example.com";
        QTest::newRow("words of many at signs without a full stop") << "@@@@ ann@@box and c@@d.example" << "c@@d.example";
        QTest::newRow("at sign first") << "@host.example rest" << "@host.example";
        // A file path or a pipe command's tail names a local delivery target, not a mailbox.
        QTest::newRow("path, the address after it kept")
            << "read /var/spool/tmpl/Ann@box.example: failed for ann@example.org" << "ann@example.org";
        QTest::newRow("path alone") << "file /home/ann/.folder/ann@box.example" << "";
        // The "#" belongs to the word itself, so the whole word is dropped although a normal
        // address follows it.
        QTest::newRow("hash opens a pipe's tail") << "|/usr/bin/filter || exit 75 #ann@box.example" << "";
        QTest::newRow("bar opens the local part") << "rfc822;|ann@box.example" << "";
        // The path would be the last word with an "@", yet it does not replace "c@d" as the
        // fallback.
        QTest::newRow("path without a full stop is no fallback") << "c@d and /tmp/a@b" << "c@d";
        QTest::newRow("slash after the at sign kept") << "see ann@box.example/inbox" << "ann@box.example/inbox";
        // The "=" splits the link, so the slashes end up in an earlier word and do not count
        // against the address.
        QTest::newRow("slash in another word kept") << "http://box.example/u?to=ann@box.example" << "ann@box.example";
        QTest::newRow("bar after a blank kept") << "| ann@box.example |" << "ann@box.example";
    }
    void extractMailFromText()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(ExtractMailFromText(text), expected);
    }

    // Of a text with one "@", the stretch around it gives what the whole text gives: the word, what
    // stands before it (a bar, "#" or "/" make it a delivery target), and any blank that ends it.
    void addressStretch_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stretch");
        // The stretch includes the one separator before the word, here "<", and stops short of the
        // one after it.
        QTest::newRow("brackets") << "Mail for (Ann) <Ann.Smith@Example.COM> failed" << "<Ann.Smith@Example.COM";
        QTest::newRow("at sign first") << "@host.example rest" << "@host.example";
        QTest::newRow("glued =3D") << "rcpt=3Dann@box.example rest" << "=3Dann@box.example";
        // Of "==3d" the stretch starts at the second "=": the separator nearest to the word is the
        // three characters "=3d".
        QTest::newRow("glued =3d after =") << "x==3dy@z.example" << "=3dy@z.example";
        // Of two "%20" in a row just the nearer one is taken, and the one after the address ends
        // the stretch.
        QTest::newRow("%20 twice") << "a%20%20b@c.example%20tail" << "%20b@c.example";
        // A cut-off "%2" at the very end is part of the word; the check for "%20" must not look
        // beyond the text.
        QTest::newRow("%2 at the end is no blank") << "see ann@box.example%2" << " ann@box.example%2";
        QTest::newRow("bar opens a delivery target") << "rfc822;|ann@box.example" << "|ann@box.example";
        // "#" is no separator, so the stretch reaches back to the blank before it and the target
        // can still be recognised.
        QTest::newRow("hash opens a pipe's tail") << "|/usr/bin/filter || exit 75 #ann@box.example" << " #ann@box.example";
        QTest::newRow("path") << "read /var/spool/tmpl/Ann@box.example: failed" << " /var/spool/tmpl/Ann@box.example";
        QTest::newRow("slash after the at sign") << "see ann@box.example/inbox" << " ann@box.example/inbox";
        QTest::newRow("no-break spaces stay in the word")
            << QString::fromUtf8("x  nb@sp.example  y") << QString::fromUtf8("  nb@sp.example ");
        QTest::newRow("control characters") << "550\tann@box.example\r\nnext" << "\tann@box.example";
        // The word starts the text, so no separator precedes it, and at over 70000 characters it
        // must still come back whole.
        QTest::newRow("a long word") << QString(70000, u'q') + "@example.org" << QString(70000, u'q') + "@example.org";
    }
    void addressStretch()
    {
        QFETCH(QString, text);
        QFETCH(QString, stretch);
        const qsizetype at = text.indexOf(QLatin1Char('@'));
        // The result is a view, so text has to outlive it; toString() makes the copies that are
        // compared.
        const QStringView got = AddressStretch(text, at);
        QCOMPARE(got.toString(), stretch);
        QString wholeTarget;
        QString stretchTarget;
        // Both calls have returned by the time the next line compares the targets they filled in.
        QCOMPARE(ExtractMailFromText(got.toString(), &stretchTarget), ExtractMailFromText(text, &wholeTarget));
        QCOMPARE(stretchTarget, wholeTarget);
    }

    void validMailAddress_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain") << "user@example.com" << true;
        QTest::newRow("dotted local and subdomain") << "first.last@mail.example.org" << true;
        QTest::newRow("apostrophe and plus") << "o'neil+tag@example.co" << true;
        QTest::newRow("whole local class") << "a!#$%&+-/=?^_{}~'z@x-y.example.museum" << true;
        QTest::newRow("upper case kept") << "ANN@BOX.EXAMPLE" << true;
        // Nine is the most that passes; the row with ten full stops further down is refused.
        QTest::newRow("nine full stops") << "a@b.c.d.e.f.g.h.i.j.kk" << true;
        QTest::newRow("hyphen anywhere in domain") << "ann@-box-.zz" << true;
        QTest::newRow("local part of 64") << QString(64, u'a') + "@example.com" << true;
        // 64 + 1 + 181 + 8 characters make 254; one more "d" gives the refused address of 255
        // below.
        QTest::newRow("address of 254") << QString(64, u'a') + "@" + QString(181, u'd') + ".example" << true;

        QTest::newRow("empty") << "" << false;
        QTest::newRow("no at sign") << "ann.box.zz" << false;
        QTest::newRow("no full stop") << "ann@box" << false;
        QTest::newRow("full stop only in local part") << "a.nn@box" << false;
        QTest::newRow("one-letter top level") << "ann@box.z" << false;
        QTest::newRow("digit in top level") << "ann@box.z9" << false;
        QTest::newRow("hyphen in top level") << "ann@box.z-z" << false;
        QTest::newRow("at before full stop") << "ann@.box.zz" << false;
        QTest::newRow("full stop before at") << "ann.@box.zz" << false;
        QTest::newRow("double full stop") << "ann..x@box.zz" << false;
        QTest::newRow("leading full stop") << ".ann@box.zz" << false;
        QTest::newRow("trailing full stop") << "ann@box.zz." << false;
        QTest::newRow("leading at") << "@box.zz" << false;
        QTest::newRow("trailing at") << "ann@box.zz@" << false;
        QTest::newRow("second at") << "a@user@example.com" << false;
        QTest::newRow("ten full stops") << "a@b.c.d.e.f.g.h.i.j.k.ll" << false;
        QTest::newRow("blank") << "ann user@box.zz" << false;
        // Blanks are not forgiven here, so text has to be trimmed, for instance by ZapBadChars(),
        // before it is judged.
        QTest::newRow("not trimmed") << "ann@box.zz " << false;
        QTest::newRow("underscore in domain") << "ann@box_1.zz" << false;
        QTest::newRow("bracket in local part") << "ann(x)@box.zz" << false;
        QTest::newRow("accent in local part") << QString::fromUtf8("ren\u00E9@box.zz") << false;
        // Longer than RFC 5321 lets an address be.
        QTest::newRow("local part of 65") << QString(65, u'a') + "@example.com" << false;
        QTest::newRow("address of 255") << QString(64, u'a') + "@" + QString(182, u'd') + ".example" << false;
        // The percent sign is allowed in a local part, so length alone has to refuse this; 1 << 20
        // is 1048576 characters.
        QTest::newRow("a megabyte shaped like an address") << "b" + QString(1 << 20, u'%') + "@y.example" << false;
        QTest::newRow("accent in domain") << QString::fromUtf8("ann@b\u00F6x.zz") << false;
    }
    void validMailAddress()
    {
        QFETCH(QString, address);
        QFETCH(bool, valid);
        QCOMPARE(ValidMailAddress(address), valid);
    }
};

QTEST_GUILESS_MAIN(TstMailParsing)
#include "tst_mailparsing.moc"
