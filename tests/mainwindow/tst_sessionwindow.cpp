// The document window against a real dovecot server (started by the test fixture): the Settings tab
// filled, Connect, a whole session with deletion, the list, the status line, the Log tab and the day's
// file, reconnections after each batch of deletions, Cancel in the middle, Cancel against a frozen
// server with another program at the mailbox, Reset, a wrong password, a window closed while its
// session runs, and a scripted server that never stops talking.
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

#include <sys/inotify.h>
#include <unistd.h>

#include "app/Main.h"
#include "bouncelist/BounceListModel.h"
#include "base/Clock.h"
#include "base/LogWriter.h"
#include "mailbox/DovecotFixture.h"
#include "mailbox/MailTestSupport.h"
#include "mainwindow/Dlg_Main.h"
#include "mainwindow/PopupMenu.h"
#include "support/SampleBounces.h"
#include "ui/Alerts.h"
#include "ui/ListBox.h"
#include "ui/Toolbar_Main.h"

namespace {

DovecotFixture fixture;

QByteArray crlf(QByteArray text)
{
    return text.replace("\r\n", "\n").replace("\n", "\r\n");
}

// A delivery report for address, as the mailbox stores it.
QByteArray bounce(int n)
{
    QByteArray m = SampleBounces::dsn("rcpt" + QByteArray::number(n) + "@example.org", "5.1.1");
    return crlf(m.mid(m.indexOf('\n') + 1));
}

QByteArray plainMail(int n)
{
    return crlf("From: friend@example.com\nTo: box@example.com\nSubject: Hello " + QByteArray::number(n) + "\n\nHi\n");
}

QStringList listedAddresses(Dlg_Main &w)
{
    QStringList out;
    for (int r = 0; r < w.LB_BounceList()->rowCount(); ++r)
        out << w.LB_BounceList()->cell(r, 1);
    out.sort();
    return out;
}

QStringList expectedAddresses(int first, int last)
{
    QStringList out;
    for (int n = first; n <= last; ++n)
        out << QStringLiteral("rcpt%1@example.org").arg(n);
    out.sort();
    return out;
}

const char kTodaysLog[] = "Connection Log 2026-12-14.log";

// Once the writer of the logs has written what was handed to it.
QByteArray todaysLogFile()
{
    LogWriter::waitWritten();
    QFile f(QDir(App()->Folder_ConnectionLogs).filePath(QString::fromLatin1(kTodaysLog)));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Counts the times a file of a folder is opened, from the system's notices.
class OpenCounter {
public:
    explicit OpenCounter(const QString &folder) : m_fd(inotify_init1(IN_NONBLOCK))
    {
        // Closes too, or the notices of opens in a row would merge into one.
        inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_OPEN | IN_CLOSE);
    }
    ~OpenCounter() { ::close(m_fd); }
    int opens(const char *name)
    {
        alignas(inotify_event) char buffer[64 * 1024];
        ssize_t got;
        while ((got = ::read(m_fd, buffer, sizeof buffer)) > 0) {
            for (char *p = buffer; p < buffer + got;) {
                const auto *event = reinterpret_cast<const inotify_event *>(p);
                if ((event->mask & IN_OPEN) && event->len > 0 && qstrcmp(event->name, name) == 0)
                    ++m_opens;
                p += sizeof(inotify_event) + event->len;
            }
        }
        return m_opens;
    }

private:
    int m_fd;
    int m_opens = 0;
};

// Runs action once, between two events of the session, right after its first bounce is listed.
void afterFirstBounce(Dlg_Main &w, std::function<void()> action)
{
    auto once = std::make_shared<QMetaObject::Connection>();
    *once = QObject::connect(w.bounceList(), &BounceListModel::totalsChanged, &w, [once, action] {
        QObject::disconnect(*once);
        QTimer::singleShot(0, action);
    });
}

bool idle(Dlg_Main &w)
{
    return w.PushConnect()->text() == QLatin1String("Connect");
}

// The list as address and count, in address order, with the window's totals.
QStringList listedRows(Dlg_Main &w)
{
    QStringList out;
    for (int r = 0; r < w.LB_BounceList()->rowCount(); ++r)
        out << w.LB_BounceList()->cell(r, 1) + QLatin1Char('|') + w.LB_BounceList()->cell(r, 4);
    out.sort();
    out << QStringLiteral("soft %1 hard %2").arg(w.gSoftBounceCount).arg(w.gHardBounceCount);
    return out;
}

// A loopback relay to the real server that can stop passing the server's bytes on, as a frozen server
// would; commands still reach the server.
class FreezableRelay : public QObject {
public:
    explicit FreezableRelay(quint16 target)
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this, target] {
            while (QTcpSocket *client = m_server.nextPendingConnection()) {
                auto *upstream = new QTcpSocket(client);
                m_upstreams << upstream;
                upstream->connectToHost(QHostAddress::LocalHost, target);
                QObject::connect(client, &QTcpSocket::readyRead, upstream, [client, upstream] { upstream->write(client->readAll()); });
                QObject::connect(upstream, &QTcpSocket::readyRead, client, [this, client, upstream] {
                    if (!m_frozen)
                        client->write(upstream->readAll());
                });
                QObject::connect(client, &QTcpSocket::disconnected, upstream, [upstream] { upstream->abort(); });
                QObject::connect(upstream, &QTcpSocket::disconnected, client, [this, client] {
                    if (!m_frozen)
                        client->disconnectFromHost();
                });
                QObject::connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
            }
        });
    }
    quint16 port() const { return m_server.serverPort(); }
    void freeze() { m_frozen = true; }
    // The server comes back: what it held is dropped with its connections.
    void thaw()
    {
        m_frozen = false;
        for (const QPointer<QTcpSocket> &u : std::as_const(m_upstreams))
            if (u)
                u->abort();
        m_upstreams.clear();
    }

private:
    QTcpServer m_server;
    QList<QPointer<QTcpSocket>> m_upstreams;
    bool m_frozen = false;
};

} // namespace

class TestSessionWindow : public QObject {
    Q_OBJECT

    // The Settings tab as a user fills it: a POP3 account on the fixture's plain port.
    static void fillSettings(Dlg_Main &w, const QString &user, const QString &password, bool remove, int perConnectionRow)
    {
        w.ED_POPHostAddress()->setFocus();
        QTest::keyClicks(w.ED_POPHostAddress(), QStringLiteral("127.0.0.1:%1").arg(fixture.port("pop3")));
        w.Popup_POPType()->setListIndex(0);
        w.Popup_POPSSL()->setListIndex(0);
        QTest::keyClicks(w.ED_POPUserID(), user);
        QTest::keyClicks(w.ED_POPPassword(), password);
        w.CK_Skip()->setChecked(false);
        w.CK_Delete()->setChecked(remove);
        w.Popup_BouncesPerConnection()->setListIndex(perConnectionRow);
        w.CheckLogOutput()->setChecked(true);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(fixture.load(QStringLiteral(QUORVANE_DOVECOT_DIR)), qPrintable(fixture.error));
        fixture.trustCa();
        Clock::setFixed(QDateTime(QDate(2026, 12, 14), QTime(10, 0, 0)));
        App()->Prefs_CreateFolders();
        App()->Prefs_Load();
        App()->Prefs_DeleteBounces = 0;
    }

    void cleanup() { moToolbox::AlertSeam::get() = {}; }

    void wholeSessionWithDeletion()
    {
        QList<QByteArray> seeded;
        for (int n = 1; n <= 4; ++n)
            seeded << bounce(n);
        seeded << plainMail(5);
        fixture.seed(QStringLiteral("user31"), seeded);

        Dlg_Main w;
        w.show();
        fillSettings(w, QStringLiteral("user31"), QStringLiteral("pw-user31"), true, 20);
        QVERIFY(!w.ToolbarMain()->StopButton->isEnabled());
        w.ToolbarMain()->StartButton->trigger();
        QCOMPARE(w.PushConnect()->text(), QStringLiteral("Cancel"));
        QVERIFY(!w.ToolbarMain()->StartButton->isEnabled());
        QVERIFY(w.ToolbarMain()->StopButton->isEnabled());
        QVERIFY(w.POP3_ProgressBar()->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(idle(w), 30000);

        QCOMPARE(listedAddresses(w), expectedAddresses(1, 4));
        QCOMPARE(fixture.stored(QStringLiteral("user31")), QList<QByteArray>{plainMail(5)});
        QVERIFY(!w.POP3_ProgressBar()->isVisible());
        QVERIFY(w.ToolbarMain()->StartButton->isEnabled());
        QVERIFY(!w.ToolbarMain()->StopButton->isEnabled());
        QCOMPARE(w.StatusMessage()->palette().color(QPalette::Active, QPalette::WindowText), QColor(62, 62, 62));

        // The session's last status and lines are on the screen as it ends.
        QCOMPARE(w.StatusMessage()->text(), w.statusText());
        const QString screen = w.ED_Log()->toPlainText();
        QCOMPARE(screen, QString(w.documentLog()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        const QString connecting = QStringLiteral("12/14 10:00:00  ~ Status: Connecting to 127.0.0.1 (POP3) Port: %1 Security: None")
                                       .arg(fixture.port("pop3"));
        QVERIFY2(screen.startsWith(connecting), qPrintable(screen.left(200)));
        QVERIFY(screen.contains(QStringLiteral("12/14 10:00:00 > USER user31")));
        QVERIFY(screen.contains(QStringLiteral("> PASS *********")));
        QVERIFY(!screen.contains(QStringLiteral("pw-user31")));
        const QByteArray file = todaysLogFile();
        QVERIFY(file.contains(connecting.toUtf8() + "\r\n"));
        QVERIFY(file.contains("> DELE 4\r\n"));
        QVERIFY(!file.contains("pw-user31"));
    }

    void reconnectsAfterEachBatchOfDeletions()
    {
        QList<QByteArray> seeded;
        for (int n = 1; n <= 7; ++n)
            seeded << bounce(n);
        seeded.insert(3, plainMail(100));
        fixture.seed(QStringLiteral("user32"), seeded);

        Dlg_Main w;
        fillSettings(w, QStringLiteral("user32"), QStringLiteral("pw-user32"), true, 0); // 1 bounce per connection
        w.PushConnect()->click();
        QTRY_VERIFY_WITH_TIMEOUT(idle(w), 30000);
        QCOMPARE(listedAddresses(w), expectedAddresses(1, 7));
        QCOMPARE(fixture.stored(QStringLiteral("user32")), QList<QByteArray>{plainMail(100)});
        // Several connections, each continuing where the one before stopped, in one Log tab.
        QVERIFY(w.ED_Log()->toPlainText().count(QStringLiteral("Connecting to 127.0.0.1")) >= 3);
        QCOMPARE(w.LB_BounceList()->rowCount(), 7);
    }

    void cancelInTheMiddleAndResume()
    {
        QList<QByteArray> seeded;
        for (int n = 1; n <= 150; ++n)
            seeded << bounce(n);
        fixture.seed(QStringLiteral("user33"), seeded);

        Dlg_Main w;
        fillSettings(w, QStringLiteral("user33"), QStringLiteral("pw-user33"), false, 20);
        bool stopped = false;
        afterFirstBounce(w, [&] {
            w.ToolbarMain()->StopButton->trigger();
            stopped = true;
        });
        w.PushConnect()->click();
        QTRY_VERIFY_WITH_TIMEOUT(stopped, 30000);
        QVERIFY(idle(w));
        QCOMPARE(w.StatusMessage()->text(), QStringLiteral("Operation cancelled by user!"));
        QCOMPARE(w.StatusMessage()->palette().color(QPalette::Active, QPalette::WindowText), QColor(62, 62, 62));
        QVERIFY(w.ED_Log()->toPlainText().endsWith(QStringLiteral(" ~ Status: Operation cancelled by user!\n")));
        const int listed = w.LB_BounceList()->rowCount();
        QVERIFY2(listed < 150, "the session ended before Cancel");
        QVERIFY(w.POP3_MailBoxPointer > 1);
        QTest::qWait(200); // nothing more arrives from the cancelled session
        QCOMPARE(w.LB_BounceList()->rowCount(), listed);

        // The next Connect continues at the stored pointer.
        w.PushConnect()->click();
        QTRY_VERIFY_WITH_TIMEOUT(idle(w), 30000);
        QCOMPARE(listedAddresses(w), expectedAddresses(1, 150));
        QVERIFY(!w.ED_Log()->toPlainText().contains(QStringLiteral("RETR 1\n")));
    }

    void cancelWithDeletionKeepsListAndServerInStep_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("twin"); // the same mailbox, read without interruption
        QTest::addColumn<int>("presses");  // a second Cancel does not wait for the server
        QTest::newRow("Cancel") << "user61" << "user62" << 1;
        QTest::newRow("Cancel twice") << "user63" << "user64" << 2;
    }

    // Cancel in the middle of POP3 sessions that delete, then Connect until done: the server keeps
    // exactly the messages that list nothing, and the list is that of an uninterrupted run.
    void cancelWithDeletionKeepsListAndServerInStep()
    {
        QFETCH(QString, user);
        QFETCH(QString, twin);
        QFETCH(int, presses);
        QList<QByteArray> seeded;
        QList<QByteArray> plain;
        for (int n = 1; n <= 60; ++n) {
            if (n % 5 == 0)
                plain << plainMail(n);
            seeded << (n % 5 == 0 ? plainMail(n) : bounce(n % 17 + 1)); // some addresses bounce again
        }
        fixture.seed(user, seeded);
        fixture.seed(twin, seeded);

        Dlg_Main whole;
        fillSettings(whole, twin, QStringLiteral("pw-") + twin, true, 3); // 10 per connection
        whole.PushConnect()->click();
        QTRY_VERIFY_WITH_TIMEOUT(idle(whole), 30000);
        const QStringList expected = listedRows(whole);
        QCOMPARE(fixture.stored(twin), plain);

        Dlg_Main w;
        fillSettings(w, user, QStringLiteral("pw-") + user, true, 3);
        int cancels = 0;
        for (int run = 0; run < 3; ++run) {
            // Cancel on the 7th bounce listed in the first two runs; the third runs to the end.
            int listed = 0;
            auto counting = std::make_shared<QMetaObject::Connection>();
            if (run < 2)
                *counting = QObject::connect(w.bounceList(), &BounceListModel::totalsChanged, &w, [&, counting, presses] {
                    if (++listed != 7)
                        return;
                    QObject::disconnect(*counting);
                    QTimer::singleShot(0, &w, [&w, &cancels, presses] {
                        ++cancels;
                        for (int p = 0; p < presses && !idle(w); ++p)
                            w.ToolbarMain()->StopButton->trigger();
                    });
                });
            w.PushConnect()->click();
            QTRY_VERIFY_WITH_TIMEOUT(idle(w), 30000);
            QObject::disconnect(*counting);
            if (run < 2) {
                // One Cancel waits for the server to delete what was marked; a second one does not.
                const QString log = w.ED_Log()->toPlainText();
                const QString afterCancel = log.mid(log.indexOf(QStringLiteral("Operation cancelled by user!")));
                QVERIFY2(!afterCancel.isEmpty(), qPrintable(log.right(1000)));
                QCOMPARE(afterCancel.contains(QStringLiteral("> QUIT")), presses == 1);
            }
        }
        QCOMPARE(cancels, 2);
        QCOMPARE(fixture.stored(user), plain);
        QCOMPARE(listedRows(w), expected);
    }

    void anotherProgramBetweenSessions_data()
    {
        QTest::addColumn<QString>("protocol");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("twin");
        QTest::addColumn<bool>("firstIsBounce"); // the message the other program removes
        QTest::newRow("POP3, a bounce taken") << "POP3" << "user65" << "user66" << true;
        QTest::newRow("POP3, a message that lists nothing taken") << "POP3" << "user67" << "user68" << false;
        QTest::newRow("IMAP, a bounce taken") << "IMAP" << "user69" << "user70" << true;
        QTest::newRow("IMAP, a message that lists nothing taken") << "IMAP" << "user71" << "user72" << false;
    }

    // Cancel while the server is frozen, then Stop again, which closes at once: the deletions are left
    // to the next session. Another program removes the first message meanwhile. Connect until done:
    // no message that lists nothing is deleted, and the list is that of an uninterrupted run.
    void anotherProgramBetweenSessions()
    {
        QFETCH(QString, protocol);
        QFETCH(QString, user);
        QFETCH(QString, twin);
        QFETCH(bool, firstIsBounce);
        QList<QByteArray> seeded{firstIsBounce ? bounce(40) : plainMail(41)};
        QList<QByteArray> plain; // as the other program leaves them
        for (int n = 1; n <= 40; ++n) {
            if (n % 5 == 0)
                plain << plainMail(n);
            seeded << (n % 5 == 0 ? plainMail(n) : bounce(n % 17 + 1));
        }
        fixture.seed(user, seeded);
        fixture.seed(twin, seeded);
        const bool imap = protocol == QLatin1String("IMAP");
        const auto fill = [&](Dlg_Main &w, const QString &account, quint16 port) {
            fillSettings(w, account, QStringLiteral("pw-") + account, true, 3); // 10 per connection
            w.ED_POPHostAddress()->setText(QStringLiteral("127.0.0.1:%1").arg(port));
            if (imap) {
                w.Popup_POPType()->setListIndex(2);
                w.ED_IMAPMailBox()->setText(QStringLiteral("INBOX"));
            }
        };

        Dlg_Main whole;
        fill(whole, twin, fixture.port(imap ? "imap" : "pop3"));
        whole.PushConnect()->click();
        QTRY_VERIFY_WITH_TIMEOUT(idle(whole), 30000);
        const QStringList expected = listedRows(whole);
        QCOMPARE(fixture.stored(twin), firstIsBounce ? plain : QList<QByteArray>{seeded.first()} + plain);

        FreezableRelay relay(fixture.port(imap ? "imap" : "pop3"));
        Dlg_Main w;
        fill(w, user, relay.port());
        int listed = 0;
        bool frozen = false;
        auto counting = std::make_shared<QMetaObject::Connection>();
        *counting = QObject::connect(w.bounceList(), &BounceListModel::totalsChanged, &w, [&, counting] {
            if (++listed != 7)
                return;
            QObject::disconnect(*counting);
            QTimer::singleShot(0, &w, [&] {
                relay.freeze();
                w.ToolbarMain()->StopButton->trigger();
                frozen = true;
            });
        });
        w.PushConnect()->click();
        QTRY_VERIFY_WITH_TIMEOUT(frozen, 30000);
        QVERIFY2(!idle(w), "the first Cancel waits for the server"); // for the command in hand
        w.ToolbarMain()->StopButton->trigger();
        QVERIFY(idle(w));
        relay.thaw();
        QVERIFY(!w.ED_Log()->toPlainText().contains(imap ? QStringLiteral("EXPUNGE") : QStringLiteral("> QUIT")));

        fixture.removeFirst(user);
        w.PushConnect()->click();
        QTRY_VERIFY_WITH_TIMEOUT(idle(w), 30000);
        QCOMPARE(fixture.stored(user), plain);
        QCOMPARE(listedRows(w), expected);
    }

    void keptMessagesRemovedBetweenSessions_data()
    {
        QTest::addColumn<QString>("protocol");
        QTest::addColumn<QString>("user");
        QTest::newRow("POP3") << "POP3" << "user73";
        QTest::newRow("IMAP") << "IMAP" << "user74";
    }

    // One whole session that deletes; another program removes the first kept messages and new ones
    // arrive. Connect: every new message is read, and only the new bounces leave the server.
    void keptMessagesRemovedBetweenSessions()
    {
        QFETCH(QString, protocol);
        QFETCH(QString, user);
        QList<QByteArray> seeded;
        QList<QByteArray> plain;
        for (int n = 1; n <= 30; ++n) {
            if (n % 3 == 0)
                plain << plainMail(n);
            seeded << (n % 3 == 0 ? plainMail(n) : bounce(n));
        }
        fixture.seed(user, seeded);
        const bool imap = protocol == QLatin1String("IMAP");
        Dlg_Main w;
        fillSettings(w, user, QStringLiteral("pw-") + user, true, 20);
        if (imap) {
            w.ED_POPHostAddress()->setText(QStringLiteral("127.0.0.1:%1").arg(fixture.port("imap")));
            w.Popup_POPType()->setListIndex(2);
            w.ED_IMAPMailBox()->setText(QStringLiteral("INBOX"));
        }
        w.PushConnect()->click();
        QTRY_VERIFY_WITH_TIMEOUT(idle(w), 30000);
        QCOMPARE(fixture.stored(user), plain);

        for (int n = 0; n < 6; ++n)
            fixture.removeFirst(user);
        QList<QByteArray> arriving;
        for (int n = 101; n <= 108; ++n)
            arriving << (n % 3 == 0 ? plainMail(n) : bounce(n));
        fixture.add(user, arriving);
        w.PushConnect()->click();
        QTRY_VERIFY_WITH_TIMEOUT(idle(w), 30000);
        QStringList expected;
        for (int n : {1, 2, 4, 5, 7, 8, 10, 11, 13, 14, 16, 17, 19, 20, 22, 23, 25, 26, 28, 29, 101, 103, 104, 106, 107})
            expected << QStringLiteral("rcpt%1@example.org").arg(n);
        expected.sort();
        QCOMPARE(listedAddresses(w), expected);
        const QList<QByteArray> left = plain.mid(6) + QList<QByteArray>{plainMail(102), plainMail(105), plainMail(108)};
        QCOMPARE(fixture.stored(user), left);
    }

    // A whole session on one mailbox; the Account ID typed for another that holds more messages than
    // the first one's start; Connect: every message of the other is read once. Typed back, with mail
    // arrived meanwhile: nothing of the first is skipped, and every bounce is listed once.
    void startBelongsToItsMailbox()
    {
        const QString first = QStringLiteral("user75");
        const QString second = QStringLiteral("user76");
        QList<QByteArray> plain[2]; // what each mailbox keeps
        QStringList bounces;
        const auto seeded = [&plain, &bounces](int box, int from, int to) {
            QList<QByteArray> out;
            for (int n = from; n <= to; ++n) {
                out << (n % 3 == 0 ? plainMail(n) : bounce(n));
                if (n % 3 == 0)
                    plain[box] << out.last();
                else
                    bounces << QStringLiteral("rcpt%1@example.org").arg(n);
            }
            return out;
        };
        fixture.seed(first, seeded(0, 1, 12)); // four kept: the next start is 5
        fixture.seed(second, seeded(1, 21, 36));
        const QByteArray changed = "Not the mailbox of the last session";
        Dlg_Main w;
        fillSettings(w, first, QStringLiteral("pw-") + first, true, 20);
        // Connect until done; the day's file holds every line the sessions of this Connect logged.
        qsizetype before = 0;
        const auto connect = [&w, &before] {
            before = todaysLogFile().size();
            w.PushConnect()->click();
        };
        const auto logged = [&before] { return todaysLogFile().mid(before); };
        const auto typeAccount = [&w](const QString &user) {
            w.ED_POPUserID()->clear();
            QTest::keyClicks(w.ED_POPUserID(), user);
            w.ED_POPPassword()->clear();
            QTest::keyClicks(w.ED_POPPassword(), QStringLiteral("pw-") + user);
        };
        connect();
        QTRY_VERIFY_WITH_TIMEOUT(idle(w), 30000);
        QCOMPARE(logged().count("> RETR "), 12);
        QCOMPARE(fixture.stored(first), plain[0]);

        typeAccount(second);
        connect();
        QTRY_VERIFY_WITH_TIMEOUT(idle(w), 30000);
        QCOMPARE(logged().count("> RETR "), 16);
        QCOMPARE(logged().count(changed), 1);
        QCOMPARE(fixture.stored(second), plain[1]);

        fixture.add(first, seeded(0, 41, 49));
        typeAccount(first);
        connect();
        QTRY_VERIFY_WITH_TIMEOUT(idle(w), 30000);
        QCOMPARE(logged().count("> RETR "), 4 + 9); // the kept messages read again
        QCOMPARE(logged().count(changed), 1);
        QCOMPARE(fixture.stored(first), plain[0]);
        bounces.sort();
        QCOMPARE(listedAddresses(w), bounces);
        for (int r = 0; r < w.LB_BounceList()->rowCount(); ++r) // none counted twice
            QCOMPARE(w.LB_BounceList()->cell(r, 4), QStringLiteral("1"));

        // Where the start was 1 already the line is said too: back on the first after a session on
        // the second that failed before it reported, and after the type menu.
        w.ED_POPUserID()->clear();
        QTest::keyClicks(w.ED_POPUserID(), second);
        w.ED_POPPassword()->clear();
        QTest::keyClicks(w.ED_POPPassword(), QStringLiteral("wrong"));
        connect();
        QTRY_VERIFY_WITH_TIMEOUT(idle(w), 30000);
        QCOMPARE(logged().count("> RETR "), 0);
        typeAccount(first);
        connect();
        QTRY_VERIFY_WITH_TIMEOUT(idle(w), 30000);
        QCOMPARE(logged().count("> RETR "), plain[0].size());
        QCOMPARE(logged().count(changed), 1);
        w.Popup_POPType()->setListIndex(2);
        w.ED_IMAPMailBox()->setText(QStringLiteral("INBOX"));
        w.ED_POPHostAddress()->setText(QStringLiteral("127.0.0.1:%1").arg(fixture.port("imap")));
        connect();
        QTRY_VERIFY_WITH_TIMEOUT(idle(w), 30000);
        QCOMPARE(logged().count(changed), 1);
        QCOMPARE(fixture.stored(first), plain[0]);
    }

    void resetStartsTheNextSessionAtTheFirstMessage()
    {
        QList<QByteArray> seeded;
        for (int n = 1; n <= 150; ++n)
            seeded << bounce(n);
        fixture.seed(QStringLiteral("user36"), seeded);

        Dlg_Main w;
        fillSettings(w, QStringLiteral("user36"), QStringLiteral("pw-user36"), false, 20);
        auto stopAfterFirstBounce = [&w](bool &stopped) {
            afterFirstBounce(w, [&w, &stopped] {
                w.ToolbarMain()->StopButton->trigger();
                stopped = true;
            });
        };
        bool stopped = false;
        stopAfterFirstBounce(stopped);
        w.PushConnect()->click();
        QTRY_VERIFY_WITH_TIMEOUT(stopped && idle(w), 30000);
        QVERIFY(w.POP3_MailBoxPointer > 1);

        w.ToolbarMain()->ResetButton->trigger();
        QCOMPARE(w.POP3_MailBoxPointer, 1);
        LogWriter::waitWritten();
        QFile pointerLog(QDir(App()->Folder_ConnectionLogs).filePath(QStringLiteral("Pointer Log 2026-12-14.log")));
        QVERIFY(pointerLog.open(QIODevice::ReadOnly));
        QVERIFY(pointerLog.readAll().contains("[--------] ~ Pointer reseted by user (Pointer = 1)\n"));

        stopped = false;
        stopAfterFirstBounce(stopped);
        w.PushConnect()->click();
        QTRY_VERIFY_WITH_TIMEOUT(stopped && idle(w), 30000);
        QVERIFY2(w.ED_Log()->toPlainText().contains(QStringLiteral("> RETR 1\n")), qPrintable(w.ED_Log()->toPlainText().left(2000)));
    }

    void wrongPasswordGivesTheErrorStatus()
    {
        fixture.seed(QStringLiteral("user34"), {bounce(1)});
        int beeps = 0;
        moToolbox::AlertSeam::get().beep = [&] { ++beeps; };
        Dlg_Main w;
        fillSettings(w, QStringLiteral("user34"), QStringLiteral("not-the-password"), true, 20);
        w.PushConnect()->click();
        QTRY_VERIFY_WITH_TIMEOUT(idle(w), 30000);
        QCOMPARE(w.StatusMessage()->palette().color(QPalette::Active, QPalette::WindowText), QColor(200, 52, 0));
        QVERIFY2(w.StatusMessage()->text().contains(QStringLiteral("Authentication failed")), qPrintable(w.StatusMessage()->text()));
        QVERIFY(beeps >= 1);
        QCOMPARE(w.LB_BounceList()->rowCount(), 0);
        QVERIFY(!w.ED_Log()->toPlainText().contains(QStringLiteral("not-the-password")));
        QVERIFY(!w.StatusMessage()->text().contains(QStringLiteral("not-the-password")));
        QCOMPARE(fixture.stored(QStringLiteral("user34")).size(), 1);
    }

    void windowClosedWhileItsSessionRuns()
    {
        QList<QByteArray> seeded;
        for (int n = 1; n <= 150; ++n)
            seeded << bounce(n);
        fixture.seed(QStringLiteral("user35"), seeded);

        QPointer<Dlg_Main> w = new Dlg_Main;
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->show();
        fillSettings(*w, QStringLiteral("user35"), QStringLiteral("pw-user35"), true, 20);
        afterFirstBounce(*w, [w] {
            w->Document_HasChanged(false); // no question about saving
            w->close();
        });
        w->PushConnect()->click();
        QTRY_VERIFY_WITH_TIMEOUT(w.isNull(), 30000);
        // Whatever the server still sends reaches no window; the deletions were never committed.
        QTest::qWait(500);
        QCOMPARE(fixture.stored(QStringLiteral("user35")).size(), 150);
    }

    // A relay that offers PIPELINING but closes the connection at the 10th command of a pipeline: the
    // window keeps what a session learned of it and hands it to the next, which asks it nothing in a
    // pipeline, nor CAPA.
    void brokenPipelineIsRememberedByTheWindow()
    {
        ScriptServer server;
        FakePop3 pop(server);
        pop.uidl = false; // every session proves its start by the headers, in a pipeline where it may
        pop.pipelining = true;
        for (int n = 1; n <= 20; ++n)
            pop.messages << plainMail(n);
        QSet<int> closed;
        QHash<int, int> pipelined; // by connection: commands that came in one read with others
        pop.intercept = [&](int connection, const QByteArray &line) -> std::optional<Reply> {
            if (closed.contains(connection))
                return Reply::silence();
            if (server.readLines > 1 && ++pipelined[connection] == 10) {
                closed.insert(connection);
                return Reply::dropAfter();
            }
            return std::nullopt;
        };
        Dlg_Main w;
        w.show();
        QTest::keyClicks(w.ED_POPHostAddress(), QStringLiteral("127.0.0.1:%1").arg(server.port()));
        w.Popup_POPType()->setListIndex(0);
        w.Popup_POPSSL()->setListIndex(0);
        QTest::keyClicks(w.ED_POPUserID(), QStringLiteral("bob"));
        QTest::keyClicks(w.ED_POPPassword(), QStringLiteral("secret"));
        w.CK_Skip()->setChecked(false);
        w.CK_Delete()->setChecked(false);
        w.CheckLogOutput()->setChecked(true);
        const auto session = [&] {
            w.PushConnect()->click();
            QTRY_VERIFY_WITH_TIMEOUT(idle(w), 60000);
        };
        session(); // read from the first message: no header to ask
        for (int n = 1; n <= 3; ++n)
            pop.messages << bounce(n);

        int first = server.connections();
        session();
        QVERIFY2(!pipelined.isEmpty() && !closed.isEmpty(), "the pipeline was never broken");
        QCOMPARE(listedAddresses(w), expectedAddresses(1, 3));

        // Of another header: one of a header handed on, and about its size, is taken as handled.
        pop.messages << bounce(4).replace("Date: Sun, 13 Dec", "Date: Mon, 14 Dec");
        first = server.connections();
        session();
        QCOMPARE(listedAddresses(w), expectedAddresses(1, 4));
        for (int c = first; c < server.connections(); ++c) {
            QVERIFY2(!pipelined.contains(c), qPrintable(QStringLiteral("connection %1 pipelined %2 commands").arg(c).arg(pipelined[c])));
            QVERIFY(!server.wire.at(c).contains("CAPA"));
        }
    }

    // An IMAP server that answers SELECT with short untagged lines without end: the session ends with
    // the too-long error, the day's file gains a bounded log at no open per line, and the window
    // answers throughout.
    void endlessRepliesKeepTheWindowAnswering()
    {
        ScriptServer server;
        FakeImap imap(server);
        imap.messages = {bounce(1)};
        QByteArray flood;
        while (flood.size() < 1024 * 1024)
            flood += "* 1 RECENT\r\n";
        imap.intercept = [&flood](int, const QByteArray &, const QByteArray &line) -> std::optional<Reply> {
            if (line.split(' ').value(1) == "SELECT")
                return Reply::send(flood);
            return std::nullopt;
        };
        Dlg_Main w;
        w.show();
        QTest::keyClicks(w.ED_POPHostAddress(), QStringLiteral("127.0.0.1:%1").arg(server.port()));
        w.Popup_POPType()->setListIndex(2);
        w.ED_IMAPMailBox()->setText(QStringLiteral("INBOX"));
        w.Popup_POPSSL()->setListIndex(0);
        QTest::keyClicks(w.ED_POPUserID(), QStringLiteral("bob"));
        QTest::keyClicks(w.ED_POPPassword(), QStringLiteral("secret"));
        w.CK_Skip()->setChecked(false);
        w.CheckLogOutput()->setChecked(true);
        const qsizetype before = todaysLogFile().size();
        OpenCounter files(App()->Folder_ConnectionLogs);

        // The longest time between two ticks of a 10 ms timer is the longest the window did not answer:
        // the bound only tells a window that hangs from a slow machine (bench_limits prints the figure).
        QElapsedTimer clock;
        qint64 last = 0;
        qint64 longest = 0;
        QTimer ticks;
        ticks.setInterval(10);
        connect(&ticks, &QTimer::timeout, this, [&] {
            longest = qMax(longest, clock.elapsed() - last);
            last = clock.elapsed();
        });
        clock.start();
        ticks.start();
        w.PushConnect()->click();
        QTRY_VERIFY_WITH_TIMEOUT(idle(w), 60000);
        ticks.stop();
        // The session's lines went to the file it held open, not one open each.
        QVERIFY2(files.opens(kTodaysLog) <= 2, qPrintable(QString::number(files.opens(kTodaysLog))));
        QVERIFY2(longest < 30000, qPrintable(QStringLiteral("the window did not answer for %1 ms").arg(longest)));

        QVERIFY2(w.StatusMessage()->text().contains(QStringLiteral("Message too long")), qPrintable(w.StatusMessage()->text()));
        const QByteArray added = todaysLogFile().mid(before);
        QVERIFY(added.contains(" ~ Status: Replies to one command past 1000 lines or 262144 bytes\r\n"));
        QVERIFY2(added.count('\n') < 1100, qPrintable(QString::number(added.count('\n'))));
        QCOMPARE(w.LB_BounceList()->rowCount(), 0);
    }
};

int main(int argc, char **argv)
{
    Main app(argc, argv);
    TestSessionWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_sessionwindow.moc"
