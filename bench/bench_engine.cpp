// Engine throughput: messages per second over a generated corpus of varied bounces in the shapes of
// the test fixtures (notifications with one and two records, free-text bounces cut at a marker,
// phrase-only texts, unsubscribe requests and plain mail that is no bounce).
// With "--large MB" instead: the time and peak memory of one message of that many megabytes (a short
// free-text bounce, then lines of one shape: 998 letters, words with addresses, or "@" signs only).
// With "--costly [number ...]": the time, rows and log lines of each costly message of CostlyMessages.h
// (or of those numbered, from 1), and the time of finding the address in one word of 1 MB of "@" signs
// (a dredged quoted list's line at its length limit).
#include "BenchSupport.h"
#include "CostlyMessages.h"
#include "QuietEngineWindow.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <cstdio>

#include "base/AppFolders.h"
#include "bouncelist/BounceListModel.h"
#include "engine/BounceEngine.h"
#include "mailtext/MailParsingLib_v2.h"

namespace {

// makeMessage indexes these by i % 8 and kPhrases by i % 9, so a changed table length needs the
// matching modulus changed there. The shape is picked by i % 6, which ties the three together:
// shape 0 has even i only, so it meets codes 0, 2, 4 and 6 with phrases 0, 3 and 6, 12 pairs in
// all.
const char *const kCodes[] = {"5.1.1", "5.0.0", "4.2.2", "5.2.1", "5.7.1", "4.4.7", "5.9.9", "5.5.4"};
const char *const kPhrases[] = {"No such user here", "Mailbox is full", "quota exceeded", "relay not permitted",
                                "Unrouteable address", "This account has been disabled", "message scored high",
                                "retry timeout exceeded", "sorry, it did not work"};
const char *const kSubjects[] = {"Undelivered Mail Returned to Sender", "failure notice", "Returned mail: see transcript",
                                 "Delivery Status Notification (Failure)", "Mail delivery failed"};

// Each line is 81 bytes with its CRLF, so filler(8) adds 648 bytes; n of 0 gives an empty text.
QByteArray filler(int n)
{
    QByteArray text;
    for (int i = 0; i < n; ++i)
        text += "Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor.\r\n";
    return text;
}

// The result depends on i alone, so runs with the same count measure the same corpus. i must not
// be negative, as its remainders index the tables.
QByteArray makeMessage(int i)
{
    const QByteArray user = "user" + QByteArray::number(i % 7000) + "@example" + QByteArray::number(i % 97) + ".org";
    const QByteArray code = kCodes[i % 8];
    const QByteArray phrase = kPhrases[i % 9];
    // The minute runs from 10 to 59, so it has two digits without padding.
    const QByteArray date = "Date: Fri, 13 Mar 2026 10:" + QByteArray::number(10 + i % 50) + ":30 +0000\r\n";
    // The six shapes take turns, so the default 12000 messages hold 2000 of each.
    switch (i % 6) {
    case 0: // notification, one record
        // The boundary carries i and must read the same in the header, before each part and in the
        // closing line. Here it is quoted and on a folded header line; the next shape writes it
        // bare.
        return "Return-Path: <>\r\n" + date + "From: MAILER-DAEMON@mx.example.com\r\nSubject: " + kSubjects[0]
            + "\r\nContent-Type: multipart/report; report-type=delivery-status;\r\n\tboundary=\"B" + QByteArray::number(i)
            + "\"\r\n\r\n--B" + QByteArray::number(i) + "\r\nContent-Type: text/plain\r\n\r\n" + filler(8) + "<" + user
            + ">: " + phrase + "\r\n\r\n--B" + QByteArray::number(i)
            + "\r\nContent-Type: message/delivery-status\r\n\r\nReporting-MTA: dns; mx.example.com\r\n\r\nFinal-Recipient: rfc822; "
            + user + "\r\nAction: failed\r\nStatus: " + code + "\r\nDiagnostic-Code: smtp; 550 " + code + " " + phrase
            + "\r\n\r\n--B" + QByteArray::number(i) + "\r\nContent-Type: text/rfc822-headers\r\n\r\nFrom: news@lists.example.com\r\nTo: "
            + user + "\r\nSubject: news\r\n\r\n--B" + QByteArray::number(i) + "--\r\n";
    case 1: // notification, two records, one delayed
        // The second recipient is the first with a "b" in front, so the two records name different
        // addresses. Action stands before Final-Recipient and no space follows "rfc822;", unlike
        // in the shape above.
        return "From: Mail Delivery System <Mailer-Daemon@relay.example.net>\r\n" + date + "Subject: " + kSubjects[4]
            + "\r\nContent-Type: multipart/report; report-type=\"delivery-status\"; boundary=E" + QByteArray::number(i)
            + "\r\n\r\n--E" + QByteArray::number(i) + "\r\nContent-type: text/plain\r\n\r\n" + filler(6) + "\r\n--E"
            + QByteArray::number(i) + "\r\nContent-type: message/delivery-status\r\n\r\nReporting-MTA: dns; relay\r\n\r\nAction: failed\r\nFinal-Recipient: rfc822;"
            + user + "\r\nStatus: " + code + "\r\n\r\nAction: delayed\r\nFinal-Recipient: rfc822;b" + user
            + "\r\nStatus: 4.2.2\r\n\r\n--E" + QByteArray::number(i) + "--\r\n";
    case 2: // free text cut at a marker
        // The subject is wrapped in QByteArray because two plain character pointers cannot be
        // joined with +.
        return "From: MAILER-DAEMON@mx.example.net\r\nTo: news@lists.example.com\r\nSubject: " + QByteArray(kSubjects[1]) + "\r\n" + date
            + "\r\nHi. This is the qmail-send program at mx.example.net.\r\n<" + user + ">:\r\n" + phrase + " (#" + code
            + ")\r\n\r\n--- Below this line is a copy of the message.\r\n\r\nReturn-Path: <news@lists.example.com>\r\n" + filler(20);
    case 3: // free text, phrase table over the whole body
        // There is no marker or status code here, and the telling line sits between two blocks of
        // 972 bytes.
        return "From: postmaster@mail.example.de\r\nTo: news@lists.example.com\r\nSubject: " + QByteArray(kSubjects[2]) + " "
            + QByteArray::number(i) + "\r\n" + date + "\r\n" + filler(12) + "The address " + user + " failed: " + phrase + "\r\n" + filler(12);
    case 4: // unsubscribe request matched by a sender rule
        // The subject has to stay in step with the value of the rule set up in main.
        return "From: Reader <" + user + ">\r\nTo: news@lists.example.com\r\nSubject: Unsubscribe\r\n" + date + "\r\nPlease remove me.\r\n";
    default: // ordinary mail, no bounce
        return "From: friend@example.com\r\nTo: news@lists.example.com\r\nSubject: Lunch " + QByteArray::number(i) + "\r\n" + date
            + "\r\n" + filler(10);
    }
}

} // namespace

// Whole lines are added until size is reached, so the result may run over by less than one line.
// The line must not be empty, or the loop would not end; a size below that of the opening bounce
// returns just that bounce.
QByteArray largeMessage(qint64 size, const QByteArray &line)
{
    QByteArray message = "From: MAILER-DAEMON@mx.example.net\r\nTo: news@lists.example.com\r\n"
                         "Subject: failure notice\r\n\r\n<gone@example.net>: No such user here\r\n\r\n"
                         "--- Below this line is a copy of the message.\r\n\r\n";
    // Room for the overshoot is included, so appending does not reallocate and copy a message of
    // many megabytes.
    message.reserve(size + line.size());
    while (message.size() < size)
        message += line;
    return message;
}

void runLarge(BounceEngine &engine, BounceListModel &list, qint64 megabytes)
{
    QByteArray addresses;
    // The current length serves as the number, which makes each address different: reader0,
    // reader20, reader41. The loop stops at 1006 bytes, the first length that is not below 990.
    while (addresses.size() < 990)
        addresses += "reader" + QByteArray::number(addresses.size()) + "@example.org ";
    const struct {
        const char *shape;
        QByteArray line;
    } shapes[] = {{"998 letters", QByteArray(998, 'w') + "\r\n"},
                  {"words with addresses", addresses + "\r\n"},
                  {"@ signs only", QByteArray(998, '@') + "\r\n"}};
    for (const auto &s : shapes) {
        // The message is built before memory is read, so "resident before" already includes it and
        // the rise to the peak comes from handling it.
        const QByteArray message = largeMessage(megabytes * 1024 * 1024, s.line);
        const long before = statusKiB("VmRSS:");
        // Without the reset, the peak could stem from an earlier shape; if it fails, the printed
        // line says so.
        const bool reset = resetPeak();
        QElapsedTimer timer;
        timer.start();
        const bool bounce = engine.POP3_GetMessage(message);
        const double seconds = timer.nsecsElapsed() / 1e9;
        std::printf("engine, one message of %lld MB, %s: %.3f s, bounce %d, rows %d, resident %ld MB before, "
                    "peak %ld MB%s\n",
                    (long long)megabytes, s.shape, seconds, int(bounce), list.rowCount(), before / 1024,
                    peakResidentKiB() / 1024, reset ? "" : " (peak of the whole run)");
        std::fflush(stdout);
    }
}

// chosen holds numbers from 1; an empty list means all messages. A number that fits no message is
// passed over silently.
void runCostly(QuietEngineWindow &window, const QList<int> &chosen)
{
    const QList<CostlyMessage> all = CostlyMessages::all();
    for (int i = 0; i < all.size(); ++i) {
        if (!chosen.isEmpty() && !chosen.contains(i + 1))
            continue;
        const CostlyMessage &c = all.at(i);
        // A fresh list and engine for each message keep earlier rows out of its count. The window
        // is shared, so its log lines are taken as a difference instead.
        BounceListModel list;
        BounceEngine engine(window, list);
        const qint64 linesBefore = window.logLines;
        QElapsedTimer timer;
        timer.start();
        const bool bounce = engine.POP3_GetMessage(c.message);
        const double seconds = timer.nsecsElapsed() / 1e9;
        std::printf("engine, %d. %s (%lld bytes): %.3f s, bounce %d, rows %d, log lines %lld\n", i + 1, c.shape,
                    (long long)c.message.size(), seconds, int(bounce), list.rowCount(),
                    (long long)(window.logLines - linesBefore));
        std::fflush(stdout);
    }
    // The single-word timing belongs to the full run only.
    if (!chosen.isEmpty())
        return;
    const QString word(1024 * 1024, QLatin1Char('@'));
    QElapsedTimer timer;
    timer.start();
    MailParsingLib_v2::ExtractMailFromText(word);
    std::printf("address of one word of 1 MB of \"@\": %.3f s\n", timer.nsecsElapsed() / 1e9);
}

int main(int argc, char **argv)
{
    // main owns this directory and deletes it before each of its three returns; a new return needs
    // the same.
    QTemporaryDir *home = benchHome();
    QCoreApplication app(argc, argv);
    AppFolders::ensure();
    const bool large = argc > 2 && QByteArray(argv[1]) == "--large";
    const bool costly = argc > 1 && QByteArray(argv[1]) == "--costly";
    // The two special modes build no corpus, which would otherwise add to their memory figures.
    const int count = large || costly ? 0 : argc > 1 ? std::atoi(argv[1]) : 12000;

    // The corpus is complete before the timer starts, so generating it costs no measured time.
    QList<QByteArray> corpus;
    qint64 bytes = 0;
    for (int i = 0; i < count; ++i) {
        corpus << makeMessage(i);
        bytes += corpus.last().size();
    }

    QuietEngineWindow window;
    // The rule goes into the window before any engine is created, and it is present in all three
    // modes.
    RuleLine unsubscribe;
    unsubscribe.active = true;
    unsubscribe.field = RuleLines::FieldSubject;
    unsubscribe.op = RuleLines::OpIsEqualTo;
    unsubscribe.value = QStringLiteral("unsubscribe");
    unsubscribe.source = RuleLines::SourceSender;
    window.rules << unsubscribe;

    BounceListModel list;
    BounceEngine engine(window, list);
    if (large) {
        runLarge(engine, list, std::atoll(argv[2]));
        delete home;
        return 0;
    }
    if (costly) {
        QList<int> chosen;
        for (int i = 2; i < argc; ++i)
            chosen << std::atoi(argv[i]);
        runCostly(window, chosen);
        delete home;
        return 0;
    }
    QElapsedTimer timer;
    timer.start();
    int bounces = 0;
    // Each true result adds 1, so this counts messages, not recipients: a notification with two
    // records adds 1 at most.
    for (const QByteArray &message : corpus)
        bounces += engine.POP3_GetMessage(message);
    const double seconds = timer.nsecsElapsed() / 1e9;

    std::printf("engine: %d messages (%.1f MB), %d bounces, %d rows, daily log written\n", count, bytes / 1e6, bounces,
                list.rowCount());
    // The target is only printed and does not affect the exit code. For 12000 messages it means
    // 2.4 s or less.
    std::printf("engine: %.3f s, %.0f messages/s (target >= 5000/s)\n", seconds, count / seconds);
    // The peak is not reset in this mode, so it includes the corpus held in memory.
    std::printf("engine: peak resident memory %ld KiB\n", peakResidentKiB());
    delete home;
    return 0;
}
