/*
 * Checks a log text held to a set number of lines: when an append passes the bound, the oldest
 * lines go and a single notice line stands above the rest. A text set whole is left uncut until
 * the next append. Each append returns what it changed, so that a view can repeat the same edits
 * instead of loading the text again. The notice is handed in with each call and stays outside the
 * line count.
 */
#include "session/KeptLog.h"

#include <QTest>

namespace {
// Has no line end of its own: the log adds CR LF after it, so the expected texts do too.
const QString kNotice = QStringLiteral("[older lines removed]");

// "a\r\nb\r\n" from "a b".
QString lines(const QString &words)
{
    QString text;
    // Empty words are skipped, so this helper cannot make an empty line; the row that needs one
    // adds a bare CR LF.
    for (const QString &w : words.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        text += w + QStringLiteral("\r\n");
    return text;
}
} // namespace

class TstKeptLog : public QObject {
    Q_OBJECT
private slots:
    // A log bounded at three lines: what it holds after a text set whole and then appends.
    void appendKeepsTheBound_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QStringList>("appends");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<qsizetype>("lastDropped");
        QTest::newRow("within the bound") << lines("a b") << QStringList{lines("c")} << lines("a b c") << qsizetype(0);
        QTest::newRow("one past") << lines("a b c") << QStringList{lines("d")} << kNotice + "\r\n" + lines("b c d")
                                  << qsizetype(1);
        QTest::newRow("one notice for many drops")
            << QString() << QStringList{lines("a b c"), lines("d"), lines("e")} << kNotice + "\r\n" + lines("c d e")
            << qsizetype(1);
        QTest::newRow("several lines at once")
            << lines("a b") << QStringList{lines("c d e f")} << kNotice + "\r\n" + lines("d e f") << qsizetype(3);
        // setText() keeps all seven lines although the bound is three. The append makes eight, so
        // 8 - 3 = 5 are dropped at once.
        QTest::newRow("a long document is cut on the first append")
            << lines("a b c d e f g") << QStringList{lines("h")} << kNotice + "\r\n" + lines("f g h") << qsizetype(5);
        // Only a, b, c and d count, so 4 - 3 = 1 is dropped. Were the notice counted as a line, b
        // would go too.
        QTest::newRow("a document's notice is kept, not counted")
            << kNotice + "\r\n" + lines("a b c") << QStringList{lines("d")} << kNotice + "\r\n" + lines("b c d")
            << qsizetype(1);
        QTest::newRow("a last line without its end")
            << "a\r\nb" << QStringList{lines("c")} << lines("a b c") << qsizetype(0);
        QTest::newRow("an empty line is a line")
            << lines("a") + "\r\n" << QStringList{lines("b c")} << kNotice + "\r\n\r\n" + lines("b c") << qsizetype(1);
    }
    void appendKeepsTheBound()
    {
        QFETCH(QString, start);
        QFETCH(QStringList, appends);
        QFETCH(QString, kept);
        QFETCH(qsizetype, lastDropped);
        KeptLog log(3);
        log.setText(start, kNotice);
        QCOMPARE(log.text(), start);
        // Overwritten by each append, so lastDropped is the figure of the final append and not a
        // total.
        KeptLog::Appended done;
        for (const QString &text : appends)
            done = log.append(text, kNotice);
        QCOMPARE(log.text(), kept);
        QVERIFY(log.lineCount() <= 3);
        QCOMPARE(done.droppedLines, lastDropped);
    }

    // What an append reports is what a view mirroring the log must do to stay equal to it.
    void appendReportsItsEdits()
    {
        KeptLog log(2);
        log.setText(QStringLiteral("a\r\nbb"), kNotice);
        KeptLog::Appended done = log.append(lines("c"), kNotice);
        QVERIFY(done.lineEndAdded);
        QCOMPARE(done.droppedLines, 1);
        // "a" with its CR LF is 3 characters, one pair among them. A view that holds a line end as
        // one character has to remove 3 - 1 = 2.
        QCOMPARE(done.droppedChars, 3);
        QCOMPARE(done.droppedPairs, 1);
        QVERIFY(done.noticeAdded);
        done = log.append(lines("d"), kNotice);
        QVERIFY(!done.lineEndAdded);
        // "bb" with its CR LF makes 4. The notice above it stays in place and is not part of the
        // count.
        QCOMPARE(done.droppedChars, 4);
        QVERIFY(!done.noticeAdded);
        QCOMPARE(log.text(), kNotice + "\r\n" + lines("c d"));
    }

    // Dropped lines are skipped before they are cut off: the text stays right across many cuts.
    void manyAppendsKeepTheLastLines()
    {
        KeptLog log(5);
        for (int i = 0; i < 1000; ++i)
            log.append(QStringLiteral("line %1\r\n").arg(i), kNotice);
        QString last;
        for (int i = 995; i < 1000; ++i)
            last += QStringLiteral("line %1\r\n").arg(i);
        QCOMPARE(log.text(), kNotice + "\r\n" + last);
        QCOMPARE(log.lineCount(), 5);
        log.clear();
        QCOMPARE(log.text(), QString());
        QVERIFY(!log.hasNotice());
    }
};

QTEST_GUILESS_MAIN(TstKeptLog)
#include "tst_keptlog.moc"
