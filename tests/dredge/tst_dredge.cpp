#include "base/AppFolders.h"
#include "base/Clock.h"
#include "base/ExceptionGuard.h"
#include "base/FileTypes.h"
#include "base/FileLook.h"
#include "dredge/DredgeFile.h"
#include "dredge/DredgeJob.h"
#include "dredge/DredgeLineReader.h"
#include "dredge/DredgeSink.h"
#include "dredge/DredgeText.h"
#include "engine/BounceEngine.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTimer>
#include <QTest>

#include <atomic>

#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include "support/TestFiles.h"
#include "support/SampleBounces.h"
#include "support/TimeBound.h"

namespace {

struct Bounce {
    QString address;
    QString status;
    QDateTime date;
    QString token;
    bool skipsDailyLog;
};

// Records what a dredge hands to the window's engine.
class RecordingSink : public DredgeSink {
public:
    bool POP3_GetMessage(const QByteArray &start, qint64 size) override
    {
        messages << start;
        sizes << size;
        if (onMessage)
            onMessage();
        return false;
    }
    std::unique_ptr<BounceEngine::TextListing> POP3_GetText(const QByteArray &text) override
    {
        texts << text;
        return nullptr;
    }
    void Bounce_Add(const QString &address, const QString &status, const QDateTime &date, const QString &token,
                    BounceListModel::DailyLog log) override
    {
        if (address == failOn)
            throw NilObjectException(QStringLiteral("no list"));
        bounces.append({address, status, date, token, log == BounceListModel::DailyLog::Skip});
    }
    void log(const QString &line) override { logLines << line; }

    std::function<void()> onMessage; // after each message is taken
    QList<QByteArray> messages; // each all of a message, or its start
    QList<qint64> sizes;        // of each message
    QList<QByteArray> texts;    // texts of the user's own
    QStringList logLines;
    QList<Bounce> bounces;
    QString failOn;
};

const QDateTime kMoment(QDate(2026, 12, 14), QTime(10, 11, 12));
// Runs a job to its end on the event loop, one unit per slice: what it looks at and lists off the thread
// comes in meanwhile.
void runToEnd(DredgeJob &job)
{
    job.setSliceMilliseconds(0);
    if (!job.isRunning())
        return;
    QSignalSpy finished(&job, &DredgeJob::finished);
    QVERIFY(finished.wait(int(TimeBound::ms(60000))));
}

} // namespace

class TstDredge : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    QString path(const QString &name) const { return m_dir.filePath(name); }

    RecordingSink *dredge(const QStringList &paths, RecordingSink *sink)
    {
        DredgeJob job(*sink);
        job.add(paths);
        runToEnd(job);
        return sink;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        Clock::setFixed(kMoment);
        gFileTypes::_Initialize();
        QFile::remove(QDir(AppFolders::errorLogs()).filePath(AppFolders::dayStamp(kMoment.date()) + ".log"));
    }

    void commands_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected");
        QTest::newRow("text file") << "From a Text File..." << int(DredgeText::Command::TextFile);
        QTest::newRow("any case") << "FROM CLIPBOARD" << int(DredgeText::Command::Clipboard);
        QTest::newRow("apple mail reads nothing") << "From Apple Mail..." << int(DredgeText::Command::None);
        QTest::newRow("powermail reads nothing") << "From PowerMail..." << int(DredgeText::Command::None);
        QTest::newRow("other text") << "From a Text File" << int(DredgeText::Command::None);
    }
    void commands()
    {
        QFETCH(QString, text);
        QFETCH(int, expected);
        QCOMPARE(int(DredgeText::commandFor(text)), expected);
    }

    // Drops take folders and regular files whatever their names, told by their content, and refuse
    // anything else; the open-file dialog offers daily logs with the text files.
    void acceptsDrop_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("daily log") << "2026-12-01.list" << true;
        QTest::newRow("daily log in capitals") << "OLD.LIST" << true;
        QTest::newRow("eml") << "m.eml" << true;
        QTest::newRow("emlx") << "1.EMLX" << true;
        QTest::newRow("mbox") << "inbox.mbox" << true;
        QTest::newRow("text") << "notes.txt" << true;
        QTest::newRow("mailbox without an extension") << "Inbox" << true;
        QTest::newRow("a name of any extension") << "bounces.2026" << true;
        QTest::newRow("a Maildir name") << "1702.M1P2.host:2,S" << true;
        QTest::newRow("picture, told by its content") << "logo.png" << true;
        QTest::newRow("folder named like a log") << "old.list/" << true;
        QTest::newRow("missing") << "" << false;
    }
    void acceptsDrop()
    {
        QFETCH(QString, name);
        QFETCH(bool, accepted);
        QString file = path(QStringLiteral("accept/") + (name.isEmpty() ? QStringLiteral("none") : name));
        if (name.endsWith(QLatin1Char('/')))
            QVERIFY(QDir().mkpath(file));
        else if (!name.isEmpty())
            TestFiles::write(file, "x");
        QCOMPARE(DredgeText::acceptsDrop(file), accepted);
    }

    void openDialogFilters()
    {
        const QString all = DredgeText::openDialogNameFilters().join(QLatin1Char(';'));
        for (const char *pattern : {"*.txt", "*.eml", "*.emlx", "*.list"})
            QVERIFY2(all.contains(QLatin1String(pattern)), qPrintable(all));
        QVERIFY(!all.contains(QLatin1String("*.qrv")));
        QVERIFY2(all.endsWith(QLatin1String("(*)")), qPrintable(all));
    }

    // A daily-log line takes its day and the time of the re-import; on the day the clocks go forward,
    // a time in the skipped hour moves past the gap rather than leaving the row without a date.
    void dailyLogDayInTheSkippedHour()
    {
        const bool zoneSet = qEnvironmentVariableIsSet("TZ");
        const QByteArray zone = qgetenv("TZ");
        qputenv("TZ", "Europe/Berlin");
        tzset();
        const DredgeText::DailyLogEntry entry = DredgeText::dailyLogEntry(
            QStringLiteral("1\tann@example.com\tGone\t2026-03-29"), QDateTime(QDate(2026, 4, 2), QTime(2, 30)));
        const bool shifted = entry.date == QDateTime(QDate(2026, 3, 29), QTime(3, 30));
        if (zoneSet)
            qputenv("TZ", zone);
        else
            qunsetenv("TZ");
        tzset();
        QVERIFY(entry.valid);
        QVERIFY(shifted);
    }

    // A pasted or dropped text reaches the engine with its line ends made CR LF as it is read, without
    // losing any character to a code page: mail as its messages, any other text as the user's own. A
    // text that came decoded is made UTF-8 on the job's own thread and reaches the engine the same.
    void pastedText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<QByteArray>>("messages");
        QTest::addColumn<QList<QByteArray>>("texts");
        QTest::newRow("lf") << "Subject: a\nb" << QList<QByteArray>{} << QList<QByteArray>{"Subject: a\r\nb"};
        QTest::newRow("cr and crlf") << "a\rb\r\nc\n" << QList<QByteArray>{} << QList<QByteArray>{"a\r\nb\r\nc\r\n"};
        QTest::newRow("unicode kept")
            << QString::fromUtf8("Grüße\n日本 \xF0\x9F\x93\xAE") << QList<QByteArray>{}
            << QList<QByteArray>{"Gr\xC3\xBC\xC3\x9F" "e\r\n\xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x93\xAE"};
        QTest::newRow("empty clipboard") << QString() << QList<QByteArray>{} << QList<QByteArray>{""};
        QTest::newRow("mail, cr only") << QString::fromUtf8("From: Zoë <z@x.org>\rSubject: ß\r\rbody\r")
                                       << QList<QByteArray>{"From: Zo\xC3\xAB <z@x.org>\r\nSubject: \xC3\x9F\r\n\r\nbody\r\n"}
                                       << QList<QByteArray>{};
        QTest::newRow("a mailbox")
            << "From a Mon Mar 16 09:00:00 2026\nFrom: a@x.org\nTo: n\n\none\n\nFrom b Mon Mar 16 09:00:00 2026\nFrom: b@x.org\nTo: n\n\ntwo\n"
            << QList<QByteArray>{"a Mon Mar 16 09:00:00 2026\r\nFrom: a@x.org\r\nTo: n\r\n\r\none", "b Mon Mar 16 09:00:00 2026\r\nFrom: b@x.org\r\nTo: n\r\n\r\ntwo\r\n"}
            << QList<QByteArray>{};
    }
    void pastedText()
    {
        QFETCH(QString, text);
        QFETCH(QList<QByteArray>, messages);
        QFETCH(QList<QByteArray>, texts);
        for (const bool decoded : {false, true}) {
            RecordingSink sink;
            DredgeJob job(sink);
            QSignalSpy status(&job, &DredgeJob::statusChanged);
            if (decoded) {
                QSignalSpy finished(&job, &DredgeJob::finished);
                job.addText(text, QStringLiteral("Extracting from the clipboard"));
                QVERIFY(finished.wait(30000));
            } else {
                job.addText(text.toUtf8(), QStringLiteral("Extracting from the clipboard"));
                runToEnd(job);
            }
            QCOMPARE(sink.messages, messages);
            QCOMPARE(sink.texts, texts);
            QVERIFY(sink.logLines.isEmpty());
            QCOMPARE(status.first().first().toString(), QStringLiteral("Extracting from the clipboard"));
        }
    }

    // A job cancelled while a decoded text is made UTF-8 hands none of it on, and the next text is read
    // as usual; a job destroyed meanwhile waits for its thread.
    void cancelWhileATextIsMadeUtf8()
    {
        RecordingSink sink;
        {
            DredgeJob job(sink);
            QSignalSpy finished(&job, &DredgeJob::finished);
            job.addText(QStringLiteral("first@example.org\n"), QStringLiteral("Extracting"));
            QVERIFY(job.runSlice()); // the text is being made UTF-8
            job.cancel();
            QCOMPARE(finished.size(), 1);
            QCOMPARE(finished.at(0).at(0).toBool(), true);
            job.addText(QStringLiteral("second@example.org\n"), QStringLiteral("Extracting"));
            QVERIFY(finished.wait(30000));
            QCOMPARE(finished.at(1).at(0).toBool(), false);
            QCOMPARE(sink.texts, QList<QByteArray>{"second@example.org\r\n"});

            DredgeJob gone(sink);
            gone.addText(QStringLiteral("third@example.org\n").repeated(100000), QStringLiteral("Extracting"));
            QVERIFY(gone.runSlice());
        }
        QCoreApplication::processEvents();
        QCOMPARE(sink.texts.size(), 1);
    }

    // A text is mail where its reader begins a message with a header block that heads one (a From:
    // field and another field): at a mailbox separator or after a break (an empty line, a joining line,
    // a closed multipart message) whatever its From: says, or at the text's top (after empty lines and
    // escaped envelope lines). A list whose prose says "from:", or that a one-field block heads, is the
    // user's own, and so is a text of one message whose From: names no address: a list under a heading.
    void isMail_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("mail");
        const QString bounce = QString::fromLatin1(SampleBounces::dsn("a@example.org", "5.1.1"));
        const QString saved = bounce.mid(bounce.indexOf(QLatin1Char('\n')) + 1);
        QTest::newRow("a saved message") << saved << true;
        QTest::newRow("a saved message after empty lines") << "\n\n" + saved << true;
        QTest::newRow("a saved message after lines of blanks") << " \n\t\n\u00A0\n\n" + saved << true;
        QTest::newRow("a mailbox") << bounce + bounce << true;
        QTest::newRow("a mailbox after a note") << "my bounces\n\n" + bounce << true;
        for (const char *sender : {"Mail Delivery Subsystem <MAILER-DAEMON>", "MAILER-DAEMON <>", "<>", "mailer-daemon"}) {
            const QString local = QString(bounce).replace(QStringLiteral("MAILER-DAEMON@mx.example.com (Mail Delivery System)"),
                                                          QLatin1String(sender));
            const QString localSaved = local.mid(local.indexOf(QLatin1Char('\n')) + 1);
            QTest::newRow(QByteArray("a mailbox from ") + sender) << local + local << true;
            QTest::newRow(QByteArray("saved reports from ") + sender + ", joined by an empty line")
                << localSaved + "\n" + localSaved << true;
            QTest::newRow(QByteArray("saved reports from ") + sender + ", the second after a joining line and its "
                                                                      "envelope line")
                << localSaved + "-----Original Message-----\n>From MAILER-DAEMON Sun Dec 13 10:15:31 2026\n" + localSaved
                << true;
        }
        QTest::newRow("a mailbox whose message begins with its envelope lines")
            << "From MAILER-DAEMON Mon Dec 14 09:00:00 2026\n>From MAILER-DAEMON Sun Dec 13 10:15:31 2026\n"
               ">>From x\nFrom y\n" + saved << true;
        QTest::newRow("a saved message beginning with its escaped envelope lines")
            << ">From MAILER-DAEMON Sun Dec 13 10:15:31 2026\n>>From x\n" + saved << true;
        QTest::newRow("an escaped envelope line over a block whose From: names no address")
            << QStringLiteral(">From the desk\nFrom: the marketing desk\nSubject: our list\n\na@example.org\n") << false;
        QTest::newRow("an envelope line inside a header block")
            << QStringLiteral("From the desk\nTo: all\n>From the desk\nFrom: desk\nSubject: list\n\na@example.org\n")
            << false;
        QTest::newRow("a separator over a block without From:")
            << QStringLiteral("From the desk\nTo: all\nSubject: our list\n\na@example.org\n") << false;
        QTest::newRow("a dated separator over a block without From:")
            << QStringLiteral("From MAILER-DAEMON  Fri Feb 13 02:48:13 2015\nTo: all\nSubject: failed\n\n"
                              "a@example.org\n")
            << true;
        QTest::newRow("a separator dated as a header's date over a block without From:")
            << QStringLiteral("From MAILER-DAEMON Fri, 13 Feb 2015 02:48:13 +0000\nTo: all\nSubject: failed\n\n"
                              "a@example.org\n")
            << true;
        QTest::newRow("a From line with a time over Name: lines")
            << QStringLiteral("From 10:00 to 11:30 in room 2\nName: Anne\nEmail: anne@example.org\n") << false;
        QTest::newRow("a From line with a day and a time over Name: lines, inside a list")
            << QStringLiteral("a@example.org\n\nFrom the desk, 1 December 10:30\nName: Anne\nEmail: anne@example.org\n")
            << false;
        QTest::newRow("a report without From: after a joining line and its dated envelope line")
            << "my notes\n-----Original Message-----\n>From MAILER-DAEMON  Fri Feb 13 02:48:13 2015\nTo: all\n"
               "Subject: failed\n\na@example.org\n"
            << true;
        QTest::newRow("headers only, From: folded")
            << QStringLiteral("Subject: s\n\tmore\nFROM: a@example.org\n  (the desk)") << true;
        QTest::newRow("From:'s address on its folded line")
            << QStringLiteral("From: the desk\n <desk@example.org>\nTo: all\n\nb@example.org\n") << true;
        QTest::newRow("a header block without From:")
            << QStringLiteral("Content-Type: text/plain\n\na@example.org\n") << false;
        QTest::newRow("from: in prose")
            << QStringLiteral("Addresses collected from: the spring fair\na@example.org\n") << false;
        QTest::newRow("a From: line over a list")
            << QStringLiteral("From: the marketing desk\na@example.org\nb@example.org\n") << false;
        QTest::newRow("a one-field block over a list")
            << QStringLiteral("From: the marketing desk\n\na@example.org\nb@example.org\n") << false;
        QTest::newRow("a one-field block with an address over a list")
            << QStringLiteral("From: desk@example.org\n\na@example.org\nb@example.org\n") << false;
        QTest::newRow("a block whose From: names no address over a list")
            << QStringLiteral("From: the marketing desk\nSubject: our list\n\na@example.org\n") << false;
        QTest::newRow("such a block over a list, then a From: paragraph")
            << QStringLiteral("From: the marketing desk\nTo: all\n\na@example.org\n\nFrom: the desk\nTo: all\n\nb@x.org\n")
            << false;
        QTest::newRow("a From: paragraph inside a list")
            << QStringLiteral("a@example.org\n\nFrom: the desk\nTo: all\n\nb@example.org\n") << false;
        QTest::newRow("a From line over a list")
            << QStringLiteral("From the marketing desk, to remove\na@example.org\n") << false;
        QTest::newRow("a From line over prose with from:")
            << QStringLiteral("From the desk\nsent from: home\n\nFrom: the desk\na@example.org\n") << false;
    }
    void isMail()
    {
        QFETCH(QString, text);
        QFETCH(bool, mail);
        RecordingSink sink;
        DredgeJob job(sink);
        job.addText(text.toUtf8(), QStringLiteral("Extracting"));
        runToEnd(job);
        QCOMPARE(sink.messages.isEmpty(), !mail);
        // The user's own is handed on whole: one text, or the notes above it and the text below them.
        QCOMPARE(sink.texts.join(), mail ? QByteArray() : text.toUtf8().replace("\n", "\r\n"));
    }

    // Which form a file is read in, and the messages that the engine receives for it: mail as
    // messages, a text without a "From:" field as a text of the user's own, a daily log as its rows with
    // their dates, whatever empty lines or note stand above them.
    void forms_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QList<QByteArray>>("expected");
        QTest::addColumn<bool>("ownText");
        QTest::addColumn<QStringList>("rows"); // address|status|date, as listed

        // A day's list as the program writes it.
        QByteArray dayList;
        QStringList dayRows;
        for (int i = 0; i < 40; ++i) {
            const QDate day = QDate(2026, 12, 1).addDays(-(i % 3));
            const QString address = QStringLiteral("r%1@example.org").arg(i);
            const QString reason = QStringLiteral("Reason %1").arg(i);
            dayList += QStringLiteral("%1\t%2\t%3\t%4\t%5\n")
                           .arg(i % 2)
                           .arg(address, reason, day.toString(Qt::ISODate))
                           .arg(i + 1)
                           .toUtf8();
            dayRows << QStringList{address, (i % 2 ? QStringLiteral("Hard\t") : QStringLiteral("Soft\t")) + reason,
                                   QDateTime(day, kMoment.time()).toString(Qt::ISODate)}
                           .join(QLatin1Char('|'));
        }
        QTest::newRow("a daily log") << "2026-12-01.list" << dayList << QList<QByteArray>{} << false << dayRows;
        QTest::newRow("a daily log after an empty line")
            << "2026-12-01.list" << "\n" + dayList << QList<QByteArray>{} << false << dayRows;
        QTest::newRow("a daily log under a note")
            << "2026-12-01.list" << "# bounces of 1 December\n" + dayList << QList<QByteArray>{} << false << dayRows;
        QTest::newRow("a daily log under a note of three lines")
            << "2026-12-01.list" << "Bounces of 1 December\nas the list server wrote them\nplease check\n" + dayList
            << QList<QByteArray>{} << false << dayRows;
        QTest::newRow("a daily log under a note and a line of blanks")
            << "2026-12-01.list" << "Bounces\r\n \t\r\n" + dayList << QList<QByteArray>{} << false << dayRows;
        QTest::newRow("a list of members named as a daily log is told by its content")
            << "members.list" << QByteArray("Anne\tMartin\tParis\tFrance\nBob\tStone\tLyon\tFrance\n")
            << QList<QByteArray>{"Anne\tMartin\tParis\tFrance\r\nBob\tStone\tLyon\tFrance\r\n"} << true
            << QStringList{};
        QTest::newRow("a list of members with their addresses second, named as a daily log, is the user's own")
            << "members.list" << QByteArray("Name\tEmail\tCity\tCountry\nAnne Martin\tanne@x.com\tParis\tFrance\n"
                                            "Bob Stone\tbob@x.com\tLyon\tFrance\n")
            << QList<QByteArray>{"Name\tEmail\tCity\tCountry\r\nAnne Martin\tanne@x.com\tParis\tFrance\r\n"
                                 "Bob Stone\tbob@x.com\tLyon\tFrance\r\n"}
            << true << QStringList{};

        QTest::newRow("mailbox of several messages")
            << "inbox.mbox"
            << QByteArray("From MAILER-DAEMON Mon Dec 14 09:00:00 2026\nFrom: a@x.org\nSubject: one\n\nbody one\n\n"
                          "From MAILER-DAEMON Mon Dec 14 09:01:00 2026\nFrom: b@x.org\nTo: n\n\nbody two\n\n"
                          "From MAILER-DAEMON Mon Dec 14 09:02:00 2026\nFrom: c\n\nbody three\n")
            << QList<QByteArray>{"MAILER-DAEMON Mon Dec 14 09:00:00 2026\r\nFrom: a@x.org\r\nSubject: one\r\n\r\nbody one",
                                 "MAILER-DAEMON Mon Dec 14 09:01:00 2026\r\nFrom: b@x.org\r\nTo: n\r\n\r\nbody two",
                                 "MAILER-DAEMON Mon Dec 14 09:02:00 2026\r\nFrom: c\r\n\r\nbody three\r\n"}
            << false << QStringList{};
        QTest::newRow("a separator after a paragraph cuts, From: fields do not")
            << "notes.txt" << QByteArray("From: a@x.org\nFrom: b@x.org\n\nFrom c Mon Mar 16 09:00:00 2026\nx")
            << QList<QByteArray>{"From: a@x.org\r\nFrom: b@x.org", "c Mon Mar 16 09:00:00 2026\r\nx"} << false << QStringList{};
        QTest::newRow("paragraph starting with lower-case from is one message")
            << "single.txt" << QByteArray("From: a@x.org\nSubject: s\n\nfrom the desk of a\n")
            << QList<QByteArray>{"From: a@x.org\r\nSubject: s\r\n\r\nfrom the desk of a\r\n"} << false << QStringList{};
        QTest::newRow("several messages, cut after a multipart message's close only")
            << "bounces.txt"
            << QByteArray("From: a@x.org\rTo: n\rContent-Type: multipart/mixed; boundary=Q\r\r--Q\r\rbody from: b\r"
                          "From: b@x.org\r--Q--\rFROM: c@x.org\rTo: n\r\rbody c\rFrom: d@x.org\rTo: n\r")
            << QList<QByteArray>{"From: a@x.org\r\nTo: n\r\nContent-Type: multipart/mixed; boundary=Q\r\n\r\n--Q\r\n\r\n"
                                 "body from: b\r\nFrom: b@x.org\r\n--Q--\r\n",
                                 "FROM: c@x.org\r\nTo: n\r\n\r\nbody c\r\nFrom: d@x.org\r\nTo: n\r\n"}
            << false << QStringList{};
        QTest::newRow("a one-field block over a list is the user's own")
            << "desk.txt" << QByteArray("From: the marketing desk\n\na@x.com\nb@x.com\n")
            << QList<QByteArray>{"From: the marketing desk\r\n\r\na@x.com\r\nb@x.com\r\n"} << true << QStringList{};
        QTest::newRow("a list that says from: is the user's own")
            << "list.txt" << QByteArray("Collected from: the fair\nFrom: the desk\na@x.com\n")
            << QList<QByteArray>{"Collected from: the fair\r\nFrom: the desk\r\na@x.com\r\n"} << true << QStringList{};
        // A time is no envelope line's date: the list is read whole, every address of it listed.
        QTest::newRow("a list under a From line with a time and Name: lines is the user's own")
            << "room.txt"
            << QByteArray("From 10:00 to 11:30 in room 2\nName: Anne Martin\nEmail: anne@x.com\n\n"
                          "Name: Bob Stone\nEmail: bob@x.com\n")
            << QList<QByteArray>{"From 10:00 to 11:30 in room 2\r\nName: Anne Martin\r\nEmail: anne@x.com\r\n\r\n"
                                 "Name: Bob Stone\r\nEmail: bob@x.com\r\n"}
            << true << QStringList{};
        QTest::newRow("a list under a From line is the user's own")
            << "desk.txt" << QByteArray("From the desk\na@x.com\n\nFrom b\nb@x.com\n")
            << QList<QByteArray>{"From the desk\r\na@x.com\r\n\r\nFrom b\r\nb@x.com\r\n"} << true << QStringList{};
        // Notes above a text of the user's own are a text of their own, so that the text reads as alone.
        QTest::newRow("a note over a report from <MAILER-DAEMON> is a text of its own")
            << "notes.txt"
            << QByteArray("Subject: these came back\n \nFrom: Mail Delivery Subsystem <MAILER-DAEMON>\nTo: news@x.org\n"
                          "Subject: Undelivered\n\nmara@x.org: unknown\n")
            << QList<QByteArray>{"Subject: these came back\r\n \r\n",
                                 "From: Mail Delivery Subsystem <MAILER-DAEMON>\r\nTo: news@x.org\r\n"
                                 "Subject: Undelivered\r\n\r\nmara@x.org: unknown\r\n"}
            << true << QStringList{};
        QTest::newRow("one From: is one message")
            << "one.txt" << QByteArray("Return-Path: <>\nFrom: a@x.org\n\nbody")
            << QList<QByteArray>{"Return-Path: <>\r\nFrom: a@x.org\r\n\r\nbody"} << false << QStringList{};
        QTest::newRow("empty file is one empty text")
            << "empty.txt" << QByteArray() << QList<QByteArray>{""} << true << QStringList{};
        QTest::newRow("a text of the user's own drops its leading empty lines")
            << "own.txt" << QByteArray("\n\r\n\nFrom: <>\nTo: all\n\n a@x.com\n")
            << QList<QByteArray>{"From: <>\r\nTo: all\r\n\r\n a@x.com\r\n"} << true << QStringList{};
        QTest::newRow("a text of the user's own drops its leading lines of blanks")
            << "own.txt" << QByteArray("  \n\t\r\n\xC2\xA0\n\nFrom: <>\nTo: all\n\n a@x.com\n")
            << QList<QByteArray>{"From: <>\r\nTo: all\r\n\r\n a@x.com\r\n"} << true << QStringList{};
        QTest::newRow("a mailbox named as a daily log is told by its content")
            << "Bounces.list" << QByteArray("From a Mon Mar 16 09:00:00 2026\nFrom: a@x.org\nTo: n\n\none\n\nFrom b Mon Mar 16 09:00:00 2026\nFrom: b@x.org\nTo: n\n\ntwo\n")
            << QList<QByteArray>{"a Mon Mar 16 09:00:00 2026\r\nFrom: a@x.org\r\nTo: n\r\n\r\none", "b Mon Mar 16 09:00:00 2026\r\nFrom: b@x.org\r\nTo: n\r\n\r\ntwo\r\n"}
            << false << QStringList{};
        QTest::newRow("a list named as a daily log is told by its content")
            << "old.list" << QByteArray("a@x.com\tfirst\nb@x.com\n")
            << QList<QByteArray>{"a@x.com\tfirst\r\nb@x.com\r\n"} << true << QStringList{};
        QTest::newRow("eml is one message")
            << "returned.eml" << QByteArray("From: a\nSubject: x\n\nFrom: b\n\nFrom c\nFrom: d\n")
            << QList<QByteArray>{"From: a\r\nSubject: x\r\n\r\nFrom: b\r\n\r\nFrom c\r\nFrom: d\r\n"} << false
            << QStringList{};
        QTest::newRow("emlx in capitals is one message")
            << "12.EMLX" << QByteArray("From c\nFrom: a\nFrom: b\n")
            << QList<QByteArray>{"From c\r\nFrom: a\r\nFrom: b\r\n"} << false << QStringList{};
        QTest::newRow("log name with a further extension is text")
            << "2026-12-01.list.txt" << QByteArray("1\ta@example.com\tUnknown\t2026-12-01\t1\n")
            << QList<QByteArray>{"1\ta@example.com\tUnknown\t2026-12-01\t1\r\n"} << true << QStringList{};
        QTest::newRow("a picture is no text, whatever its name")
            << "2026-12-01.list" << QByteArray("GIF89a\x01\x00\x01\x00", 10) + QByteArray("\n1\ta@x.com\tr\t2026-12-01\t1\n")
            << QList<QByteArray>{} << false << QStringList{};
        QTest::newRow("quoted lines after an unquoted first line")
            << "mixed.txt" << QByteArray("list\n\"a@x.com: r|Mailbox full\"\n")
            << QList<QByteArray>{"list\r\n\"a@x.com: r|Mailbox full\"\r\n"} << true << QStringList{};
    }
    void forms()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QList<QByteArray>, expected);
        QFETCH(bool, ownText);
        QFETCH(QStringList, rows);
        const QString file = path(QStringLiteral("forms/") + name);
        TestFiles::write(file, content);
        RecordingSink sink;
        dredge({file}, &sink);
        QCOMPARE(ownText ? sink.texts : sink.messages, expected);
        QVERIFY((ownText ? sink.messages : sink.texts).isEmpty());
        QStringList listed;
        for (const Bounce &b : sink.bounces)
            listed << QStringList{b.address, b.status, b.date.toString(Qt::ISODate)}.join(QLatin1Char('|'));
        QCOMPARE(listed, rows);
    }

    // A UTF-8 byte-order mark where a line begins, at the start of a file or a paste or further on, is
    // not text: with such marks, each form is read as without them. One inside a line is text, read as it
    // stands.
    void byteOrderMark_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("a daily log")
            << "2026-03-06.list" << QByteArray("1\tA@x.com\tMailbox unknown\t2026-03-05\t7\r\n0\tb@y.org\tFull\t2026-03-04\t1\r\n");
        QTest::newRow("a quoted list")
            << "quoted.txt" << QByteArray("\"Bob@Example.com: 550|Mailbox full\"\n\"carol@example.org: 552|Over quota\"\n");
        QTest::newRow("a mailbox file, a mark on a later line")
            << "inbox.mbox"
            << QByteArray("From a\nFrom: a@x.org\nTo: n\n\none\n\n\xEF\xBB\xBF" "From b\nFrom: b@x.org\nTo: n\n\ntwo\n\n"
                          "From c\nFrom: c@x.org\nTo: n\n\n\xEF\xBB\xBFthr\xEF\xBB\xBF" "ee\n");
        QTest::newRow("a saved message") << "saved.txt" << QByteArray("Return-Path: <>\nFrom: a@x.org\nTo: n\n\nbody\n");
        QTest::newRow("a message in a Maildir folder")
            << "1773396930.M1P2.host:2,S" << QByteArray("From: a@x.org\nTo: n\n\nbody\n");
        QTest::newRow("a single message") << "returned.eml" << QByteArray("From: a\nSubject: x\n\nbody\n");
        QTest::newRow("a text of the user's own") << "list.txt" << QByteArray("a@x.com\nb@x.com\n");
    }
    void byteOrderMark()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        const QByteArray mark("\xEF\xBB\xBF");
        // What the engine and the list were handed, in order of kind.
        const auto handedOn = [](const RecordingSink &sink) {
            QByteArrayList out;
            for (const QByteArray &message : sink.messages)
                out << "message " + message;
            for (const QByteArray &text : sink.texts)
                out << "text " + text;
            for (const Bounce &b : sink.bounces)
                out << (QStringList{b.address, b.status, b.date.toString(Qt::ISODate)}.join('|')).toUtf8();
            for (const QString &line : sink.logLines)
                out << line.toUtf8();
            return out;
        };
        const auto fromFile = [&](const QByteArray &text) {
            const QString file = path(QStringLiteral("mark/") + name);
            TestFiles::write(file, text);
            RecordingSink sink;
            return handedOn(*dredge({file}, &sink));
        };
        const auto pasted = [&](const QByteArray &text) {
            RecordingSink sink;
            DredgeJob job(sink);
            job.addText(text, QStringLiteral("Extracting from the clipboard"));
            runToEnd(job);
            return handedOn(sink);
        };
        const QByteArrayList unmarked = fromFile(content);
        QCOMPARE(fromFile(mark + content), unmarked);
        QCOMPARE(pasted(mark + content), pasted(content));
        static const QRegularExpression lineStartMarks(QStringLiteral("(^|[\r\n])(\uFEFF)+"));
        const QByteArray dropped = QString::fromUtf8(content).replace(lineStartMarks, QStringLiteral("\\1")).toUtf8();
        QCOMPARE(fromFile(dropped), unmarked);
        QCOMPARE(unmarked.join().count(mark), dropped.count(mark));
    }

    // A message over the ceiling (lowered here) is passed over with a line in the log; the messages
    // around it are handed on.
    void messageOverTheCeiling_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QList<QByteArray>>("expected");
        QByteArray longBody;
        for (int i = 0; i < 50; ++i)
            longBody += "a line of a long message\n";
        QTest::newRow("one message") << "big.eml" << "From: a\n\n" + longBody << QList<QByteArray>{};
        QTest::newRow("mailbox file")
            << "inbox.mbox" << "From a Mon Mar 16 09:00:00 2026\nFrom: a@x.org\nTo: n\n\nbody\n\nFrom b Mon Mar 16 09:00:00 2026\n" + longBody + "\nFrom c Mon Mar 16 09:00:00 2026\nFrom: c\n"
            << QList<QByteArray>{"a Mon Mar 16 09:00:00 2026\r\nFrom: a@x.org\r\nTo: n\r\n\r\nbody", "c Mon Mar 16 09:00:00 2026\r\nFrom: c\r\n"};
        const QByteArray head = "From: a@x.org\nContent-Type: multipart/mixed; boundary=Q\n\n";
        QTest::newRow("several messages")
            << "bounces.txt" << head + "a\n--Q--\n" + head + longBody + "--Q--\n" + head + "--Q--\n"
            << QList<QByteArray>{QByteArray(head + "a\n--Q--\n").replace("\n", "\r\n"), QByteArray(head + "--Q--\n").replace("\n", "\r\n")};
    }
    void messageOverTheCeiling()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QList<QByteArray>, expected);
        const QString file = path(QStringLiteral("ceiling/") + name);
        TestFiles::write(file, content);
        RecordingSink sink;
        DredgeFile dredged(file, sink);
        dredged.setMessageCeiling(100);
        QVERIFY(dredged.open());
        int guard = 0;
        while (dredged.step())
            QVERIFY(++guard < 10000);
        QVERIFY(!dredged.failed());
        QCOMPARE(sink.messages, expected);
        QCOMPARE(sink.logLines, QStringList{" ~ Skipped a message of more than 100 bytes in '" + name + "'"});
    }

    // A text that does not look like mail within the ceiling (lowered here) is one text over it, passed
    // over without reading the chunks after the one that passed it (a step reads at most one chunk); mail
    // is read to its end, a message at a time. A single-message file over the ceiling by its size is
    // passed over unread.
    void formDecidedWithinTheCeiling_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QList<QByteArray>>("expected");
        QTest::addColumn<int>("steps"); // the most steps, -1 when the whole file is read
        QByteArray chunks; // several chunks of reading, with no "From" in them
        while (chunks.size() < 4 * DredgeLineReader::kDefaultChunkSize)
            chunks += "a line of a long text with nothing in it\n";
        QTest::newRow("text without a From: field") << "plain.txt" << chunks << QList<QByteArray>{} << 2;
        QTest::newRow("a From: field without an address")
            << "one.txt" << "Subject: s\nFrom: a\n\n" + chunks << QList<QByteArray>{} << 2;
        QTest::newRow("separator only past the ceiling")
            << "late.txt" << chunks + "\nFrom b\nFrom: b\n" << QList<QByteArray>{} << 2;
        QTest::newRow("mail: read on, a separator past the ceiling cuts")
            << "two.txt" << "From: a@x.org\nTo: n\n\nbody\n" + chunks + "\nFrom c Mon Mar 16 09:00:00 2026\nFrom: c\n"
            << QList<QByteArray>{"c Mon Mar 16 09:00:00 2026\r\nFrom: c\r\n"} << -1;
        QTest::newRow("eml over the ceiling by its size")
            << "big.eml" << "From: a\n\n" + chunks << QList<QByteArray>{} << 0;
    }
    void formDecidedWithinTheCeiling()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QList<QByteArray>, expected);
        QFETCH(int, steps);
        const QString file = path(QStringLiteral("bound/") + name);
        TestFiles::write(file, content);
        RecordingSink sink;
        DredgeFile dredged(file, sink);
        dredged.setMessageCeiling(100);
        QVERIFY(dredged.open());
        int taken = 0;
        while (dredged.step())
            QVERIFY(++taken < 10000);
        QVERIFY(!dredged.failed());
        QCOMPARE(sink.messages, expected);
        QCOMPARE(sink.logLines, QStringList{" ~ Skipped a message of more than 100 bytes in '" + name + "'"});
        if (steps >= 0)
            QVERIFY2(taken <= steps, qPrintable(QString::number(taken)));
    }

    // A daily log is listed again line by line with its kinds, reasons and dates; its listing writes no
    // daily-log line, and nothing of it can notify the list server.
    void dailyLog()
    {
        const QString file = path(QStringLiteral("2026-03-06.LIST"));
        TestFiles::write(file,
                         "1\tA@x.com\tMailbox unknown\t2026-03-05\t7\r\n"
                         "0\tb@y.org\tMailbox full\t2026-03-04\t1\r\n"
                         "\tc@z.net\tQuota\t2026-03-03\n"
                         "yes\tA@x.com\tAgain\tnot a date\t2\n"
                         "1\tshort\tline\n"
                         "\n"
                         "1\td@w.com\tLast\t2026-02-28\t1");
        RecordingSink sink;
        DredgeJob job(sink);
        QSignalSpy status(&job, &DredgeJob::statusChanged);
        job.add({file});
        runToEnd(job);

        const QTime t = kMoment.time();
        const QList<Bounce> expected{
            {"A@x.com", "Hard\tMailbox unknown", QDateTime(QDate(2026, 3, 5), t), "", true},
            {"b@y.org", "Soft\tMailbox full", QDateTime(QDate(2026, 3, 4), t), "", true},
            {"c@z.net", "Soft\tQuota", QDateTime(QDate(2026, 3, 3), t), "", true},
            {"A@x.com", "Soft\tAgain", kMoment, "", true},
            {"d@w.com", "Hard\tLast", QDateTime(QDate(2026, 2, 28), t), "", true},
        };
        QCOMPARE(sink.bounces.size(), expected.size());
        for (qsizetype i = 0; i < expected.size(); ++i) {
            QCOMPARE(sink.bounces[i].address, expected[i].address);
            QCOMPARE(sink.bounces[i].status, expected[i].status);
            QCOMPARE(sink.bounces[i].date, expected[i].date);
            QVERIFY(sink.bounces[i].token.isEmpty());
            QVERIFY(sink.bounces[i].skipsDailyLog);
        }
        QVERIFY(sink.messages.isEmpty());
        QCOMPARE(status.first().first().toString(), QStringLiteral("Loading bounces from '2026-03-06.LIST'..."));
        QCOMPARE(status.last().first().toString(), QStringLiteral("Idle..."));
    }

    // A quoted address list: every quoted line gives one bounce with its reason's guessed status and the
    // moment the dredge began; other lines are passed over.
    void quotedList()
    {
        const QString file = path(QStringLiteral("quoted.txt"));
        TestFiles::write(file,
                         "  \"Bob@Example.com: 550|Mailbox full|more\"  \n"
                         "\"no address: x|y\"\n"
                         "\n"
                         "plain bob@example.com: x|y\n"
                         "\"carol@example.org: 552|Over quota\"\n"
                         "\n"
                         "From MAILER-DAEMON\n"
                         "From: a\nFrom: b\n");
        Clock::setFixed(kMoment.addSecs(5));
        RecordingSink sink;
        DredgeJob job(sink);
        QSignalSpy status(&job, &DredgeJob::statusChanged);
        job.add({file});
        Clock::setFixed(kMoment.addSecs(60)); // the date is taken when the file's dredge begins
        runToEnd(job);
        Clock::setFixed(kMoment);

        QCOMPARE(sink.bounces.size(), 2);
        QCOMPARE(sink.bounces[0].address, QStringLiteral("bob@example.com"));
        QCOMPARE(sink.bounces[0].status, BounceEngine::Bounce_StatusGuess(QStringLiteral("Mailbox full")));
        QCOMPARE(sink.bounces[1].address, QStringLiteral("carol@example.org"));
        QCOMPARE(sink.bounces[1].status, BounceEngine::Bounce_StatusGuess(QStringLiteral("Over quota")));
        for (const Bounce &b : sink.bounces) {
            QCOMPARE(b.date, kMoment.addSecs(60));
            QVERIFY(b.token.isEmpty());
            QVERIFY(!b.skipsDailyLog);
        }
        QVERIFY(sink.messages.isEmpty());
        QCOMPARE(status.first().first().toString(),
                 QStringLiteral("Extracting the bounces e-mail addresses from 'quoted.txt'..."));
    }

    // A folder is walked depth first in name order: hidden files are passed over, hidden sub-folders
    // entered; links to folders are not followed, so a link loop ends, and a link to a file is dredged
    // like the file.
    void folder()
    {
        const QString root = path(QStringLiteral("walk"));
        TestFiles::write(root + "/a.txt", "From: a@x.org\nTo: n");
        TestFiles::write(root + "/.hidden.txt", "From: hidden-file@x.org\nTo: n");
        TestFiles::write(root + "/sub/b.txt", "From: b@x.org\nTo: n");
        TestFiles::write(root + "/sub/deeper/c.txt", "From: c@x.org\nTo: n");
        TestFiles::write(root + "/.hiddensub/d.txt", "From: d@x.org\nTo: n");
        QVERIFY(QFile::link(root, root + "/loop"));
        QVERIFY(QFile::link(root + "/sub", root + "/sub/deeper/up"));
        QVERIFY(QFile::link(root + "/a.txt", root + "/sub/link.txt"));

        RecordingSink sink;
        dredge({root}, &sink);
        QCOMPARE(sink.messages, (QList<QByteArray>{"From: d@x.org\r\nTo: n", "From: a@x.org\r\nTo: n",
                                                   "From: b@x.org\r\nTo: n", "From: c@x.org\r\nTo: n",
                                                   "From: a@x.org\r\nTo: n"}));
    }

    // A named pipe given directly is passed over before it is opened (opening it would wait for a
    // writer), and said; one inside a folder is passed over. The requests around it still run.
    void pipeIsRefused()
    {
        TestFiles::write(path("pipes/before.txt"), "From: before@x.org\nTo: n");
        TestFiles::write(path("pipes/folder/inside.txt"), "From: inside@x.org\nTo: n");
        TestFiles::write(path("pipes/after.txt"), "From: after@x.org\nTo: n");
        QCOMPARE(::mkfifo(QFile::encodeName(path("pipes/fifo")).constData(), 0600), 0);
        QCOMPARE(::mkfifo(QFile::encodeName(path("pipes/folder/fifo")).constData(), 0600), 0);
        RecordingSink sink;
        DredgeJob job(sink);
        QSignalSpy finished(&job, &DredgeJob::finished);
        job.add({path("pipes/before.txt"), path("pipes/fifo"), path("pipes/after.txt")});
        job.add({path("pipes/folder")});
        runToEnd(job);
        QCOMPARE(sink.messages, (QList<QByteArray>{"From: before@x.org\r\nTo: n", "From: after@x.org\r\nTo: n",
                                                   "From: inside@x.org\r\nTo: n"}));
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().at(1).toString(), QString());
        QCOMPARE(job.skippedFiles(), 1);
        QCOMPARE(job.firstSkippedFile(), QStringLiteral("fifo"));
        QCOMPARE(int(job.firstSkip()), int(DredgeJob::Skip::NotAFile));
        QVERIFY(sink.logLines.contains(QStringLiteral(" ~ Skipped, not a regular file: 'fifo'")));
    }

    // The items of one drop are dredged in drop order, files and folders alike.
    void dropOfFiles()
    {
        TestFiles::write(path("drop/one.txt"), "From: one@x.org\nTo: n");
        TestFiles::write(path("drop/folder/two.txt"), "From: two@x.org\nTo: n");
        TestFiles::write(path("drop/three.list"), "0\tthree@x.com\tr\t2026-12-01\t1\n");
        TestFiles::write(path("drop/four.eml"), "From: four@x.org\nTo: n");
        RecordingSink sink;
        dredge({path("drop/four.eml"), path("drop/three.list"), path("drop/folder"), path("drop/one.txt")},
               &sink);
        QCOMPARE(sink.messages, (QList<QByteArray>{"From: four@x.org\r\nTo: n", "From: two@x.org\r\nTo: n", "From: one@x.org\r\nTo: n"}));
        QCOMPARE(sink.bounces.size(), 1);
        QCOMPARE(sink.bounces[0].address, QStringLiteral("three@x.com"));
    }

    // A file that cannot be read, or is gone, is passed over, logged and counted: the request goes on.
    void unreadableFileIsPassedOver()
    {
        TestFiles::write(path("err/first.txt"), "From: first@x.org\nTo: n");
        TestFiles::write(path("err/after.txt"), "From: after@x.org\nTo: n");
        const QString closed = TestFiles::write(path("err/closed.txt"), "From: closed@x.org\nTo: n");
        QVERIFY(QFile::setPermissions(closed, QFileDevice::Permissions()));
        const bool root = ::geteuid() == 0;
        RecordingSink sink;
        DredgeJob job(sink);
        QSignalSpy finished(&job, &DredgeJob::finished);
        job.add({path("err/first.txt"), path("err/missing.txt"), closed, path("err/after.txt")});
        job.add({path("err/after.txt")});
        runToEnd(job);
        QList<QByteArray> expected{"From: first@x.org\r\nTo: n"};
        if (root) // root reads a file of mode 000
            expected << "From: closed@x.org\r\nTo: n";
        expected << "From: after@x.org\r\nTo: n" << "From: after@x.org\r\nTo: n";
        QCOMPARE(sink.messages, expected);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().at(0).toBool(), false);
        QCOMPARE(job.skippedFiles(), root ? 1 : 2);
        QCOMPARE(job.firstSkippedFile(), QStringLiteral("missing.txt"));
        QCOMPARE(int(job.firstSkip()), int(DredgeJob::Skip::Unreadable));
        QVERIFY(sink.logLines.contains(QStringLiteral(" ~ Skipped, not found: 'missing.txt'")));
    }

    // A file listed by a folder's walk and gone before it is read (a mail client renamed it in a
    // Maildir) is passed over and said; the walk goes on.
    void fileGoneDuringAWalk()
    {
        const QString root = path(QStringLiteral("gone/cur"));
        TestFiles::write(root + "/1.host:2,", "From: first@x.org\nTo: n");
        TestFiles::write(root + "/2.host:2,", "From: second@x.org\nTo: n");
        TestFiles::write(root + "/3.host:2,", "From: third@x.org\nTo: n");
        RecordingSink sink;
        // Listed by then, it goes as the first file is opened.
        std::atomic<bool> renamed{false};
        FileLook::setReadStandIn([&, first = root + "/1.host:2,"](const QString &read) {
            if (read == first)
                renamed = QFile::rename(root + "/2.host:2,", path("gone/2.host:2,S"));
        });
        const auto unseam = qScopeGuard([] { FileLook::setReadStandIn({}); });
        DredgeJob job(sink);
        job.add({root});
        runToEnd(job);
        QVERIFY(renamed);
        QCOMPARE(sink.messages, (QList<QByteArray>{"From: first@x.org\r\nTo: n", "From: third@x.org\r\nTo: n"}));
        QCOMPARE(job.skippedFiles(), 1);
        QCOMPARE(job.firstSkippedFile(), QStringLiteral("2.host:2,"));
        QCOMPARE(int(job.firstSkip()), int(DredgeJob::Skip::Unreadable));
        QVERIFY(sink.logLines.join(QLatin1Char('\n')).contains(QStringLiteral(" ~ Skipped, could not be read: ") + root + "/2.host:2,: "));
    }

    // Whatever a folder holds, the walk hands nothing on the walking thread: a folder whose file system
    // does not answer holds the walk, not the loop, and the walk goes on once it answers.
    void walkWaitsOffTheThread()
    {
        const QString root = path(QStringLiteral("stalled"));
        TestFiles::write(root + "/sub/a.txt", "From: a@x.org\nTo: n");
        // Shared with a looking thread that may still be held when the row ends.
        const auto gate = std::make_shared<QSemaphore>();
        FileLook::setStandIn([gate, sub = root + "/sub"](const QString &looked) {
            if (looked == sub)
                gate->tryAcquire(1, int(TimeBound::ms(60000)));
        });
        const auto unstand = qScopeGuard([gate] {
            FileLook::setStandIn({});
            gate->release(100);
        });
        RecordingSink sink;
        DredgeJob job(sink);
        job.setSliceMilliseconds(0);
        QSignalSpy finished(&job, &DredgeJob::finished);
        job.add({root});
        int ticks = 0;
        QTimer other;
        other.setInterval(0);
        connect(&other, &QTimer::timeout, [&ticks] { ++ticks; });
        other.start();
        QTRY_VERIFY_WITH_TIMEOUT(ticks > 50, int(TimeBound::ms(60000)));
        QVERIFY(job.isRunning());
        QVERIFY(sink.messages.isEmpty());
        gate->release(1);
        QVERIFY(finished.wait(int(TimeBound::ms(60000))));
        QCOMPARE(sink.messages, QList<QByteArray>{"From: a@x.org\r\nTo: n"});
    }

    // A walk of more files than are read ahead hands each file's messages on in the order walked, a
    // file passed over in the middle counted where it stands, followed by what the walk's request and the
    // next one hold.
    void manyFilesKeepTheirOrder()
    {
        const QString root = path(QStringLiteral("many"));
        QList<QByteArray> expected;
        for (int i = 0; i < 300; ++i) {
            const QByteArray n = QByteArray::number(1000 + i);
            if (i == 150) {
                TestFiles::write(root + "/" + n + ".bin", QByteArray("\0\0\0\0", 4).repeated(100));
                continue;
            }
            // Every third file is a mailbox of two.
            QByteArray text = "From: m" + n + "@x.org\nTo: n";
            expected << "From: m" + n + "@x.org\r\nTo: n";
            if (i % 3 == 0) {
                text = "From x Mon Dec 14 09:00:00 2026\n" + text + "\n\nFrom x Mon Dec 14 09:00:00 2026\nFrom: s" + n + "@x.org\nTo: n\n";
                expected.last() = "x Mon Dec 14 09:00:00 2026\r\nFrom: m" + n + "@x.org\r\nTo: n";
                expected << "x Mon Dec 14 09:00:00 2026\r\nFrom: s" + n + "@x.org\r\nTo: n\r\n";
            }
            TestFiles::write(root + "/" + n + ".txt", text);
        }
        TestFiles::write(path("many-after.txt"), "From: after@x.org\nTo: n");
        expected << "From: after@x.org\r\nTo: n";
        RecordingSink sink;
        DredgeJob job(sink);
        job.add({root, path("many-after.txt")});
        job.add({path("many-after.txt")});
        expected << expected.last();
        runToEnd(job);
        QCOMPARE(sink.messages, expected);
        QCOMPARE(job.skippedFiles(), 1);
        QCOMPARE(job.firstSkippedFile(), QStringLiteral("1150.bin"));
    }

    // Cancel lets go of a file that does not answer, and a dredge started after it runs at once.
    void cancelLetsAHeldFileGo()
    {
        TestFiles::write(path("held/a.txt"), "From: held@x.org\nTo: n");
        TestFiles::write(path("free/b.txt"), "From: free@x.org\nTo: n");
        // Shared with the reading thread, which may still be held when the test ends.
        const auto gate = std::make_shared<QSemaphore>();
        const auto held = std::make_shared<std::atomic<bool>>(false);
        FileLook::setReadStandIn([gate, held, file = path("held/a.txt")](const QString &read) {
            if (read != file)
                return;
            *held = true;
            gate->tryAcquire(1, int(TimeBound::ms(60000)));
        });
        const auto unstand = qScopeGuard([gate] {
            FileLook::setReadStandIn({});
            gate->release(100);
        });
        RecordingSink sink;
        DredgeJob job(sink);
        job.setSliceMilliseconds(0);
        QSignalSpy finished(&job, &DredgeJob::finished);
        job.add({path("held/a.txt")});
        QTRY_VERIFY_WITH_TIMEOUT(*held, int(TimeBound::ms(60000)));
        job.cancel();
        QCOMPARE(finished.size(), 1);
        job.add({path("free/b.txt")});
        QVERIFY(finished.wait(int(TimeBound::ms(60000))));
        QCOMPARE(sink.messages, QList<QByteArray>{"From: free@x.org\r\nTo: n"});
        gate->release(1);
    }

    // An error raised while a daily log is listed ends that request there, and the next request runs.
    void errorDuringReimport()
    {
        TestFiles::write(path("midway/a.list"),
                         "1\tone@x.com\tr\t2026-12-01\t1\n"
                         "1\tbad@x.com\tr\t2026-12-01\t1\n"
                         "1\tthree@x.com\tr\t2026-12-01\t1\n");
        TestFiles::write(path("midway/b.txt"), "From: next@x.org\nTo: n");
        RecordingSink sink;
        sink.failOn = QStringLiteral("bad@x.com");
        DredgeJob job(sink);
        QSignalSpy finished(&job, &DredgeJob::finished);
        job.add({path("midway/a.list"), path("midway/b.txt")});
        job.add({path("midway/b.txt")});
        runToEnd(job);
        QCOMPARE(sink.bounces.size(), 1);
        QCOMPARE(sink.bounces[0].address, QStringLiteral("one@x.com"));
        QCOMPARE(sink.messages, QList<QByteArray>{"From: next@x.org\r\nTo: n"});
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().at(1).toString(), QStringLiteral("no list"));
    }

    // On the event loop the job works in slices: other events run between them, and a cancel from the
    // progress window stops it at once.
    void runsInSlicesAndCancels()
    {
        QByteArray mbox;
        for (int i = 0; i < 3000; ++i)
            mbox += "From MAILER-DAEMON Mon Dec 14 09:00:00 2026\nFrom: m" + QByteArray::number(i) + "@x.org\nTo: n\n\nbody\n\n";
        TestFiles::write(path("big.mbox"), mbox);

        {
            RecordingSink sink;
            DredgeJob job(sink);
            job.setSliceMilliseconds(0);
            int ticks = 0;
            QTimer other;
            other.setInterval(0);
            connect(&other, &QTimer::timeout, [&ticks] { ++ticks; });
            other.start();
            QSignalSpy finished(&job, &DredgeJob::finished);
            job.add({path("big.mbox")});
            QVERIFY(finished.wait(30000));
            QCOMPARE(sink.messages.size(), 3000);
            QCOMPARE(sink.messages.last(), QByteArray("MAILER-DAEMON Mon Dec 14 09:00:00 2026\r\nFrom: m2999@x.org\r\nTo: n\r\n\r\nbody\r\n\r\n"));
            QVERIFY(ticks > 100);
        }
        {
            TestFiles::write(path("cancel/x.list"), QByteArray("1\ta@x.com\tr\t2026-12-01\t1\n").repeated(5000));
            RecordingSink sink;
            DredgeJob job(sink);
            job.setSliceMilliseconds(0);
            QSignalSpy finished(&job, &DredgeJob::finished);
            QSignalSpy status(&job, &DredgeJob::statusChanged);
            int progress = 0;
            connect(&job, &DredgeJob::progressChanged, [&] {
                if (++progress == 50)
                    job.cancel();
            });
            job.add({path("cancel/x.list"), path("big.mbox")});
            QVERIFY(finished.wait(30000));
            QCOMPARE(finished.first().at(0).toBool(), true);
            QVERIFY(!sink.bounces.isEmpty());
            QVERIFY(sink.bounces.size() < 5000);
            QVERIFY(sink.messages.isEmpty());
            QVERIFY(!job.isRunning());
            QCOMPARE(status.last().first().toString(), QStringLiteral("Idle..."));
            const qsizetype handed = sink.bounces.size();
            QTest::qWait(20);
            QCOMPARE(sink.bounces.size(), handed);
        }
    }
};

QTEST_GUILESS_MAIN(TstDredge)
#include "tst_dredge.moc"
