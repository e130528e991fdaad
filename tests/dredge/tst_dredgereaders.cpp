#include "dredge/DredgeLineReader.h"
#include "dredge/MboxReader.h"
#include "dredge/MessageRunReader.h"

#include <QBuffer>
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

QList<QByteArray> allMbox(const QByteArray &data, qsizetype chunk = 7)
{
    return allPieces<MboxReader>(data, chunk);
}

QList<QByteArray> allRuns(const QByteArray &data, qsizetype chunk = 7)
{
    return allPieces<MessageRunReader>(data, chunk);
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
            QTest::newRow("cut/" + c) << QByteArray("abcdefgh\r\nxyz\r\n12345") << qsizetype(4)
                                      << QStringList{"abcd+", "xyz+", "1234"};
        }
        QTest::newRow("empty input") << QByteArray() << none << QStringList();
        QTest::newRow("final line end") << QByteArray("a\n") << none << QStringList{"a+"};
        QTest::newRow("cr cr lf is two ends") << QByteArray("a\r\r\nb") << none << QStringList{"a+", "+", "b"};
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

    void mailboxPieces_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QList<QByteArray>>("expected");
        QTest::newRow("begins with From: empty first piece")
            << QByteArray("From a@b Mon\nSubject: one\n\nbody one\n\nFrom c@d Tue\nSubject: two\n\nbody two\n")
            << QList<QByteArray>{"", "a@b Mon\r\nSubject: one\r\n\r\nbody one",
                                 "c@d Tue\r\nSubject: two\r\n\r\nbody two\r\n"};
        QTest::newRow("text before the first separator")
            << QByteArray("preamble\n\nFrom x\nS: 1\n")
            << QList<QByteArray>{"\r\n\r\npreamble", "x\r\nS: 1\r\n"};
        QTest::newRow("separator needs an empty line before it")
            << QByteArray("From x\nbody\nFrom y\n")
            << QList<QByteArray>{"", "x\r\nbody\r\nFrom y\r\n"};
        QTest::newRow("lower-case from starts no message")
            << QByteArray("From x\nbody\n\nfrom the desk of\n\nFrom y\nb\n")
            << QList<QByteArray>{"", "x\r\nbody\r\n\r\nfrom the desk of", "y\r\nb\r\n"};
        QTest::newRow("From without blank is no separator")
            << QByteArray("From x\n\nFromage\n") << QList<QByteArray>{"", "x\r\n\r\nFromage\r\n"};
        QTest::newRow("cr-only and extra blank lines")
            << QByteArray("From x\rA\r\r\r\rFrom y\rB") << QList<QByteArray>{"", "x\r\nA\r\n\r\n", "y\r\nB"};
        QTest::newRow("bare From line at the end") << QByteArray("From x\n\nFrom ")
                                                   << QList<QByteArray>{"", "x", ""};
    }
    void mailboxPieces()
    {
        QFETCH(QByteArray, input);
        QFETCH(QList<QByteArray>, expected);
        for (qsizetype chunk : {1, 5, 4096})
            QCOMPARE(allMbox(input, chunk), expected);
    }

    void messageRuns_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QList<QByteArray>>("expected");
        QTest::newRow("text before the first is dropped")
            << QByteArray("junk\nFrom: a\nx\nFROM: b\ny")
            << QList<QByteArray>{"From: a\r\nx\r\n", "From: b\r\ny"};
        QTest::newRow("anywhere in a line, any case")
            << QByteArray("x from: a; re-from:b\n")
            << QList<QByteArray>{"From: a; re-", "From:b\r\n"};
        QTest::newRow("none") << QByteArray("no sender here\n") << QList<QByteArray>{};
        QTest::newRow("fro-m split by a line end is none") << QByteArray("fro\nm: x") << QList<QByteArray>{};
        QTest::newRow("back to back") << QByteArray("From:From:") << QList<QByteArray>{"From:", "From:"};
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
        QTest::addColumn<bool>("mbox");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<QList<QByteArray>>("expected"); // "<too long>" for TooLong
        QByteArray longBody;
        for (int i = 0; i < 50; ++i)
            longBody += "a line of a long message\n";
        const QByteArray tooLong("<too long>");
        QTest::newRow("mbox, in the middle")
            << true << "From a\nshort\n\nFrom b\n" + longBody + "\nFrom c\nok\n" << qint64(100)
            << QList<QByteArray>{"", "a\r\nshort", tooLong, "c\r\nok\r\n"};
        QTest::newRow("mbox, the last") << true << "From a\n" + longBody << qint64(100) << QList<QByteArray>{"", tooLong};
        QTest::newRow("mbox, at the limit") << true << QByteArray("From x\nabc\n") << qint64(8)
                                            << QList<QByteArray>{"", "x\r\nabc\r\n"};
        QTest::newRow("mbox, one over") << true << QByteArray("From x\nabc\n") << qint64(7)
                                        << QList<QByteArray>{"", tooLong};
        QTest::newRow("runs, in the middle")
            << false << "From: a\nshort\nFrom: b\n" + longBody + "From: c\nok\n" << qint64(100)
            << QList<QByteArray>{"From: a\r\nshort\r\n", tooLong, "From: c\r\nok\r\n"};
        QTest::newRow("runs, the last") << false << "From: a\n" + longBody << qint64(100) << QList<QByteArray>{tooLong};
        QTest::newRow("runs, at the limit") << false << QByteArray("From: x\n") << qint64(9)
                                            << QList<QByteArray>{"From: x\r\n"};
    }
    void messagesOverTheLimit()
    {
        QFETCH(bool, mbox);
        QFETCH(QByteArray, input);
        QFETCH(qint64, limit);
        QFETCH(QList<QByteArray>, expected);
        for (qsizetype chunk : {1, 7, 4096}) {
            QBuffer buffer(&input);
            buffer.open(QIODevice::ReadOnly);
            MboxReader mboxReader(&buffer, chunk, limit);
            MessageRunReader runReader(&buffer, chunk, limit);
            QList<QByteArray> got;
            QByteArray message;
            for (DredgeRead r; (r = mbox ? mboxReader.next(message) : runReader.next(message)) != DredgeRead::End;) {
                if (r == DredgeRead::TooLong)
                    QVERIFY(message.isEmpty());
                if (r != DredgeRead::Pending)
                    got << (r == DredgeRead::TooLong ? QByteArray("<too long>") : message);
            }
            QCOMPARE(got, expected);
        }
    }

    // The readers hold one message, not the file: after the first message only a little more than it
    // has been taken from the device.
    void readersStream()
    {
        QByteArray data = mailbox(2000, 20);
        const qsizetype oneMessage = data.indexOf("\nFrom ", 1) + 1;
        {
            QBuffer buffer(&data);
            buffer.open(QIODevice::ReadOnly);
            MboxReader reader(&buffer, 4096);
            QByteArray message;
            QVERIFY(nextMessage(reader, message)); // the empty piece before the first message
            QVERIFY(nextMessage(reader, message));
            QVERIFY(message.startsWith("MAILER-DAEMON Mon Dec 14"));
            QVERIFY(buffer.pos() < 2 * oneMessage + 4096);
        }
        {
            QBuffer buffer(&data);
            buffer.open(QIODevice::ReadOnly);
            MessageRunReader reader(&buffer, 4096);
            QByteArray message;
            QVERIFY(nextMessage(reader, message));
            QVERIFY(message.startsWith("From: Mail Delivery System"));
            QVERIFY(buffer.pos() < 2 * oneMessage + 4096);
        }
        QCOMPARE(allMbox(data, 4096).size(), 2001);
        QCOMPARE(allRuns(data, 4096).size(), 2000);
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
                const QByteArray head("From x\nSubject: a\n\nFrom y\n");
                const qint64 n = qMin<qint64>(max, head.size());
                memcpy(data, head.constData(), size_t(n));
                return n;
            }
            qint64 writeData(const char *, qint64) override { return -1; }
            bool m_sent = false;
        } device;
        device.open(QIODevice::ReadOnly);
        MboxReader reader(&device, 4096);
        QByteArray message;
        QVERIFY(nextMessage(reader, message));
        QCOMPARE(message, QByteArray());
        QVERIFY(nextMessage(reader, message));
        QCOMPARE(message, QByteArray("x\r\nSubject: a"));
        QVERIFY(!nextMessage(reader, message));
        QVERIFY(reader.failed());
    }
};

QTEST_GUILESS_MAIN(TstDredgeReaders)
#include "tst_dredgereaders.moc"
