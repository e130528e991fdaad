// A session and the window's event receiver outliving each other: a receiver destroyed during a session
// (also inside one of its own events) is never called again and the session falls silent, and a
// session released with deleteLater() from inside its own Finish or Reconnect event ends cleanly.
#include "MailTestSupport.h"

#include "base/AppFolders.h"
#include "base/Clock.h"

#include <QPointer>
#include <QTest>

namespace {

cServerSettings pop3Settings()
{
    cServerSettings s = scriptedAccount(QStringLiteral("POP3"));
    s.MessagesPerSession = 100;
    s.DeleteBounces = true;
    return s;
}

// A receiver that destroys itself (through its owner) inside the named event, and counts every call
// made on it, before and after.
class VanishingHandler : public cInterfaceHandler
{
public:
    VanishingHandler(std::unique_ptr<VanishingHandler> *owner, QString at, int *calls)
        : m_owner(owner), m_at(std::move(at)), m_calls(calls)
    {
    }

protected:
    void Finish() override { hit(QStringLiteral("Finish")); }
    void UpdateStatusMsg(const QString &, qint64) override { hit(QStringLiteral("UpdateStatusMsg")); }
    void LogConnection(const QString &text, qint64) override
    {
        // The first reply line logged is the greeting; the message's status line comes later.
        hit(text.startsWith(QLatin1String("+OK 2 octets")) ? QStringLiteral("LogRetr") : QStringLiteral("LogConnection"));
    }
    void SetProgressBar(qint64, qint64) override { hit(QStringLiteral("SetProgressBar")); }
    bool NewMessage(const QByteArray &) override
    {
        hit(QStringLiteral("NewMessage"));
        return true; // a bounce: deletion would follow
    }
    void Reconnect(const MailboxPointerState &) override { hit(QStringLiteral("Reconnect")); }
    void PointerUpdate(const MailboxPointerState &) override { hit(QStringLiteral("PointerUpdate")); }

private:
    // Nothing of this object is touched after the reset.
    void hit(const QString &event)
    {
        ++*m_calls;
        if (event == m_at)
            m_owner->reset();
    }

    std::unique_ptr<VanishingHandler> *m_owner;
    QString m_at;
    int *m_calls;
};

} // namespace

class TestLifetime : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(AppFolders::ensure());
        Clock::setFixed(pinnedMoment());
    }

    void receiverGoneInsideItsEvent_data();
    void receiverGoneInsideItsEvent();
    void receiverGoneBetweenEvents();
    void releasedFromItsOwnEvent_data();
    void releasedFromItsOwnEvent();
};

void TestLifetime::receiverGoneInsideItsEvent_data()
{
    QTest::addColumn<QString>("event");
    QTest::addColumn<QString>("lastLine"); // the last command the server receives
    QTest::newRow("log of the greeting") << "LogConnection" << "";
    QTest::newRow("log of the message's status line") << "LogRetr" << "RETR 1";
    QTest::newRow("the message itself: no DELE") << "NewMessage" << "RETR 1";
    QTest::newRow("progress") << "SetProgressBar" << "LIST";
}

void TestLifetime::receiverGoneInsideItsEvent()
{
    QFETCH(QString, event);
    QFETCH(QString, lastLine);
    ScriptServer server;
    FakePop3 pop(server);
    pop.messages = {"B1", "B2"};
    int calls = 0;
    std::unique_ptr<VanishingHandler> handler;
    handler = std::make_unique<VanishingHandler>(&handler, event, &calls);
    MAIL_Socket session(handler.get(), pop3Settings(), 0, MailboxPointerState());
    session.setTimeouts(1000, 1000);
    session.connectToServer(QStringLiteral("127.0.0.1"), server.port());
    QTRY_VERIFY_WITH_TIMEOUT(!handler, 30000);
    const int callsWhenGone = calls;
    QTest::qWait(1500); // past the time-outs: a session still running would report them
    QCOMPARE(calls, callsWhenGone);
    QCOMPARE(server.wire.value(0).value(server.wire.value(0).size() - 1), lastLine.toLatin1());
    QVERIFY(!session.isConnected());
    QCOMPARE(pop.messages.size(), 2);
}

void TestLifetime::receiverGoneBetweenEvents()
{
    ScriptServer server;
    FakePop3 pop(server);
    pop.messages = {"B1"};
    auto handler = std::make_unique<RecordingHandler>();
    pop.intercept = [&](int, const QByteArray &line) -> std::optional<Reply> {
        if (!line.startsWith("RETR"))
            return std::nullopt;
        handler.reset(); // the window closes while the message is on its way
        Reply r = Reply::split({"+OK 2 octets\r\n", "B1\r\n.\r\n"});
        return r;
    };
    QPointer<MAIL_Socket> session = new MAIL_Socket(handler.get(), pop3Settings(), 0, MailboxPointerState());
    session->connectToServer(QStringLiteral("127.0.0.1"), server.port());
    QTRY_VERIFY_WITH_TIMEOUT(!handler, 30000);
    QTRY_VERIFY_WITH_TIMEOUT(!session->isConnected(), 30000);
    QTest::qWait(100);
    QCOMPARE(server.wire.value(0).last(), QByteArray("RETR 1"));
    delete session;
}

void TestLifetime::releasedFromItsOwnEvent_data()
{
    QTest::addColumn<QString>("event");
    QTest::newRow("Finish") << "finish";
    QTest::newRow("Reconnect") << "reconnect";
}

void TestLifetime::releasedFromItsOwnEvent()
{
    QFETCH(QString, event);
    ScriptServer server;
    FakePop3 pop(server);
    pop.messages = {"K1", "K2"};
    if (event == "reconnect")
        pop.intercept = [](int, const QByteArray &line) -> std::optional<Reply> {
            return line == "RETR 2" ? std::optional<Reply>(Reply::dropAfter()) : std::nullopt;
        };
    RecordingHandler h;
    QPointer<MAIL_Socket> session = new MAIL_Socket(&h, pop3Settings(), 0, MailboxPointerState());
    h.onFinish = [&] { session->deleteLater(); };
    h.onReconnect = [&](const MailboxPointerState &) { session->deleteLater(); };
    session->connectToServer(QStringLiteral("127.0.0.1"), server.port());
    QTRY_VERIFY_WITH_TIMEOUT(!session, 30000);
    QCOMPARE(h.events.filter(event).size(), 1);
    QCOMPARE(h.pointerReports().last(), event == "finish" ? QString("finish") : h.events.filter("reconnect").first());
    QCOMPARE(h.messages.size(), event == "finish" ? 2 : 1);
}

QTEST_GUILESS_MAIN(TestLifetime)
#include "tst_mailbox_lifetime.moc"
