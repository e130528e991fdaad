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
    while (reader.next(message))
        out << message;
    return out;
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
    // Lines come out the same whatever the line ends and wherever the chunks are cut.
    void lines_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QStringList>("expected"); // each line, "+" when a line end followed
        const QStringList three{"a+", "bc+", "d"};
        for (int chunk : {1, 2, 3, 64}) {
            const QByteArray c = QByteArray::number(chunk);
            QTest::newRow("crlf/" + c) << QByteArray("a\r\nbc\r\nd") << three;
            QTest::newRow("lf/" + c) << QByteArray("a\nbc\nd") << three;
            QTest::newRow("cr/" + c) << QByteArray("a\rbc\rd") << three;
            QTest::newRow("mixed/" + c) << QByteArray("a\rbc\r\nd") << three;
        }
        QTest::newRow("empty input") << QByteArray() << QStringList();
        QTest::newRow("final line end") << QByteArray("a\n") << QStringList{"a+"};
        QTest::newRow("cr cr lf is two ends") << QByteArray("a\r\r\nb") << QStringList{"a+", "+", "b"};
        QTest::newRow("lf cr is two ends") << QByteArray("a\n\rb") << QStringList{"a+", "+", "b"};
        QTest::newRow("blank lines") << QByteArray("\n\n") << QStringList{"+", "+"};
    }
    void lines()
    {
        QFETCH(QByteArray, input);
        QFETCH(QStringList, expected);
        const QByteArray tag = QTest::currentDataTag();
        const qsizetype chunk = tag.contains('/') ? tag.mid(tag.indexOf('/') + 1).toInt() : 4;
        QBuffer buffer(&input);
        buffer.open(QIODevice::ReadOnly);
        DredgeLineReader reader(&buffer, chunk);
        QStringList got;
        QByteArray line;
        bool ended = false;
        while (reader.readLine(line, &ended))
            got << QString::fromLatin1(line) + (ended ? "+" : "");
        QCOMPARE(got, expected);
        QVERIFY(!reader.failed());
        QCOMPARE(reader.consumed(), input.size());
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
            QVERIFY(reader.next(message)); // the empty piece before the first message
            QVERIFY(reader.next(message));
            QVERIFY(message.startsWith("MAILER-DAEMON Mon Dec 14"));
            QVERIFY(buffer.pos() < 2 * oneMessage + 4096);
        }
        {
            QBuffer buffer(&data);
            buffer.open(QIODevice::ReadOnly);
            MessageRunReader reader(&buffer, 4096);
            QByteArray message;
            QVERIFY(reader.next(message));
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
        QVERIFY(reader.next(message));
        QCOMPARE(message, QByteArray());
        QVERIFY(reader.next(message));
        QCOMPARE(message, QByteArray("x\r\nSubject: a"));
        QVERIFY(!reader.next(message));
        QVERIFY(reader.failed());
    }
};

QTEST_GUILESS_MAIN(TstDredgeReaders)
#include "tst_dredgereaders.moc"
