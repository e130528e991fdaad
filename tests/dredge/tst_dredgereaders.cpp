#include "dredge/DredgeLineReader.h"
#include "dredge/MessageRunReader.h"
#include "dredge/WideTextDevice.h"

#include <algorithm>
#include <QBuffer>
#include <QStringEncoder>
#include <QTest>

namespace {
// Every piece a message reader hands over, read in chunks of the given size.
template <typename Reader>
QList<QByteArray> allPieces(QByteArray data, qsizetype chunk)
{
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    Reader reader(&buffer, chunk);
    QList<QByteArray> out;
    QByteArray message;
    for (DredgeRead got; (got = reader.next(message)) != DredgeRead::End;)
        if (got == DredgeRead::Ready)
            out << message;
    return out;
}

// The next message of a reader, asked again while it only read a chunk.
template <typename Reader>
bool nextMessage(Reader &reader, QByteArray &message)
{
    DredgeRead got;
    while ((got = reader.next(message)) == DredgeRead::Pending) {
    }
    return got == DredgeRead::Ready;
}

QList<QByteArray> allRuns(const QByteArray &data, qsizetype chunk = 7)
{
    return allPieces<MessageRunReader>(data, chunk);
}

// A multipart message from sender, its one part's text given, closed.
QByteArray multipart(const QByteArray &sender, const QByteArray &text, const QByteArray &boundary = "Q")
{
    return "From: " + sender + "\nTo: news@example.com\nContent-Type: multipart/mixed; boundary=\"" + boundary
        + "\"\n\n--" + boundary + "\nContent-Type: text/plain\n\n" + text + "--" + boundary + "--\n";
}

QByteArray crlf(QByteArray text)
{
    return text.replace("\n", "\r\n");
}

// Lines whose text with CR LF line ends is size bytes (at least 4).
QByteArray linesOfSize(qsizetype size)
{
    const QByteArray line = QByteArray(70, 'x') + '\n';
    QByteArray out;
    while (size >= 72 + 4) {
        out += line;
        size -= 72;
    }
    return out + QByteArray(size - 2, 'y') + '\n';
}

QByteArray mailbox(int messages, int bodyLines)
{
    QByteArray out;
    for (int i = 0; i < messages; ++i) {
        out += "From MAILER-DAEMON Mon Dec 14 10:00:00 2026\n";
        out += "From: Mail Delivery System <MAILER-DAEMON@example.com>\nSubject: failure " + QByteArray::number(i)
            + "\n\n";
        for (int l = 0; l < bodyLines; ++l)
            out += "Line of the returned message, long enough to matter for the stream.\n";
        out += "\n";
    }
    return out;
}
} // namespace

class TstDredgeReaders : public QObject {
    Q_OBJECT
private slots:
    // Lines come out the same whatever the line ends and wherever the chunks are cut; a line over the
    // limit is cut to it and the rest of it dropped; every chunk read gives the caller a turn.
    void lines_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<qsizetype>("limit");
        QTest::addColumn<QStringList>("expected"); // each line, "+" when a line end followed
        const QStringList three{"a+", "bc+", "d"};
        const qsizetype none = DredgeLineReader::kDefaultLineLimit;
        for (int chunk : {1, 2, 3, 64}) {
            const QByteArray c = QByteArray::number(chunk);
            QTest::newRow("crlf/" + c) << QByteArray("a\r\nbc\r\nd") << none << three;
            QTest::newRow("lf/" + c) << QByteArray("a\nbc\nd") << none << three;
            QTest::newRow("cr/" + c) << QByteArray("a\rbc\rd") << none << three;
            QTest::newRow("mixed/" + c) << QByteArray("a\rbc\r\nd") << none << three;
            // A CR LF text written again in text mode: one line end, as editors show it. CR CR without
            // LF is still two.
            QTest::newRow("cr cr lf/" + c) << QByteArray("a\r\r\nbc\r\r\nd") << none << three;
            QTest::newRow("cr cr lf, then an empty line/" + c)
                << QByteArray("a\r\r\n\r\r\nbc\r\r\n") << none << QStringList{"a+", "+", "bc+"};
            QTest::newRow("cr, then cr cr lf/" + c) << QByteArray("a\r\r\r\nb") << none << QStringList{"a+", "+", "b"};
            QTest::newRow("cr cr/" + c) << QByteArray("a\r\rb\r\r") << none << QStringList{"a+", "+", "b+", "+"};
            QTest::newRow("marks where lines begin/" + c)
                << QByteArray("\xEF\xBB\xBF" "a\n\xEF\xBB\xBF\xEF\xBB\xBF" "bc\r\n\xEF\xBB\xBF\nd\xEF\xBB\xBF") << none
                << QStringList{"a+", "bc+", "+", QString::fromLatin1("d\xEF\xBB\xBF")};
            QTest::newRow("cut/" + c) << QByteArray("abcdefgh\r\nxyz\r\n12345") << qsizetype(4)
                                      << QStringList{"abcd+", "xyz+", "1234"};
        }
        QTest::newRow("empty input") << QByteArray() << none << QStringList();
        QTest::newRow("final line end") << QByteArray("a\n") << none << QStringList{"a+"};
        QTest::newRow("lf cr is two ends") << QByteArray("a\n\rb") << none << QStringList{"a+", "+", "b"};
        QTest::newRow("blank lines") << QByteArray("\n\n") << none << QStringList{"+", "+"};
        QTest::newRow("cut at the limit exactly") << QByteArray("abcd\nabcde") << qsizetype(4)
                                                  << QStringList{"abcd+", "abcd"};
        QTest::newRow("no line end, many chunks") << QByteArray(5000, 'x') << qsizetype(10)
                                                  << QStringList{QString(10, u'x')};
    }
    void lines()
    {
        QFETCH(QByteArray, input);
        QFETCH(qsizetype, limit);
        QFETCH(QStringList, expected);
        const QByteArray tag = QTest::currentDataTag();
        const qsizetype chunk = tag.contains('/') ? tag.mid(tag.indexOf('/') + 1).toInt() : 4;
        QBuffer buffer(&input);
        buffer.open(QIODevice::ReadOnly);
        DredgeLineReader reader(&buffer, chunk, limit);
        QStringList got;
        QByteArray line;
        bool ended = false;
        qsizetype turns = 0;
        for (DredgeRead r; (r = reader.readLine(line, &ended)) != DredgeRead::End;) {
            if (r == DredgeRead::Pending)
                ++turns;
            else
                got << QString::fromLatin1(line) + (ended ? "+" : "");
        }
        QCOMPARE(got, expected);
        QVERIFY(!reader.failed());
        QCOMPARE(reader.consumed(), input.size());
        QCOMPARE(turns, (input.size() + chunk - 1) / chunk);
    }

    // A file with a UTF-16 or UTF-32 mark reads as the same text in UTF-8, in either byte order,
    // wherever its reads split a unit or a surrogate pair; no read takes more of the file than it was
    // asked for (or four bytes), and a seek to the start reads it again. FF FE 00 00 is UTF-32's mark,
    // not UTF-16's followed by a NUL character.
    void wideText_data()
    {
        QTest::addColumn<QByteArray>("mark");
        QTest::addColumn<int>("encoding");
        const QByteArray utf32le("\xFF\xFE\0\0", 4);
        const QByteArray utf32be("\0\0\xFE\xFF", 4);
        for (const qsizetype chunk : {1, 2, 3, 5, 64}) {
            QTest::addRow("UTF-16 little-endian/%d", int(chunk)) << QByteArray("\xFF\xFE") << int(QStringConverter::Utf16LE);
            QTest::addRow("UTF-16 big-endian/%d", int(chunk)) << QByteArray("\xFE\xFF") << int(QStringConverter::Utf16BE);
            QTest::addRow("UTF-32 little-endian/%d", int(chunk)) << utf32le << int(QStringConverter::Utf32LE);
            QTest::addRow("UTF-32 big-endian/%d", int(chunk)) << utf32be << int(QStringConverter::Utf32BE);
        }
        QTest::newRow("no mark") << QByteArray("\x00" "F") << -1;
        QTest::newRow("UTF-32's mark cut short") << QByteArray("\0\0\xFE", 3) << -1;
    }
    void wideText()
    {
        QFETCH(QByteArray, mark);
        QFETCH(int, encoding);
        const QString text = QStringLiteral("From: Ren\u00e9e <r@example.org>\r\nSubject: \U0001F600 back\r\n\r\nbody\n");
        QCOMPARE(WideTextDevice::encodingOf(mark + "F"), encoding < 0 ? std::nullopt
                                                                      : std::optional(QStringConverter::Encoding(encoding)));
        if (encoding < 0)
            return;
        const QByteArray tag = QTest::currentDataTag();
        const qsizetype chunk = tag.mid(tag.indexOf('/') + 1).toInt();
        QByteArray file = mark + QStringEncoder(QStringConverter::Encoding(encoding))(text);
        QBuffer source(&file);
        source.open(QIODevice::ReadOnly);
        WideTextDevice device(source, QStringConverter::Encoding(encoding));
        QVERIFY(device.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
        for (int pass = 0; pass < 2; ++pass) {
            QVERIFY(device.seek(0));
            QByteArray read;
            QByteArray piece(chunk, '\0');
            for (qint64 before = source.pos(), got; (got = device.read(piece.data(), chunk)) > 0; before = source.pos()) {
                QVERIFY(source.pos() - before <= qMax<qsizetype>(chunk, 4));
                read += piece.first(got);
            }
            QCOMPARE(read, text.toUtf8());
        }
    }

    void mailboxPieces_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QList<QByteArray>>("expected");
        // A separator is an envelope line with its date; one without is text, at the top too.
        QTest::newRow("begins with From: empty first piece")
            << QByteArray("From a@b Mon Mar 16 09:00:00 2026\nSubject: one\n\nbody one\n\nFrom c@d Tue Mar 17 09:00:00 2026\n"
                          "Subject: two\n\nbody two\n")
            << QList<QByteArray>{"a@b Mon Mar 16 09:00:00 2026\r\nSubject: one\r\n\r\nbody one",
                                 "c@d Tue Mar 17 09:00:00 2026\r\nSubject: two\r\n\r\nbody two\r\n"};
        QTest::newRow("text before the first separator")
            << QByteArray("preamble\n\nFrom x Mon Mar 16 09:00:00 2026\nS: 1\n")
            << QList<QByteArray>{"preamble", "x Mon Mar 16 09:00:00 2026\r\nS: 1\r\n"};
        QTest::newRow("an envelope line under a line, over no fields, is text")
            << QByteArray("From x Mon Mar 16 09:00:00 2026\nbody\nFrom y Mon Mar 16 09:00:00 2026\n")
            << QList<QByteArray>{"x Mon Mar 16 09:00:00 2026\r\nbody\r\nFrom y Mon Mar 16 09:00:00 2026\r\n"};
        QTest::newRow("an envelope line under a line, over fields, begins a message")
            << QByteArray("From x Mon Mar 16 09:00:00 2026\nSubject: s\n\nbody\nFrom y Mon Mar 16 09:00:00 2026\nFrom: a@b\nTo: c\n\nhi\n")
            << QList<QByteArray>{"x Mon Mar 16 09:00:00 2026\r\nSubject: s\r\n\r\nbody\r\n",
                                 "From y Mon Mar 16 09:00:00 2026\r\nFrom: a@b\r\nTo: c\r\n\r\nhi\r\n"};
        QTest::newRow("lower-case from starts no message")
            << QByteArray("From x Mon Mar 16 09:00:00 2026\nbody\n\nfrom the desk of\n\nFrom y Mon Mar 16 09:00:00 2026\nb\n")
            << QList<QByteArray>{"x Mon Mar 16 09:00:00 2026\r\nbody\r\n\r\nfrom the desk of",
                                 "y Mon Mar 16 09:00:00 2026\r\nb\r\n"};
        QTest::newRow("From without blank is no separator")
            << QByteArray("From x Mon Mar 16 09:00:00 2026\n\nFromage\n")
            << QList<QByteArray>{"x Mon Mar 16 09:00:00 2026\r\n\r\nFromage\r\n"};
        QTest::newRow("From without a date is no separator")
            << QByteArray("From x Mon Mar 16 09:00:00 2026\nA\n\nFrom what I can see, these bounced:\n\nFrom Ann\n")
            << QList<QByteArray>{"x Mon Mar 16 09:00:00 2026\r\nA\r\n\r\nFrom what I can see, these bounced:\r\n\r\nFrom Ann\r\n"};
        QTest::newRow("cr-only and extra blank lines")
            << QByteArray("From x Mon Mar 16 09:00:00 2026\rA\r\r\r\rFrom y Mon Mar 16 09:00:00 2026\rB")
            << QList<QByteArray>{"x Mon Mar 16 09:00:00 2026\r\nA\r\n\r\n", "y Mon Mar 16 09:00:00 2026\r\nB"};
        QTest::newRow("bare From line at the end is text")
            << QByteArray("From x Mon Mar 16 09:00:00 2026\n\nFrom ")
            << QList<QByteArray>{"x Mon Mar 16 09:00:00 2026\r\n\r\nFrom "};
    }
    void mailboxPieces()
    {
        QFETCH(QByteArray, input);
        QFETCH(QList<QByteArray>, expected);
        for (qsizetype chunk : {1, 5, 4096})
            QCOMPARE(allRuns(input, chunk), expected);
    }

    // Without a separator, a message ends only where a header block that heads a message (a From:
    // field, whatever it names, and another field) follows a break (empty lines or a line that joins
    // messages) after the message's own envelope lines, whatever the message before left open, or
    // follows a multipart message's close at once or after a break; never at a "from:" inside a line
    // or inside a message, nor at a joining line inside one.
    void messageRuns_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QList<QByteArray>>("expected");
        const QByteArray one = multipart("desk@example.com", "one\n");
        const QByteArray two = multipart("desk@example.org", "two\n");
        QTest::newRow("two multipart messages, an empty line between")
            << one + "\n" + two << QList<QByteArray>{crlf(one + "\n"), crlf(two)};
        QTest::newRow("right after the close, after leading empty lines")
            << "\n\n" + one + two << QList<QByteArray>{crlf(one), crlf(two)};
        QTest::newRow("from: inside lines and returned headers inside the message")
            << multipart("desk@example.com", "sent from: home, re-from:x\n\nFrom: news@example.com\nTo: a@example.org\n\n")
            << QList<QByteArray>{crlf(multipart("desk@example.com",
                                                "sent from: home, re-from:x\n\nFrom: news@example.com\nTo: a@example.org\n\n"))};
        QTest::newRow("a message of another kind ends only with the text")
            << QByteArray("From: a@example.com\nTo: b\n\nbody\n\nFrom: c@example.com\nTo: d\n\nbody\n")
            << QList<QByteArray>{"From: a@example.com\r\nTo: b\r\n\r\nbody\r\n\r\nFrom: c@example.com\r\nTo: d\r\n\r\nbody\r\n"};
        QTest::newRow("after the close, a block that heads no message joins it")
            << one + "\nX-Note: kept\nSubject: the desk\n\nepilogue\nFrom: c@example.com\nTo: d\n"
            << QList<QByteArray>{crlf(one + "\nX-Note: kept\nSubject: the desk\n\nepilogue\nFrom: c@example.com\nTo: d\n")};
        // After the close, a block that heads no message (a note, a report whose server wrote no From:)
        // is text of the closed message, which stays closed: the next block that heads one begins one.
        const QByteArray fromless = "\nReturn-Path: <>\nTo: news@example.com\n\nreport\n\n";
        QTest::newRow("after the close, a block without From: leaves the message closed")
            << one + fromless + "From: c@example.com\nTo: d\n\n"
            << QList<QByteArray>{crlf(one + fromless), crlf("From: c@example.com\nTo: d\n\n")};
        QTest::newRow("after the close, a note, then a message")
            << one + "\nNote: the next one bounced too\n\n" + two
            << QList<QByteArray>{crlf(one + "\nNote: the next one bounced too\n\n"), crlf(two)};
        const QByteArray local = multipart("Mail Delivery Subsystem <MAILER-DAEMON>", "three\n");
        QTest::newRow("a From: without an address heads a message too")
            << one + "\n" + local + "\n" + multipart("<>", "four\n")
            << QList<QByteArray>{crlf(one + "\n"), crlf(local + "\n"), crlf(multipart("<>", "four\n"))};
        for (const QByteArray &join : {QByteArray("-----Original Message-----"), QByteArray("  ----- original message -----"),
                                       QByteArray(40, '-'), QByteArray(32, '_'), QByteArray("---"),
                                       QByteArray("-----Urspr\xC3\xBCngliche Nachricht-----"),
                                       QByteArray("-------- Message transf\xC3\xA9r\xC3\xA9 --------"),
                                       QByteArray("-----Mensaje original-----")}) {
            QTest::newRow("right after a join line: " + join.trimmed())
                << one + join + "\n" + two << QList<QByteArray>{crlf(one + join + "\n"), crlf(two)};
        }
        const QByteArray envelope = "From MAILER-DAEMON  Fri Mar 13 10:15:31 2026\n>>From x\n";
        const QByteArray undated = "From the desk\n>>From x\n";
        QTest::newRow("its envelope lines after a join line")
            << one + "-----Original Message-----\n" + envelope + two
            << QList<QByteArray>{crlf(one + "-----Original Message-----\n"), crlf(envelope + two)};
        QTest::newRow("its envelope lines right after the close") << one + envelope + two
                                                                   << QList<QByteArray>{crlf(one), crlf(envelope + two)};
        QTest::newRow("envelope lines over no header block join the message")
            << one + "---\n" + envelope + "body\n" << QList<QByteArray>{crlf(one + "---\n" + envelope + "body\n")};
        // A message left open: a free-text bounce, a multipart one cut before its close, one cut in its
        // header.
        const QByteArray plain = "From: a@example.com\nTo: b\n\nbody\n";
        const QByteArray cut = multipart("desk@example.com", "one\n").chopped(6);
        const QByteArray header = "From: a@example.com\nTo: b\n";
        for (const QByteArray &open : {plain, cut, header}) {
            const QByteArray kind = open == plain ? "free text" : open == cut ? "cut short" : "cut in its header";
            for (const QByteArray &join : {QByteArray("-----Original Message-----\n"), QByteArray(32, '_') + "\n",
                                           QByteArray("\n")}) {
                const QByteArray quoted = ">" + envelope;
                QTest::newRow(kind + ", then envelope lines after " + (join == "\n" ? "an empty line" : join.trimmed()))
                    << open + join + quoted + two << QList<QByteArray>{crlf(open + join), crlf(quoted + two)};
            }
            // A dated envelope line begins a message under any line.
            QTest::newRow(kind + ", then envelope lines without a break before them")
                << open + envelope + two << QList<QByteArray>{crlf(open), crlf(envelope + two)};
            // Only a mailbox writer's envelope line, with its time, vouches for a block without From:.
            QTest::newRow(kind + ", then envelope lines without a time over a block that heads no message")
                << open + "---\n" + undated + "Subject: x\nTo: d\n\n"
                << QList<QByteArray>{crlf(open + "---\n" + undated + "Subject: x\nTo: d\n\n")};
            QTest::newRow(kind + ", then envelope lines over a block without From:")
                << open + "---\n" + envelope + "Subject: x\nTo: d\n\n"
                << QList<QByteArray>{crlf(open + "---\n"), crlf(envelope + "Subject: x\nTo: d\n\n")};
            // A line of blanks is a field's fold only where the header goes on after it: before envelope
            // lines it ends a header as an empty line does.
            QTest::newRow(kind + ", then a line of blanks and envelope lines")
                << open + " \t\n>" + envelope + two << QList<QByteArray>{crlf(open + " \t\n"), crlf(">" + envelope + two)};
        }
        // Before a field, a line of blanks in a header is a fold: the Content-Type after it is the
        // header's, and the message ends at its close.
        const QByteArray foldedType = "From: desk@example.com\nTo: news@example.com\n \t\n"
                                      "Content-Type: multipart/mixed; boundary=Q\n\n--Q\n\none\n--Q--\n";
        QTest::newRow("a line of blanks in a header, then a field")
            << foldedType + two << QList<QByteArray>{crlf(foldedType), crlf(two)};
        // So too at the top, under fields only a mail system writes, before the From: that heads it.
        const QByteArray trace = "Return-Path: <>\nReceived: from mx.example.com\n \t\nFrom: MAILER-DAEMON <>\n"
                                 "To: news@example.com\n\nreport\n";
        QTest::newRow("a line of blanks in a header before its From:, at the top")
            << trace + two << QList<QByteArray>{crlf(trace + two)};
        // Under a note at the top (a block that heads no message), whatever the line of blanks or empty
        // line under it, a header block begins a message as at the top, whatever its sender.
        const QByteArray daemon = "From: MAILER-DAEMON <>\nTo: news@example.com\n\nreport\n";
        const QByteArray noFrom = "Return-Path: <>\nTo: news@example.com\n\nreport\n";
        // Under fields that head no message, a line of blanks folds where no field a header holds once
        // stands on both sides of it, and is a break where one does (a forward's Subject: over a message's).
        const QByteArray forward = "Sent: Monday, 14 December 2026 10:12\nSubject: FW: Undeliverable\n";
        const QByteArray subjected = "From: MAILER-DAEMON <>\nTo: news@example.com\nSubject: failed\n\nreport\n";
        QTest::newRow("a note at the top, then an empty line and a block from MAILER-DAEMON <>")
            << "Note: the next one bounced too\n\n" + daemon
            << QList<QByteArray>{crlf("Note: the next one bounced too\n\n"), crlf(daemon)};
        QTest::newRow("a header's first field, then a line of blanks and the rest of it")
            << "Date: Fri, 13 Mar 2026 10:15:31 +0000\n \t\n" + subjected
            << QList<QByteArray>{crlf("Date: Fri, 13 Mar 2026 10:15:31 +0000\n \t\n" + subjected)};
        for (const QByteArray &under : {QByteArray("\n"), QByteArray(" \t\n"), QByteArray("\xE3\x80\x80\n")}) {
            QTest::newRow("a forward's fields at the top, then " + under.toPercentEncoding()
                          + " and a block from MAILER-DAEMON <> with its own Subject:")
                << forward + under + subjected << QList<QByteArray>{crlf(forward + under), crlf(subjected)};
            QTest::newRow("prose at the top, then " + under.toPercentEncoding() + " and a block without From:")
                << "These came back.\n" + under + noFrom
                << QList<QByteArray>{crlf("These came back.\n" + under), crlf(noFrom)};
        }
        // The user's text goes on until a message begins, however many paragraphs and marker lines it
        // holds; a forward's marker is a break, the fields under it head the forwarded message; a dated
        // envelope line begins a message under a line of the user's.
        const QByteArray users = "Hi,\n\nthese bounced:\n---------- Forwarded message ---------\n";
        QTest::newRow("paragraphs and a forward's marker at the top, then a block from MAILER-DAEMON <>")
            << users + daemon << QList<QByteArray>{crlf(users), crlf(daemon)};
        const QByteArray users2 = "Subject: bounces\n\nHi, these bounced.\nBegin forwarded message:\n\n";
        QTest::newRow("a block, a paragraph and a marker at the top, then a block without From:")
            << users2 + noFrom << QList<QByteArray>{crlf(users2), crlf(noFrom)};
        const QByteArray dated = "From MAILER-DAEMON Tue Dec 15 09:00:00 2026\n";
        QTest::newRow("a paragraph at the top, then a dated envelope line right under it")
            << "Hi,\nthese bounced\n" + dated + noFrom
            << QList<QByteArray>{"Hi,\r\nthese bounced\r\n", crlf(dated + noFrom)};
        // So too under fields of the user's at the top (a note's, a forward's without From:); under fields
        // only a mail system writes, a header cut short, it stays the header's line.
        QTest::newRow("a note's field at the top, then a dated envelope line right under it")
            << "PS: also this one\n" + dated + noFrom
            << QList<QByteArray>{"PS: also this one\r\n", crlf(dated + noFrom)};
        QTest::newRow("a forward's fields at the top, then an escaped dated envelope line right under them")
            << forward + ">" + dated + daemon << QList<QByteArray>{crlf(forward), crlf(">" + dated + daemon)};
        QTest::newRow("trace fields at the top, then a dated envelope line right under them")
            << "Received: from mx.example.com\nTo: b\n" + dated + noFrom
            << QList<QByteArray>{crlf("Received: from mx.example.com\nTo: b\n"), crlf(dated + noFrom)};
        QTest::newRow("after the close, a note, then a dated envelope line right under it")
            << one + "\nNote: the next one\n" + dated + noFrom
            << QList<QByteArray>{crlf(one + "\nNote: the next one\n"), crlf(dated + noFrom)};
        // Envelope lines in a message's header over fields that head no message: those fields stay the
        // header's.
        const QByteArray heldHeader = "From: a@example.com\nTo: b\n---\n>From x\nContent-Type: multipart/mixed; boundary=Q\n\n"
                                      "--Q\n\none\n--Q--\n";
        QTest::newRow("a header's envelope lines over its own fields")
            << heldHeader + two << QList<QByteArray>{crlf(heldHeader), crlf(two)};
        // The close ends envelope lines before it, though a boundary with a colon reads as a field.
        const QByteArray colon = multipart("desk@example.com", "one\n\n>From x\n", "q:r");
        QTest::newRow("the close after envelope lines")
            << colon + "From: c@example.com\nTo: d\n"
            << QList<QByteArray>{crlf(colon), "From: c@example.com\r\nTo: d\r\n"};
        QTest::newRow("a byte-order mark where the next begins")
            << one + "\xEF\xBB\xBF" + two << QList<QByteArray>{crlf(one), crlf(two)};
        QTest::newRow("dashes in a line of text, or two alone, join nothing")
            << one + "-- \nsee below ------\n" + two << QList<QByteArray>{crlf(one + "-- \nsee below ------\n" + two)};
        const QByteArray returned = "-----Original Message-----\nFrom: c@example.com\nTo: d\n\n"
                                    "--------------------\nFrom: e@example.com\nTo: f\n\n";
        QTest::newRow("join lines inside a multipart message")
            << multipart("desk@example.com", returned) << QList<QByteArray>{crlf(multipart("desk@example.com", returned))};
        QTest::newRow("join lines inside a message of another kind")
            << "From: a@example.com\nTo: b\n\nbody\n" + returned + two
            << QList<QByteArray>{crlf("From: a@example.com\nTo: b\n\nbody\n" + returned + two)};
        QTest::newRow("a nested part's close is not the message's")
            << multipart("desk@example.com", "--R--\nFrom: c@example.com\nTo: d\n\n")
            << QList<QByteArray>{crlf(multipart("desk@example.com", "--R--\nFrom: c@example.com\nTo: d\n\n"))};
        const QByteArray folded = "From: desk@example.com\nContent-Type: multipart/report;\n\treport-type=delivery-status;\n"
                                  "\tBoundary=\"Zz\"\n\n--Zz\n\n--Zz--  \n";
        QTest::newRow("a folded Content-Type, a padded close") << folded + two << QList<QByteArray>{crlf(folded), crlf(two)};
        const QByteArray longOne = multipart("desk@example.com", "x\n", QByteArray(71, 'b'));
        QTest::newRow("a boundary over 70 characters is none") << longOne + two << QList<QByteArray>{crlf(longOne + two)};
        QTest::newRow("a header block that runs into its body")
            << one + "From: c@example.com\nTo: d\nbody\n" << QList<QByteArray>{crlf(one), "From: c@example.com\r\nTo: d\r\nbody\r\n"};
        QTest::newRow("a separator after the text's messages")
            << one + two + "\nFrom x Mon Mar 16 09:00:00 2026\n" << QList<QByteArray>{crlf(one), crlf(two).chopped(2), "x Mon Mar 16 09:00:00 2026\r\n"};
        QTest::newRow("none") << QByteArray("\n\n") << QList<QByteArray>{};
    }
    void messageRuns()
    {
        QFETCH(QByteArray, input);
        QFETCH(QList<QByteArray>, expected);
        for (qsizetype chunk : {1, 3, 4096})
            QCOMPARE(allRuns(input, chunk), expected);
    }

    // A message over the limit is dropped as it is read and stands as TooLong in the stream; the
    // messages around it come out whole, whatever the chunks.
    void messagesOverTheLimit_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<QList<QByteArray>>("expected"); // "<too long>" for TooLong
        QByteArray longBody;
        for (int i = 0; i < 50; ++i)
            longBody += "a line of a long message\n";
        const QByteArray tooLong("<too long>");
        // A separator's date is 25 bytes of the message.
        const QByteArray date(" Mon Mar 16 09:00:00 2026");
        QTest::newRow("mbox, in the middle") << "From a" + date + "\nshort\n\nFrom b" + date + "\n" + longBody + "\nFrom c" + date + "\nok\n" << qint64(100)
                                             << QList<QByteArray>{"a" + date + "\r\nshort", tooLong, "c" + date + "\r\nok\r\n"};
        QTest::newRow("mbox, the last") << "From a" + date + "\n" + longBody << qint64(100) << QList<QByteArray>{tooLong};
        QTest::newRow("mbox, at the limit") << "From x" + date + "\nabc\n" << qint64(8 + 25) << QList<QByteArray>{"x" + date + "\r\nabc\r\n"};
        QTest::newRow("mbox, one over") << "From x" + date + "\nabc\n" << qint64(7 + 25) << QList<QByteArray>{tooLong};
        const QByteArray a = multipart("a@example.com", "a\n");
        const QByteArray c = multipart("c@example.com", "c\n");
        QTest::newRow("multipart, in the middle") << a + multipart("b@example.com", longBody) + c << qint64(200)
                                                  << QList<QByteArray>{crlf(a), tooLong, crlf(c)};
        QByteArray longHeader = "From: b@example.com\n";
        for (int i = 0; i < 50; ++i)
            longHeader += "X-Filler: a field of a long header\n";
        QTest::newRow("multipart, then a header block over the limit") << a + longHeader + "\nbody\n" << qint64(200)
                                                                        << QList<QByteArray>{crlf(a), tooLong};
    }
    void messagesOverTheLimit()
    {
        QFETCH(QByteArray, input);
        QFETCH(qint64, limit);
        QFETCH(QList<QByteArray>, expected);
        for (qsizetype chunk : {1, 7, 4096}) {
            QBuffer buffer(&input);
            buffer.open(QIODevice::ReadOnly);
            MessageRunReader reader(&buffer, chunk, limit);
            QList<QByteArray> got;
            QByteArray message;
            for (DredgeRead r; (r = reader.next(message)) != DredgeRead::End;) {
                if (r == DredgeRead::TooLong)
                    QVERIFY(message.isEmpty());
                if (r != DredgeRead::Pending)
                    got << (r == DredgeRead::TooLong ? QByteArray("<too long>") : message);
            }
            QCOMPARE(got, expected);
        }
    }

    // A message longer than the engine reads is handed out as its first kKept bytes, with its whole
    // size: also where a separator takes its last line end back below that many bytes, and where a
    // header block held after a closed message turns out to begin the next or to join it. One over the
    // limit is TooLong still.
    void messagesPastWhatIsKept_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<QList<QByteArray>>("expected"); // each whole; "<too long>" for TooLong
        constexpr qsizetype kept = MessageRunReader::kKept;
        const qint64 ceiling = 256LL * 1024 * 1024;
        const QByteArray body = linesOfSize(kept + 1024 * 1024);
        const QByteArray date(" Mon Mar 16 09:00:00 2026");
        QTest::newRow("mbox, in the middle")
            << "From a" + date + "\nshort\n\nFrom b" + date + "\n" + body + "\nFrom c" + date + "\nok\n" << ceiling
            << QList<QByteArray>{"a" + date + "\r\nshort", crlf("b" + date + "\n" + body).chopped(2), "c" + date + "\r\nok\r\n"};
        const QByteArray oneOver = linesOfSize(kept + 1 - 3 - date.size());
        QTest::newRow("mbox, its last line end given back below the kept bytes")
            << "From b" + date + "\n" + oneOver + "\nFrom c" + date + "\nok\n" << ceiling
            << QList<QByteArray>{crlf("b" + date + "\n" + oneOver).chopped(2), "c" + date + "\r\nok\r\n"};
        const QByteArray a = multipart("a@example.com", "a\n");
        const QByteArray block = "X-Filler: " + QByteArray(60, 'f') + "\n";
        QByteArray fields;
        while (fields.size() < kept + 1024 * 1024)
            fields += block;
        QTest::newRow("a held header block that begins a message")
            << a + "From: b@example.com\n" + fields + "\nbody\n" << ceiling
            << QList<QByteArray>{crlf(a), crlf("From: b@example.com\n" + fields + "\nbody\n")};
        QTest::newRow("a held header block that joins the message")
            << a + fields + "\nbody\n" << ceiling << QList<QByteArray>{crlf(a + fields + "\nbody\n")};
        QTest::newRow("over the limit, past the kept bytes")
            << "From b" + date + "\n" + body + "\nFrom c" + date + "\nok\n" << qint64(kept + 512 * 1024)
            << QList<QByteArray>{"<too long>", "c" + date + "\r\nok\r\n"};
    }
    void messagesPastWhatIsKept()
    {
        QFETCH(QByteArray, input);
        QFETCH(qint64, limit);
        QFETCH(QList<QByteArray>, expected);
        QList<QPair<qint64, QByteArray>> wanted; // each message's size and what is kept of it
        for (const QByteArray &message : expected)
            wanted << (message == "<too long>" ? qMakePair(qint64(-1), message)
                                               : qMakePair(qint64(message.size()), message.first(qMin(message.size(), MessageRunReader::kKept))));
        for (qsizetype chunk : {4096, 64 * 1024}) {
            QBuffer buffer(&input);
            buffer.open(QIODevice::ReadOnly);
            MessageRunReader reader(&buffer, chunk, limit);
            QList<QPair<qint64, QByteArray>> got;
            QByteArray message;
            qint64 size = 0;
            for (DredgeRead r; (r = reader.next(message, &size)) != DredgeRead::End;) {
                if (r == DredgeRead::TooLong)
                    got << qMakePair(qint64(-1), QByteArray("<too long>"));
                else if (r == DredgeRead::Ready)
                    got << qMakePair(size, message);
            }
            QCOMPARE(got, wanted);
        }
    }

    // The reader holds one message, not the file: after the first message only a little more than it
    // has been taken from the device.
    void readerStreams()
    {
        QByteArray data = mailbox(2000, 20);
        const qsizetype oneMessage = data.indexOf("\nFrom ", 1) + 1;
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        MessageRunReader reader(&buffer, 4096);
        QByteArray message;
        QVERIFY(nextMessage(reader, message));
        QVERIFY(message.startsWith("MAILER-DAEMON Mon Dec 14"));
        QVERIFY(buffer.pos() < 2 * oneMessage + 4096);
        QCOMPARE(allRuns(data, 4096).size(), 2000);
    }

    // Every block that may begin a message is judged, however many came before and however long the
    // text: each on what it heads up to the next such block, and on through at most kCopiesTaken of them
    // that are no bounce alone, so that the verdicts read a bounded multiple of the text.
    void everyBlockJudgedOnWhatItHeads_data()
    {
        QTest::addColumn<int>("blocks");
        QTest::addColumn<int>("every");   // every how many a bounce (the judge's word), the rest no bounce
        QTest::addColumn<int>("copyKb");  // each block's body
        QTest::newRow("200 bounces") << 200 << 1 << 1;
        QTest::newRow("200 blocks, one in 5 a bounce") << 200 << 5 << 1;
        QTest::newRow("60 bounces each heading 200 KB") << 60 << 1 << 200;
        QTest::newRow("60 blocks none a bounce, 50 KB each") << 60 << 1000 << 50;
    }
    void everyBlockJudgedOnWhatItHeads()
    {
        QFETCH(int, blocks);
        QFETCH(int, every);
        QFETCH(int, copyKb);
        QByteArray text = "From: a@x.example\nTo: b\n\nfree text, left open\n";
        const QByteArray body = (QByteArray(copyKb * 16 - 1, 'x') + '\n').repeated(64);
        for (int i = 0; i < blocks; ++i) {
            text += "\nFrom: " + QByteArray(i % every == 0 ? "MAILER-DAEMON" : "jo") + "@x.example\nTo: n@x.example\n\nblock "
                + QByteArray::number(i) + " ends\n" + body;
        }
        QBuffer buffer(&text);
        buffer.open(QIODevice::ReadOnly);
        MessageRunReader reader(&buffer, 4096);
        qint64 read = 0;
        reader.setJudge([&](QByteArrayView start, qint64) {
            read += start.size();
            return start.startsWith("From: MAILER-DAEMON");
        });
        QList<QByteArray> messages;
        QByteArray message;
        for (DredgeRead got; (got = reader.next(message)) != DredgeRead::End;)
            if (got == DredgeRead::Ready)
                messages << message;
        // Each bounce begins a message of its own, and takes in no other block that begins one; each block
        // is read once, in order.
        const int bounces = (blocks + every - 1) / every;
        QCOMPARE(std::count_if(messages.cbegin(), messages.cend(), [](const QByteArray &m) { return m.startsWith("From: MAILER-DAEMON"); }),
                 bounces);
        int at = 0;
        for (int i = 0; i < blocks; ++i) {
            const QByteArray ends = "block " + QByteArray::number(i) + " ends";
            while (at < messages.size() && !messages[at].contains(ends))
                ++at;
            QVERIFY2(at < messages.size(), qPrintable(QString::number(i)));
            QCOMPARE(messages[at].count("MAILER-DAEMON"), i % every == 0 ? 1 : int(messages[at].startsWith("From: MAILER")));
        }
        QVERIFY2(read <= 10 * text.size(), qPrintable(QStringLiteral("%1 read for %2").arg(read).arg(text.size())));
    }

    // A bounce whose recipient only its copy of the message names, its copy's header read as a block of its
    // own: the copy is taken into the bounce where the two together are a bounce and neither alone is,
    // and only as far as the next start that is a bounce alone.
    void copyTakenIntoTheBounce()
    {
        const QByteArray bounce = "From: MAILER-DAEMON@x.example\nTo: j@x.example\n\nnot delivered\n\n";
        const QByteArray copy = "From: j@x.example\nTo: r@y.example\n\nnews\n\n";
        QByteArray text = "From: a@x.example\nTo: b\n\nleft open\n\n" + bounce + copy + bounce + copy;
        QBuffer buffer(&text);
        buffer.open(QIODevice::ReadOnly);
        MessageRunReader reader(&buffer, 4096);
        // A bounce only with its copy: the daemon's lines and the recipient together.
        reader.setJudge([](QByteArrayView start, qint64) {
            return start.startsWith("From: MAILER-DAEMON") && start.contains("r@y.example") && start.count("MAILER") == 1;
        });
        QList<QByteArray> messages;
        QByteArray message;
        for (DredgeRead got; (got = reader.next(message)) != DredgeRead::End;)
            if (got == DredgeRead::Ready)
                messages << message;
        QCOMPARE(messages.size(), 3);
        for (int i = 1; i < 3; ++i) {
            QVERIFY(messages[i].startsWith("From: MAILER-DAEMON"));
            QVERIFY(messages[i].contains("r@y.example"));
        }
    }

    // A device that fails midway ends the reading without handing on a cut message.
    void readError()
    {
        class Failing : public QIODevice {
        public:
            qint64 readData(char *data, qint64 max) override
            {
                if (m_sent)
                    return -1;
                m_sent = true;
                const QByteArray head("From x Mon Mar 16 09:00:00 2026\nSubject: a\n\nFrom y Mon Mar 16 09:00:00 2026\n");
                const qint64 n = qMin<qint64>(max, head.size());
                memcpy(data, head.constData(), size_t(n));
                return n;
            }
            qint64 writeData(const char *, qint64) override { return -1; }
            bool m_sent = false;
        } device;
        device.open(QIODevice::ReadOnly);
        MessageRunReader reader(&device, 4096);
        QByteArray message;
        QVERIFY(nextMessage(reader, message));
        QCOMPARE(message, QByteArray("x Mon Mar 16 09:00:00 2026\r\nSubject: a"));
        QVERIFY(!nextMessage(reader, message));
        QVERIFY(reader.failed());
    }
};

QTEST_GUILESS_MAIN(TstDredgeReaders)
#include "tst_dredgereaders.moc"
