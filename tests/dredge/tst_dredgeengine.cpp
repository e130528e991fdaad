#include "base/AppFolders.h"
#include "base/Clock.h"
#include "base/FileTypes.h"
#include "base/LogWriter.h"
#include "bouncelist/BounceListModel.h"
#include "bouncelist/DailyBounceLog.h"
#include "dredge/DredgeFile.h"
#include "dredge/DredgeJob.h"
#include "dredge/DredgeLineReader.h"
#include "dredge/DredgeSink.h"
#include "dredge/DredgeText.h"
#include "engine/BounceEngine.h"
#include "engine/BounceEngineWindow.h"
#include "engine/EngineTestWindow.h"
#include "support/Sweep.h"
#include "text/CatalogKeys.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <array>
#include <functional>
#include <optional>

#include "support/TestFiles.h"
#include "support/SampleBounces.h"

namespace {

// The window as the engine sees it: no rules, no exclusions, no list server.
class QuietWindow : public BounceEngineWindow {
public:
    void Interface_UpdateStatus(const QString &, qint64, bool) override {}
    void POP3_Log(const QString &text, qint64) override { log << text; }
    QList<RuleLine> rulesSnapshot() const override { return {}; }
    bool skipAllRules() const override { return skip; }
    void Document_HasChanged(bool) override {}
    QStringList emailExclusion() const override { return {}; }
    QString remoteListManagerAddress() const override { return QStringLiteral("http://127.0.0.1:9/notify"); }
    QStringList log;
    bool skip = false;
};

// Passes everything on to the window's sink and keeps the size of the largest message.
class MeasuringSink : public DredgeSink {
public:
    explicit MeasuringSink(DredgeSink &next) : m_next(next) {}
    bool POP3_GetMessage(const QByteArray &start, qint64 size) override
    {
        ++messages;
        largest = qMax(largest, start.size());
        return m_next.POP3_GetMessage(start, size);
    }
    std::unique_ptr<BounceEngine::TextListing> POP3_GetText(const QByteArray &text) override
    {
        ++texts;
        largest = qMax(largest, text.size());
        return m_next.POP3_GetText(text);
    }
    void Bounce_Add(const QString &address, const QString &status, const QDateTime &date, const QString &token,
                    BounceListModel::DailyLog log) override
    {
        m_next.Bounce_Add(address, status, date, token, log);
    }
    void log(const QString &line) override { m_next.log(line); }
    std::shared_ptr<const BounceVerdict::Settings> verdictSettings() const override { return m_next.verdictSettings(); }

    int messages = 0;
    int texts = 0;
    qsizetype largest = 0;

private:
    DredgeSink &m_next;
};

const QDateTime kMoment(QDate(2026, 12, 14), QTime(10, 11, 12));

// A saved bounce of the engine's tests, with its line ends as saved.
QByteArray savedBounce(const QString &name)
{
    QFile f(QStringLiteral(QUORVANE_TEST_SOURCE_DIR "/../engine/fixtures/") + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The saved bounces the generators join: closed delivery reports, and those left open.
QStringList joinedBounceNames()
{
    return {"dsn-expired.eml",          "dsn-mailbox-file.eml",       "dsn-pipe-command.eml",
            "dsn-pipe.eml",             "dsn-recipient-list.eml",     "exim-two-recipients.eml",
            "gmail-code-not-in-table.eml", "original-from-report.eml", "postfix-dsn.eml",
            "sendmail-local-returned-reply.eml", "sendmail-local-unknown.eml",
            // left open: free text as qmail and Exim write it, reports cut short
            "qmail-free-text.eml",      "exim-free-text.eml",         "free-text-dash-line.eml",
            "free-text-original-message.eml", "dsn-cut-short.eml"};
}

// A message as an mboxrd writer puts it in a mailbox file: each line that begins "From " after any
// number of ">" gets one more ">".
QByteArray mboxrdEscaped(const QByteArray &message)
{
    static const QRegularExpression fromLine(QStringLiteral("^(>*From )"), QRegularExpression::MultilineOption);
    return QString::fromLatin1(message).replace(fromLine, QStringLiteral(">\\1")).toLatin1();
}

// A free-text bounce of a mail system, its body given.
QByteArray freeTextBounce(const QByteArray &body)
{
    return "From: MAILER-DAEMON@mx.example.com (Mail Delivery System)\n"
           "Date: Fri, 20 Mar 2026 10:00:00 +0000\n"
           "Subject: Undelivered Mail Returned to Sender\n"
           "To: news@lists.example.com\n\n"
        + body;
}

// A message as mail programs forward it inline, under their marker line: of its header only the
// From:, Date:, Subject: and To: lines they show, then an empty line and its body.
QByteArray forwardedInline(const QByteArray &message)
{
    const qsizetype body = message.indexOf("\n\n");
    QByteArray out;
    for (const QByteArray &line : message.left(body).split('\n'))
        for (const char *shown : {"From:", "Date:", "Subject:", "To:"})
            if (line.startsWith(shown))
                out += line + '\n';
    return out + message.mid(body + 1);
}

// A newsletter's text of at least size bytes: prose, no address, no field.
QByteArray newsletterText(qsizetype size)
{
    static const QByteArray kLine("The spring fair opens on Saturday at ten; the members' stands are in the main hall.\n");
    QByteArray text;
    text.reserve(size + kLine.size());
    while (text.size() < size)
        text += kLine;
    return text;
}

// A plain-text bounce (no Content-Type, no end it is known by) that names one recipient, then returns
// the newsletter sent to it, whose text is body.
QByteArray plainBounceReturning(const QByteArray &recipient, const QByteArray &body)
{
    return freeTextBounce("This is the mail system at host mx.example.com.\n\n"
                          "I'm sorry to have to inform you that your message could not\n"
                          "be delivered to one or more recipients.\n\n<"
                          + recipient
                          + ">: host mx.example.org said: 550 5.1.1 User unknown\n\n"
                            "--- Below this line is a copy of the message.\n\n"
                            "Return-Path: <news@lists.example.com>\n"
                            "From: News <news@lists.example.com>\nTo: "
                          + recipient + "\nSubject: March news\nDate: Fri, 20 Mar 2026 09:00:00 +0000\n\n" + body);
}

// The out-of-office reply of a reader of a mailing, as a user saves the mailing's replies.
QByteArray outOfOfficeReply(int reader)
{
    const QByteArray n = QByteArray::number(reader);
    return "From: Reader " + n + " <reader" + n + "@example.net>\nTo: news@lists.example.com\n"
           "Date: Fri, 20 Mar 2026 10:" + QByteArray::number(10 + reader % 50) + ":00 +0000\n"
           "Subject: Automatic reply: March news\nAuto-Submitted: auto-replied\n\n"
           "I am out of the office until 30 March and will read your message on my return.\n";
}

// A mailing list's digest as it is mailed: a table of contents, then each entry's fields and text under
// a line of dashes.
QByteArray digestOf(int entries)
{
    QByteArray digest = "From: news-request@lists.example.com\nTo: news@lists.example.com\n"
                        "Date: Sat, 21 Mar 2026 06:00:00 +0000\nSubject: News Digest, Vol 12, Issue 3\n\n"
                        "Send News mailing list submissions to\n\tnews@lists.example.com\n\nToday's Topics:\n\n";
    for (int i = 1; i <= entries; ++i)
        digest += "   " + QByteArray::number(i) + ". Re: March news (Reader " + QByteArray::number(i) + ")\n";
    digest += "\n\n----------------------------------------------------------------------\n\n";
    for (int i = 1; i <= entries; ++i) {
        const QByteArray n = QByteArray::number(i);
        digest += "Message: " + n + "\nDate: Fri, 20 Mar 2026 11:00:00 +0000\nFrom: Reader " + n + " <reader" + n
            + "@example.net>\nTo: news@lists.example.com\nSubject: Re: March news\nMessage-ID: <" + n
            + ".digest@example.net>\n\nThanks for the news; see you at the fair.\n\n\n"
              "------------------------------\n\n";
    }
    return digest + "End of News Digest, Vol 12, Issue 3\n***********************************\n";
}

QByteArray withCrLf(QByteArray text)
{
    return text.replace("\r\n", "\n").replace("\n", "\r\n");
}

// Saved bounces joined at random in a form a mail program or an editor writes: a mailbox file (mboxo,
// mboxrd, mboxcl, Thunderbird's) or one text after another (as cat joins them, or joined by an empty line
// or a joining line); each bounce after its own envelope lines or none; a byte-order mark at each bounce,
// at the first or none; CR LF, CR or LF line ends, or each bounce its own; pasted, or a file in UTF-8 or
// in UTF-16 or UTF-32 with its mark. Closed delivery reports, free-text bounces and reports cut short
// are drawn alike: one text after another, a bounce after one left open begins a message only where its
// envelope lines follow a break, else it runs on in the message before; after a closed one, also where
// its dated envelope lines follow no break, and a bounce with a From: of its own after a break, while one
// without is text of the closed one, which stays closed, up to its returned header. Each bounce's sender names an address, names none (as a server without
// one signs it) or is missing, as often as each other. The text begins with up to two empty lines, and
// a line of blanks (an editor's, a selection's) stands where an empty line does as often as one does, on
// top and between bounces.
struct RandomJoin {
    QList<QByteArray> reports; // the messages the text holds, in order: a bounce as saved alone, or
                               // bounces run together as the text holds them
    QByteArray bytes;          // of the file, or the paste
    QString fileName;          // empty: pasted
    QString form;              // what was drawn, to name a failing seed

    // Where the closing delimiter of a multipart message ends after from (-1: nowhere).
    static qsizetype closedAt(const QByteArray &message, qsizetype from = 0)
    {
        static const QRegularExpression boundary(QStringLiteral("boundary=\"?([^\";\\s]+)"),
                                                 QRegularExpression::CaseInsensitiveOption);
        const QString header = QString::fromLatin1(message.left(message.indexOf("\n\n")));
        const QRegularExpressionMatch found = boundary.match(header);
        if (!found.hasMatch())
            return -1;
        const QRegularExpression close(QStringLiteral("^--") + QRegularExpression::escape(found.captured(1))
                                           + QStringLiteral("--[ \t]*$"),
                                       QRegularExpression::MultilineOption);
        const QRegularExpressionMatch closing = close.match(QString::fromLatin1(message), from);
        return closing.hasMatch() ? closing.capturedEnd() : -1;
    }
    static bool closes(const QByteArray &message, qsizetype from = 0) { return closedAt(message, from) >= 0; }
    static bool hasBoundary(const QByteArray &message)
    {
        static const QRegularExpression boundary(QStringLiteral("boundary=\"?([^\";\\s]+)"),
                                                 QRegularExpression::CaseInsensitiveOption);
        return boundary.match(QString::fromLatin1(message.left(message.indexOf("\n\n")))).hasMatch();
    }
    // In text after a closed message, where the first header block after a break that heads a message
    // (a From: field and another, or two fields under an envelope line) begins (-1: nowhere); broken: a
    // break stands right before the text. A block that heads none is text, and so is the line after it.
    static qsizetype headedAfterBreak(const QByteArray &text, bool broken)
    {
        static const QRegularExpression field(QStringLiteral("^[!-9;-~]+:"));
        static const QRegularExpression envelopeLine(QStringLiteral("^>*From "));
        static const QRegularExpression join(QStringLiteral("^([-_]{3,}|-+ *Original Message *-+)$"),
                                             QRegularExpression::CaseInsensitiveOption);
        const QList<QByteArray> lines = text.split('\n');
        qsizetype at = 0;
        for (qsizetype i = 0; i < lines.size();) {
            const QString line = QString::fromUtf8(lines[i]);
            if (broken && (envelopeLine.match(line).hasMatch() || field.match(line).hasMatch())) {
                int fields = 0;
                bool from = false;
                bool envelope = false;
                qsizetype end = i;
                qsizetype endAt = at;
                for (; end < lines.size(); endAt += lines[end].size() + 1, ++end) {
                    const QString next = QString::fromUtf8(lines[end]);
                    if (fields == 0 && envelopeLine.match(next).hasMatch()) {
                        envelope = true;
                    } else if (field.match(next).hasMatch()) {
                        ++fields;
                        from = from || next.startsWith(QLatin1String("From:"), Qt::CaseInsensitive);
                    } else if (fields == 0 || !(next.startsWith(QLatin1Char(' ')) || next.startsWith(QLatin1Char('\t')))) {
                        break;
                    }
                }
                if ((from || envelope) && fields >= 2)
                    return at;
                i = end;
                at = endAt;
                broken = false;
                continue;
            }
            broken = line.trimmed().isEmpty() || join.match(line.trimmed()).hasMatch();
            at += lines[i].size() + 1;
            ++i;
        }
        return -1;
    }
    // Where, in an open message's body (from), the second block that heads a message begins (-1:
    // nowhere): the first is the copy of the message it returns, each later one that is no bounce a
    // message of its own.
    static qsizetype secondHeadedBlock(const QByteArray &message, qsizetype from)
    {
        static const QRegularExpression field(QStringLiteral("^[!-9;-~]+:"));
        const QList<QByteArray> lines = message.mid(from).split('\n');
        int headed = 0;
        qsizetype at = from;
        for (qsizetype i = 0; i < lines.size();) {
            if (!field.match(QString::fromUtf8(lines[i])).hasMatch() || lines[i].startsWith(">From ")) {
                at += lines[i].size() + 1;
                ++i;
                continue;
            }
            const qsizetype start = at;
            int fields = 0;
            bool sender = false;
            for (; i < lines.size(); at += lines[i].size() + 1, ++i) {
                const QByteArray &line = lines[i];
                if (field.match(QString::fromUtf8(line)).hasMatch()) {
                    ++fields;
                    sender = sender || line.startsWith("From:");
                } else if (!line.startsWith(' ') && !line.startsWith('\t')) {
                    break;
                }
            }
            if (sender && fields >= 2 && ++headed == 2)
                return start;
        }
        return -1;
    }

    // The message with its header's From: field (and its folded lines) made sender; a null sender
    // drops the field.
    static QByteArray signedBy(const QByteArray &message, const QByteArray &sender)
    {
        static const QRegularExpression from(QStringLiteral("^From:[^\n]*(\n[ \t][^\n]*)*"),
                                             QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption);
        const qsizetype header = message.indexOf("\n\n");
        const QRegularExpressionMatch found = from.match(QString::fromLatin1(message.left(header)));
        if (!found.hasMatch())
            return message;
        QByteArray out = message;
        if (sender.isNull())
            return out.remove(found.capturedStart(), found.capturedLength() + 1);
        return out.replace(found.capturedStart(), found.capturedLength(), "From: " + sender);
    }

    RandomJoin(quint32 seed, const QStringList &names, const QList<QByteArray> &saved)
    {
        QRandomGenerator random(seed);
        const auto draw = [&](const auto &choices) { return choices[random.bounded(int(std::size(choices)))]; };
        static const char *const kMailboxes[] = {"mboxo", "mboxrd", "mboxcl", "thunderbird", "", "", "", ""};
        const QByteArray mailbox = draw(kMailboxes); // empty: one after another
        static const char *const kMarks[] = {"none", "first", "each"};
        const QByteArray marks = draw(kMarks);
        static const char *const kLineEnds[] = {"\n", "\r\n", "\r", "each"};
        const QByteArray lineEnds = draw(kLineEnds);
        static const char *const kDeliveries[] = {"pasted", "file", "file", "utf-16le", "utf-16be", "utf-32le", "utf-32be"};
        const QByteArray delivery = draw(kDeliveries);
        // "~" stands for a line of blanks, drawn where it is written.
        static const char *const kJoints[] = {"", "\n", "~\n", "-----Original Message-----\n",
                                              "\n-----Original Message-----\n", "~\n-----Original Message-----\n",
                                              "------------------------------------------------------------\n",
                                              "________________________________\n"};
        static const char *const kBlanks[] = {" ", "  ", "\t", "\xC2\xA0", " \t\xC2\xA0"};
        const auto blanked = [&](const char *drawn) {
            return QByteArray(drawn).replace("~", QByteArray(draw(kBlanks)));
        };
        static const char *const kNoAddress[] = {"MAILER-DAEMON <>", "Mail Delivery Subsystem <MAILER-DAEMON>", "<>",
                                                 "mailer-daemon"};
        static const char *const kLeads[] = {"", "", "\n", "\n\n", "~\n", "~\n\n"};
        const QByteArray lead = blanked(draw(kLeads));
        const int count = 2 + int(random.bounded(4));
        QByteArray previousEnd;
        bool complete = false; // the last report closed
        bool closedLast = false; // the text so far ends with the line that closed it
        qsizetype since = 0;   // where the last report's close counts from
        for (int i = 0; i < count; ++i) {
            const int pick = int(random.bounded(int(names.size())));
            const int sender = int(random.bounded(3));
            const QByteArray bounce = sender == 0 ? saved[pick]
                : sender == 1                     ? signedBy(saved[pick], draw(kNoAddress))
                                                  : signedBy(saved[pick], QByteArray());
            QByteArray envelope;
            for (int lines = int(random.bounded(3)); lines > 0; --lines)
                envelope += QByteArray(int(random.bounded(3)), '>') + "From MAILER-DAEMON  Fri Mar 13 10:15:31 2026\n";
            const QByteArray joint = i > 0 && mailbox.isEmpty() ? blanked(draw(kJoints)) : QByteArray("");
            // A dated envelope line (as all drawn are) begins a message under any line, an escaped one
            // after a break or a closed report; a block of its own with a From: heads a message, which
            // begins wherever it is a bounce read alone (as every one drawn is), but inside the parts of a
            // report that never closed.
            const bool broken = !joint.isEmpty() || closedLast; // a break stands right before the bounce
            const bool inParts = !complete && i > 0 && hasBoundary(reports.last());
            const bool bareEnvelope = envelope.startsWith("From ") || envelope.contains("\nFrom ");
            const bool escapedBegins = !envelope.isEmpty() && (broken || complete);
            const bool begins = i == 0 || !mailbox.isEmpty() || bareEnvelope || escapedBegins || (sender != 2 && !inParts);
            bool stays = false; // the last report stays closed
            if (begins) {
                // Escaped envelope lines that begin nothing are text of the message above.
                if (i > 0 && mailbox.isEmpty() && !bareEnvelope && !escapedBegins) {
                    reports.last() += joint + envelope;
                    reports << bounce;
                } else {
                    reports << bounce;
                }
                since = 0;
            } else {
                // After its close, a block that heads nothing is text of the closed report, which stays
                // closed: the first block after a break that heads a message (its returned header) begins one.
                const QByteArray rest = joint + envelope + bounce;
                const qsizetype at = complete ? headedAfterBreak(rest, broken) : -1;
                since = reports.last().size();
                if (at < 0) {
                    reports.last() += rest;
                    stays = complete;
                    // In an open message, the blocks after its copy that head a message are messages of
                    // their own (none drawn is a bounce alone).
                    while (!complete && !inParts) {
                        const qsizetype second = secondHeadedBlock(reports.last(), reports.last().indexOf("\n\n") + 2);
                        if (second < 0)
                            break;
                        reports << reports.last().mid(second);
                        reports[reports.size() - 2].truncate(second);
                    }
                } else {
                    reports.last() += rest.left(at);
                    reports << rest.mid(at);
                    since = 0;
                }
            }
            const qsizetype closed = stays ? -1 : closedAt(reports.last(), since);
            complete = stays || closed >= 0;
            closedLast = closed >= 0 && reports.last().mid(closed).trimmed().isEmpty();
            QByteArray message = envelope + bounce;
            const qsizetype header = envelope.size();
            if (mailbox == "thunderbird")
                message.insert(header, "X-Mozilla-Status: 0001\nX-Mozilla-Status2: 00000000\n");
            static const QRegularExpression quoted(QStringLiteral("^(>*From )"), QRegularExpression::MultilineOption);
            static const QRegularExpression bare(QStringLiteral("^(From )"), QRegularExpression::MultilineOption);
            if (!mailbox.isEmpty())
                message = QString::fromLatin1(message).replace(mailbox == "mboxrd" ? quoted : bare, QStringLiteral(">\\1")).toLatin1();
            if (mailbox == "mboxcl") {
                const qsizetype body = message.indexOf("\n\n", header) + 2;
                message.insert(body - 1, "Content-Length: " + QByteArray::number(message.size() - body) + "\n");
            }
            const bool marked = marks == "each" || (marks == "first" && i == 0 && mailbox.isEmpty());
            QByteArray piece = (marked ? "\xEF\xBB\xBF" : "") + message;
            // What stands between this bounce and the one before is written as that one's lines were,
            // so that a CR there and an LF here do not make one line end.
            QByteArray between = joint;
            if (!mailbox.isEmpty()) {
                piece = (mailbox == "thunderbird" ? "From - Mon Mar 16 09:00:00 2026\n"
                                                  : "From MAILER-DAEMON Mon Mar 16 09:00:00 2026\n")
                    + piece;
                if (i > 0)
                    between = blanked(draw(std::array{"\n", "~\n"}));
                else if (marks == "first")
                    piece.prepend("\xEF\xBB\xBF");
            }
            static const char *const kEnds[] = {"\n", "\r\n", "\r"};
            const QByteArray end = lineEnds == "each" ? QByteArray(draw(kEnds)) : lineEnds;
            if (i == 0)
                bytes = QByteArray(lead).replace("\n", end);
            bytes += between.replace("\n", previousEnd) + piece.replace("\n", end);
            previousEnd = end;
        }
        form = QStringLiteral("%1 %2 as %3, marks %4, line ends %5, %6")
                   .arg(QString::fromLatin1(mailbox.isEmpty() ? "joined" : mailbox))
                   .arg(count)
                   .arg(reports.size())
                   .arg(QString::fromLatin1(marks), QString::fromLatin1(lineEnds.toPercentEncoding()),
                        QString::fromLatin1(delivery))
            + QStringLiteral(", first \"") + QString::fromLatin1(lead.toPercentEncoding()) + QLatin1Char('"');
        if (delivery == "pasted")
            return;
        fileName = mailbox.isEmpty() ? QStringLiteral("joined.txt") : draw(std::array{QStringLiteral("Inbox"), QStringLiteral("saved.mbox")});
        if (delivery.startsWith("utf-")) {
            const auto encoding = delivery == "utf-16le" ? QStringConverter::Utf16LE
                : delivery == "utf-16be"                 ? QStringConverter::Utf16BE
                : delivery == "utf-32le"                 ? QStringConverter::Utf32LE
                                                         : QStringConverter::Utf32BE;
            bytes = QStringEncoder(encoding)(QChar(QChar::ByteOrderMark) + QString::fromUtf8(bytes));
        }
    }
};

// What a line that looks empty may hold, in UTF-8: spaces of any width (a full-width one from a Japanese
// editor among them), a tab, a form feed, a vertical tab, a zero-width space and a byte-order mark.
const char *const kEveryBlank[] = {" ",       "\t",           "\xC2\xA0",     "\xE3\x80\x80", "\xE2\x80\x8B",
                                   "\xE2\x80\xAF", "\xE2\x80\x83", "\f",           "\v",           "\xEF\xBB\xBF"};

// What users write between and above the bounces they save, none of it with an address: notes shaped
// like a field, a forward's fields without its From:, prose and list lines.
const char *const kUsersNotes[] = {
    "Note: the next one bounced too",
    "PS: also this one",
    "Re: bounces",
    "Sent: Monday, 14 December 2026 10:12\nSubject: FW: Undeliverable",
    "Sent: Monday, 14 December 2026 10:12\nTo: the list desk\nSubject: FW: Undeliverable",
    "These came back this morning; please take them off before Friday's mailing.",
    "Below are the ones from last week.\nThe rest went through.",
    "- take them off the list\n- check the spelling first",
    "1. first batch\n2. second batch",
    "Done: the others\nTo check: these",
};

// Saved bounces with the user's own text above and between them, drawn at random: one bounce or a few,
// one after another (as cat joins them, or joined by an empty line, a line of blanks or a joining line,
// each bounce after its envelope lines or none) or in a mailbox file; each bounce's sender names an
// address, names none or is missing. Above the first bounce a top of empty lines and lines of any
// blanks, then a note or none; before a later bounce, after an empty line (put before its joint where
// a note is drawn) or right under the bounce before, a note or none. A note is one or two of what users
// write, then an empty line or a line of blanks, or nothing where a joining line follows. Line ends LF,
// CR LF, CR, CR CR LF (a CR LF text written again in text mode) or each bounce its own; pasted, or a
// file: a text in UTF-8, or in UTF-16 or UTF-32 with its mark, or one bounce under its top as NAME.eml.
struct UsersJoin {
    QByteArray bytes;        // with the user's text
    QByteArray plain;        // the same text without it, and without its top
    QList<QByteArray> apart; // where each bounce begins a message whatever stands before it (a separator,
                             // or its own envelope lines after a break), the bounces; else empty
    QString fileName;        // empty: pasted
    QString form;            // what was drawn, to name a failing seed

    UsersJoin(quint32 seed, const QList<QByteArray> &saved)
    {
        QRandomGenerator random(seed);
        const auto draw = [&](const auto &choices) { return choices[random.bounded(int(std::size(choices)))]; };
        const auto chance = [&](int oneIn) { return random.bounded(oneIn) == 0; };
        static const char *const kDeliveries[] = {"pasted", "pasted", "file", "file", "utf-16le", "utf-32be", "eml"};
        const QByteArray delivery = draw(kDeliveries);
        const int count = delivery == "eml" || chance(4) ? 1 : 2 + int(random.bounded(3));
        const bool mailbox = count > 1 && chance(4);
        static const char *const kLineEnds[] = {"\n", "\r\n", "\r", "\r\r\n", "each"};
        const QByteArray lineEnds = draw(kLineEnds);
        static const char *const kEnds[] = {"\n", "\r\n", "\r", "\r\r\n"};
        const auto blanks = [&] {
            QByteArray line;
            for (int n = 1 + int(random.bounded(3)); n > 0; --n)
                line += draw(kEveryBlank);
            return line;
        };
        const auto emptyLine = [&] { return (chance(2) ? blanks() : QByteArray()) + "\n"; };
        const auto note = [&] {
            QByteArray text = QByteArray(draw(kUsersNotes)) + "\n";
            if (chance(3))
                text += QByteArray(draw(kUsersNotes)) + "\n";
            return text;
        };
        static const char *const kJoints[] = {"", "\n", "~\n", "-----Original Message-----\n",
                                              "\n-----Original Message-----\n",
                                              "------------------------------------------------------------\n",
                                              "________________________________\n"};
        static const char *const kNoAddress[] = {"MAILER-DAEMON <>", "Mail Delivery Subsystem <MAILER-DAEMON>", "<>"};
        QByteArray top;
        for (int n = int(random.bounded(4)); n > 0; --n)
            top += chance(2) ? blanks() + "\n" : QByteArray("\n");
        QList<QByteArray> bounces;
        bool eachBegins = true;
        QStringList notes;  // where the user's text stands, for the form
        QStringList joints; // between the bounces without it
        QStringList ends;
        QByteArray previousEnd;
        const auto ended = [](QByteArray text, const QByteArray &end) { return text.replace("\n", end); };
        for (int i = 0; i < count; ++i) {
            const QByteArray &picked = saved[random.bounded(int(saved.size()))];
            const int sender = int(random.bounded(3));
            const QByteArray signer = sender == 1 ? QByteArray(draw(kNoAddress)) : QByteArray();
            const QByteArray bounce = sender == 0 ? picked : RandomJoin::signedBy(picked, signer);
            bounces << bounce;
            QByteArray envelope;
            if (!mailbox && delivery != "eml")
                for (int lines = int(random.bounded(3)); lines > 0; --lines)
                    envelope += QByteArray(int(random.bounded(3)), '>')
                        + "From MAILER-DAEMON  Fri Mar 13 10:15:31 2026\n";
            const QByteArray message = mailbox ? "From MAILER-DAEMON Mon Mar 16 09:00:00 2026\n" + mboxrdEscaped(bounce)
                                               : envelope + bounce;
            const QByteArray end = lineEnds == "each" ? QByteArray(draw(kEnds)) : lineEnds;
            ends << QString::fromLatin1(end.toPercentEncoding());
            // Between the bounce before and this one, as the one before wrote its lines: an empty line
            // where the user's text stands (a mailbox's before its separator), then the joint.
            const QByteArray joint
                = mailbox || i == 0 ? QByteArray() : QByteArray(draw(kJoints)).replace("~", blanks());
            QByteArray users;
            bool hugs = false; // the user's text stands right under the bounce before
            if (delivery != "eml" && chance(i == 0 ? 3 : 2)) {
                users = note();
                hugs = i > 0 && chance(3);
                // A joining line may stand right under the user's text, as an empty line does.
                const bool joined = (joint.startsWith('-') || joint.startsWith('_')) && chance(2);
                const QByteArray noteEnd = joined ? QByteArray() : emptyLine();
                users += noteEnd;
                notes << (i == 0 ? QStringLiteral("above") : QStringLiteral("before %1").arg(i + 1))
                        + (hugs ? QStringLiteral(" under the bounce before") : QString())
                        + QStringLiteral(" then \"") + QString::fromLatin1(noteEnd.toPercentEncoding())
                        + QLatin1Char('"');
            }
            if (i == 0) {
                bytes = ended(top + users, end);
            } else {
                const QByteArray empty = mailbox || !users.isEmpty() ? emptyLine() : QByteArray();
                const QByteArray plainJoint = empty + joint;
                const QByteArray usersJoint = (hugs ? QByteArray() : empty) + users + joint;
                bytes += ended(usersJoint, previousEnd);
                plain += ended(plainJoint, previousEnd);
                joints << QString::fromLatin1(plainJoint.toPercentEncoding());
                eachBegins = eachBegins && (mailbox || (!envelope.isEmpty() && !plainJoint.isEmpty()));
            }
            bytes += ended(message, end);
            plain += ended(message, end);
            previousEnd = end;
            if (count == 1)
                eachBegins = delivery == "eml" || sender == 0 || !envelope.isEmpty();
        }
        if (eachBegins)
            apart = bounces;
        form = QStringLiteral("%1 %2%3, line ends %4, %5, top \"%6\", joints \"%7\", notes %8")
                   .arg(QString::fromLatin1(mailbox ? "mailbox of" : "joined"))
                   .arg(count)
                   .arg(QString::fromLatin1(eachBegins ? " apart" : ""),
                        ends.join(QLatin1Char(' ')), QString::fromLatin1(delivery),
                        QString::fromLatin1(top.toPercentEncoding()), joints.join(QLatin1String("\", \"")),
                        notes.isEmpty() ? QStringLiteral("none") : notes.join(QLatin1String(", ")));
        if (delivery == "pasted")
            return;
        fileName = delivery == "eml" ? QStringLiteral("returned.eml")
            : mailbox                ? QStringLiteral("saved.mbox")
                                     : QStringLiteral("joined.txt");
        if (delivery.startsWith("utf-")) {
            QStringEncoder encode(delivery == "utf-16le" ? QStringConverter::Utf16LE : QStringConverter::Utf32BE);
            bytes = encode(QChar(QChar::ByteOrderMark) + QString::fromUtf8(bytes));
            plain = encode(QChar(QChar::ByteOrderMark) + QString::fromUtf8(plain));
        }
    }
};

// How the common mail programs forward a message inline: their marker line, an empty line after it or
// none, and the forwarded message's own fields in their order, under the names the program writes in its
// language (French ones with a space before the colon).
struct InlineForward {
    const char *marker;
    bool emptyAfterMarker;
    const char *fields[4];
};
const InlineForward kInlineForwards[] = {
    {"---------- Forwarded message ---------", false, {"From", "Date", "Subject", "To"}},
    {"-------- Forwarded Message --------", false, {"Subject", "Date", "From", "To"}},
    {"-----Original Message-----", false, {"From", "Sent", "To", "Subject"}},
    {"________________________________", false, {"From", "Sent", "To", "Subject"}},
    {"Begin forwarded message:", true, {"From", "Subject", "Date", "To"}},
    {"---------- Forwarded message ---------", false, {"De", "Date", "Subject", "To"}},
    // Gmail in other languages: only the sender's field is named in the language.
    {"---------- Weitergeleitete Nachricht ---------", false, {"Von", "Date", "Subject", "To"}},
    {"---------- Mensaje reenviado ---------", false, {"De", "Date", "Subject", "To"}},
    {"---------- Mensagem encaminhada ---------", false, {"De", "Date", "Subject", "To"}},
    {"---------- Message transf\xC3\xA9r\xC3\xA9 ---------", false, {"De ", "Date", "Subject", "To"}},
    {"---------- Messaggio inoltrato ---------", false, {"Da", "Date", "Subject", "To"}},
    {"---------- Doorgestuurd bericht ---------", false, {"Van", "Date", "Subject", "To"}},
    {"---------- Vidarebefordrat meddelande ---------", false, {"Fr\xC3\xA5n", "Date", "Subject", "To"}},
    {"---------- Videresendt melding ---------", false, {"Fra", "Date", "Subject", "To"}},
    {"---------- Przekazana wiadomo\xC5\x9B\xC4\x87 ---------", false, {"Od", "Date", "Subject", "To"}},
    {"---------- Tov\xC3\xA1" "bb\xC3\xADtott lev\xC3\xA9l ----------", false, {"Felad\xC3\xB3", "Date", "Subject", "To"}},
    {"---------- V\xC3\xA4litetty viesti ----------", false, {"L\xC3\xA4hett\xC3\xA4j\xC3\xA4", "Date", "Subject", "To"}},
    {"---------- \xD0\x9F\xD0\xB5\xD1\x80\xD0\xB5\xD1\x81\xD1\x8B\xD0\xBB\xD0\xB0\xD0\xB5\xD0\xBC\xD0\xBE\xD0\xB5 "
     "\xD1\x81\xD0\xBE\xD0\xBE\xD0\xB1\xD1\x89\xD0\xB5\xD0\xBD\xD0\xB8\xD0\xB5 ---------",
     false, {"\xD0\x9E\xD1\x82", "Date", "Subject", "To"}},
    // Outlook and Thunderbird in other languages name every field in it.
    {"-----Urspr\xC3\xBCngliche Nachricht-----", false, {"Von", "Gesendet", "An", "Betreff"}},
    {"-------- Weitergeleitete Nachricht --------", false, {"Betreff", "Datum", "Von", "An"}},
    {"-----Mensaje original-----", false, {"De", "Enviado", "Para", "Asunto"}},
    {"-------- Message transf\xC3\xA9r\xC3\xA9 --------", false, {"Sujet ", "Date ", "De ", "Pour "}},
    {"-----Message d'origine-----", false, {"De ", "Envoy\xC3\xA9 ", "\xC3\x80 ", "Objet "}},
};

// The field of the forwarded message that each name a forward form writes shows.
const std::pair<const char *, const char *> kForwardFieldNames[] = {
    {"From", "From"},       {"Von", "From"},     {"De", "From"},         {"De ", "From"},
    {"Da", "From"},         {"Van", "From"},     {"Fr\xC3\xA5n", "From"},  {"Fra", "From"},
    {"Od", "From"},         {"Felad\xC3\xB3", "From"}, {"L\xC3\xA4hett\xC3\xA4j\xC3\xA4", "From"},
    {"\xD0\x9E\xD1\x82", "From"},
    {"Date", "Date"},       {"Date ", "Date"},   {"Sent", "Date"},       {"Datum", "Date"},
    {"Gesendet", "Date"},   {"Enviado", "Date"}, {"Envoy\xC3\xA9 ", "Date"},
    {"Subject", "Subject"}, {"Betreff", "Subject"}, {"Asunto", "Subject"}, {"Sujet ", "Subject"},
    {"Objet ", "Subject"},
    {"To", "To"},           {"An", "To"},        {"Para", "To"},         {"Pour ", "To"},
    {"\xC3\x80 ", "To"},
};

// The value of a header field of message, its folded lines joined; null when it has none.
QByteArray fieldOf(const QByteArray &message, const char *name)
{
    const QRegularExpression field(QStringLiteral("^") + QLatin1String(name) + QStringLiteral(":[ \t]*([^\n]*(\n[ \t][^\n]*)*)"),
                                   QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch found = field.match(QString::fromLatin1(message.left(message.indexOf("\n\n"))));
    return found.hasMatch() ? found.captured(1).simplified().toLatin1() : QByteArray();
}

// A message as form forwards it, without the marker: the fields the form shows, under its names, then an
// empty line and the message's body.
QByteArray forwardedAs(const QByteArray &message, const InlineForward &form)
{
    QByteArray fields;
    for (const char *name : form.fields) {
        const auto shown = std::find_if(std::cbegin(kForwardFieldNames), std::cend(kForwardFieldNames),
                                        [&](const auto &names) { return qstrcmp(names.first, name) == 0; });
        Q_ASSERT(shown != std::cend(kForwardFieldNames));
        const QByteArray value = fieldOf(message, shown->second);
        if (!value.isNull())
            fields += QByteArray(name) + ": " + value + "\n";
    }
    return fields + "\n" + message.mid(message.indexOf("\n\n") + 2);
}

// The marker and reply lines of the common mail programs, in the common languages, that stand right above
// a message the user passes on.
// The first of them join messages (a break above what follows); the rest are lines of text.
constexpr int kJoiningMarkers = 11;
const char *const kMarkers[] = {
    "-----Original Message-----",
    "---------- Forwarded message ---------",
    "-------- Forwarded Message --------",
    "Begin forwarded message:",
    "________________________________",
    "-----Urspr\xC3\xBCngliche Nachricht-----",
    "-------- Weitergeleitete Nachricht --------",
    "-----Mensaje original-----",
    "---------- Mensaje reenviado ---------",
    "-------- Message transf\xC3\xA9r\xC3\xA9 --------",
    "-----Message d'origine-----",
    "On Mon, 1 Dec 2026, Jo wrote:",
    "On Mon, Dec 1, 2026 at 10:00 AM Jo Smith <jo@example.com> wrote:",
    "Am 01.12.2026 um 10:00 schrieb Jo Smith <jo@example.com>:",
    "El lun, 1 dic 2026 a las 10:00, Jo Smith (<jo@example.com>) escribi\xC3\xB3:",
    "Le lun. 1 d\xC3\xA9" "c. 2026 \xC3\xA0 10:00, Jo Smith <jo@example.com> a \xC3\xA9" "crit :",
};

// What users write between the messages they pass on, by kind: prose, prose that begins "From ", lines
// shaped like fields (From: among them), lists with addresses and quoted lines.
const char *const kNotes[] = {
    "Jo, this one too:",
    "Hi,\nthese bounced.",
    "These came back this morning; please take them off before Friday's mailing.",
    "From what I can see, these bounced:",
    "From the helpdesk: these came back.",
    "Thanks,\nFrom Ann",
    "Note: the next one bounced too",
    "PS: also this one",
    "From: me\nTo: Jo",
    "Date: tomorrow\nFrom: me",
    "Sent: Monday, 14 December 2026 10:12\nTo: Bob Roe <bob@example.com>\nSubject: FW: Undeliverable",
    "- bob@example.com\n- ann@example.net",
    "Bob Roe <bob@example.com>",
    "> Did the March news go out?\n> Thanks, Ann",
    "-- \nJo",
};

// Notes that read as a message of their own: a header that heads one, an empty line, a body.
const char *const kNoteMessages[] = {
    "From: Jo Smith <jo@example.com>\nTo: Ann <ann@example.net>\nSubject: bounces\n\nAnn, see below.\n",
    "From: me\nTo: the list desk\n\nThese came back.\n",
};

// The user's own fields, as a form or a signature writes them, that stand right above a bounce's header
// where the user pastes it under them: a name, an address, a phone.
const char *const kOwnFields[] = {
    "Name: Ann Lee\nEmail: ann.lee@example.com",
    "Name: Ann Lee\nEmail: ann.lee@example.com\nPhone: +44 20 7946 0018",
    "Email: ann.lee@example.com",
    "Name: Bob Roe\nE-mail: bob.roe@example.org\nTel: 0171 555 0100",
    "Contact: Jo Smith <jo.smith@example.com>\nPhone: 555 0100",
};

// A reader's reply to a mailing that carries the earlier messages of its thread, each under the marker
// line of the program that quoted it.
QByteArray replyCarrying(int reader, int earlier)
{
    const QByteArray n = QByteArray::number(reader);
    QByteArray reply = "From: Reader " + n + " <reader" + n + "@example.net>\nTo: news@lists.example.com\n"
                       "Date: Fri, 20 Mar 2026 12:00:00 +0000\nSubject: Re: March news\n"
                       "In-Reply-To: <march@lists.example.com>\n\nThanks, see you at the fair.\n";
    for (int k = earlier; k > 0; --k)
        reply += "\n-----Original Message-----\nFrom: Reader " + QByteArray::number(k) + " <reader"
            + QByteArray::number(k) + "@example.net>\nSent: Thursday, 19 March 2026 10:00\n"
              "To: news@lists.example.com\nSubject: Re: March news\n\nSee you there.\n";
    return reply;
}

// Seeds of ComposedJoin whose text still lists a row no part lists alone (see usersComposeAroundBounces).
const QList<quint32> kListedOtherwise = {437, 674, 955, 1949};

// Saved bounces with what the user composes above and between them (ComposedJoin): from one message to
// hundreds (one text in twenty holds 100 to 400, one in ten tens of them, and half of the longest are
// saved without any envelope line, as bounces saved or forwarded one after another are). Before every
// message, the first included, joints of every kind, any number: none, an empty line or a line of
// blanks, a marker or reply line of a common mail program in a common language, a note (kNotes) with or
// without an empty line under it, a dated envelope line right under a note. Every message of every kind:
// a delivery report, one cut before its closing delimiter, a free-text bounce, each after its own dated
// envelope lines or none; a bounce forwarded inline in each common form, under the names that form
// writes; a note that reads as a message; a bounce in a mailbox's form (its separator, its lines
// escaped); ordinary mail a user saves among bounces: a reader's reply carrying earlier messages of its
// thread (now and then more than thirty), an out-of-office reply, a list's digest of up to 49 entries.
// A bounce that is no closed report returns a long copy now and then (tens of kilobytes, or one to
// three megabytes). Each bounce's sender names an address, names none, or is missing (then a dated
// envelope line stands above it: without From: or a date no block heads a message); now and then the
// user's own fields (a name, an address, a phone) stand right above it, under an empty line where a
// note's field-shaped lines would stand right above them. What each bounce lists alone is
// what the text must list at least: each is a part of its own, except where the rules for any text join
// it to the text above (inside a report's parts before a closing delimiter that never comes, where no
// dated envelope line stands above it; under fields of a note right above its header, which are one
// block with it). Pasted, or a file named .txt, LF or CR LF line ends; a lone bounce under notes as .eml.
struct ComposedJoin {
    QByteArray bytes;
    QList<QByteArray> parts; // each bounce as it lists alone, or bounces the rules join as the text holds them
    QList<QByteArray> users; // the user's text: notes, joints, messages that are no bounce
    QSet<QString> own;       // the addresses of the user's own fields right above a header: never listed
    QList<QByteArray> sent;  // each bounce forwarded as it was sent: what it lists may be listed, as the
                             // engine may take the forward under names in another language for none
    QString fileName;        // empty: pasted
    QString form;            // what was drawn, to name a failing seed
    bool lone = false;       // one bounce whose sender names no address, saved without envelope lines: alone,
                             // a text of the user's own

    static bool fieldShaped(const QByteArray &line)
    {
        static const QRegularExpression field(QStringLiteral("^[!-9;-~]+:"));
        return field.match(QString::fromLatin1(line)).hasMatch();
    }

    ComposedJoin(quint32 seed, const QList<QByteArray> &reports, const QByteArray &cut, const QList<QByteArray> &plain)
    {
        QRandomGenerator random(seed);
        const auto draw = [&](const auto &choices) { return choices[random.bounded(int(std::size(choices)))]; };
        const auto chance = [&](int oneIn) { return random.bounded(oneIn) == 0; };
        static const char *const kDeliveries[] = {"pasted", "pasted", "file", "file", "eml"};
        const QByteArray delivery = draw(kDeliveries);
        const bool longest = delivery != "eml" && chance(20);
        const int count = delivery == "eml" ? 1
            : longest                       ? 100 + int(random.bounded(301))
            : chance(10)                    ? 10 + int(random.bounded(51))
                                            : 1 + int(random.bounded(4));
        const bool enveloped = !longest || chance(2); // bounces may be saved with their envelope lines
        const QByteArray end = chance(2) ? "\n" : "\r\n";
        static const char *const kNoAddress[] = {"MAILER-DAEMON <>", "Mail Delivery Subsystem <MAILER-DAEMON>", "<>"};
        const QByteArray dated("From MAILER-DAEMON  Fri Mar 13 10:15:31 2026\n");
        const auto emptyLine = [&] { return QByteArray(chance(3) ? draw(kEveryBlank) : "") + "\n"; };
        static const char *const kKinds[] = {"report", "cut report",    "free text", "forwarded", "note message",
                                             "mailbox", "reply",       "out of office", "digest"};
        QStringList drawn;
        QByteArray ownText; // the user's own fields drawn
        bool inParts = false; // the text above is inside a report's parts, never closed
        for (int i = 0; i < count; ++i) {
            // Joints above the message, any number of each kind.
            QByteArray text;
            QStringList joints;
            bool lastDated = false;  // the last is a dated envelope line right under a note
            bool breakAbove = false; // the last is an empty line or a line that joins messages
            bool fieldsHug = false;  // the last line is shaped as a field, right above what follows
            for (int j = int(random.bounded(delivery == "eml" ? 4 : 3)); j > 0; --j) {
                switch (random.bounded(5)) {
                case 0:
                    text += emptyLine();
                    joints << QStringLiteral("empty");
                    fieldsHug = lastDated = false;
                    breakAbove = true;
                    break;
                case 1: {
                    const int at = int(random.bounded(int(std::size(kMarkers))));
                    const QByteArray marker(kMarkers[at]);
                    text += marker + "\n";
                    joints << QString::fromUtf8(marker.left(20));
                    fieldsHug = lastDated = false;
                    breakAbove = at < kJoiningMarkers;
                    break;
                }
                case 2:
                case 3: {
                    const QByteArray note(draw(kNotes));
                    const bool under = chance(2);
                    // Fields right under a dated envelope line head a message there: a report's parts end.
                    const QList<QByteArray> noteLines = note.split('\n');
                    if (lastDated && noteLines.size() > 1 && fieldShaped(noteLines[0]) && fieldShaped(noteLines[1]))
                        inParts = false;
                    const QByteArray below = under ? emptyLine() : QByteArray();
                    text += note + "\n" + below;
                    joints << QString::fromUtf8(note.left(20).replace('\n', '|')) + (under ? QString() : QStringLiteral(" hugs"));
                    // A line of blanks under fields is a fold where a header goes on under it, as the engine
                    // reads it: under fields that head a message, or that share no field a header holds once
                    // with the header below.
                    const bool fields = std::all_of(noteLines.cbegin(), noteLines.cend(), fieldShaped);
                    const bool heads = fields && note.contains("From:") && note.contains('\n');
                    const bool once = note.contains("To:") || note.contains("Subject:") || note.contains("Date:") || note.contains("From:");
                    const bool folds = below.size() > 1 && fields && (heads || !once);
                    fieldsHug = (!under || folds) && fieldShaped(note.mid(note.lastIndexOf('\n') + 1));
                    lastDated = false;
                    breakAbove = under;
                    break;
                }
                default: {
                    const QByteArray note(draw(kNotes));
                    text += note + "\n" + dated;
                    joints << QString::fromUtf8(note.left(20).replace('\n', '|')) + QStringLiteral(" then an envelope line");
                    lastDated = true;
                    fieldsHug = breakAbove = false;
                    break;
                }
                }
            }
            const QByteArray kind(delivery == "eml" ? draw(std::array{"report", "cut report", "free text"}) : draw(kKinds));
            if (kind == "reply" || kind == "out of office" || kind == "digest") {
                const int reader = 1 + int(random.bounded(500));
                const QByteArray message = kind == "out of office" ? outOfOfficeReply(reader)
                    : kind == "digest"                             ? digestOf(2 + int(random.bounded(48)))
                    : replyCarrying(reader, chance(6) ? 30 + int(random.bounded(11)) : int(random.bounded(4)));
                bytes += QByteArray(text + message).replace("\n", end);
                drawn << QStringLiteral("%1 %2 after [%3]").arg(i + 1).arg(QString::fromLatin1(kind), joints.join(QLatin1String(", ")));
                // As a note that reads as a message: it lists what it lists alone, or it is text of the
                // message above; a dated envelope line right above it begins it even inside a report's parts.
                if (inParts && !lastDated)
                    parts.last() += text + message;
                inParts = inParts && !lastDated;
                users << text + message;
                continue;
            }
            if (kind == "note message") {
                const QByteArray note(draw(kNoteMessages));
                users << text + note;
                bytes += QByteArray(text + note).replace("\n", end);
                drawn << QStringLiteral("%1 note message after [%2]").arg(i + 1).arg(joints.join(QLatin1String(", ")));
                // Inside a report's parts it is text of the report; elsewhere a message of its own or text of
                // the one above, which lists what the user's text does.
                if (inParts)
                    parts.last() += text + note;
                else
                    users << text + note;
                continue;
            }
            QByteArray picked = kind == "cut report" ? cut
                : kind == "free text"                ? plain[random.bounded(int(plain.size()))]
                                                     : reports[random.bounded(int(reports.size()))];
            if (kind == "forwarded" || kind == "mailbox")
                picked = chance(2) ? plain[random.bounded(int(plain.size()))] : picked;
            const bool forwarded = kind == "forwarded";
            const int sender = int(random.bounded(forwarded ? 2 : 3));
            const QByteArray signer = sender == 1 ? QByteArray(draw(kNoAddress)) : QByteArray();
            QByteArray bounce = sender == 0 ? picked : RandomJoin::signedBy(picked, signer);
            // A long copy of the message returned, where the bounce has no close it would come after.
            const int copy = int(random.bounded(60));
            const qsizetype copySize = copy == 0 ? (1 + qsizetype(random.bounded(3))) * 1024 * 1024
                : copy < 15                      ? (20 + qsizetype(random.bounded(100))) * 1024
                                                 : 0;
            if (copySize > 0 && (kind == "cut report" || !RandomJoin::hasBoundary(bounce)))
                bounce += newsletterText(copySize);
            QByteArray envelope;
            if (enveloped && !forwarded && kind != "mailbox" && delivery != "eml")
                for (int lines = int(random.bounded(3)); lines > 0; --lines)
                    envelope += QByteArray(int(random.bounded(3)), '>') + dated;
            // A block heads a message only with a From: or under a dated envelope line.
            if (sender == 2 && kind != "mailbox" && !envelope.startsWith("From "))
                envelope.prepend(dated);
            QByteArray message = envelope + bounce;
            QByteArray part = bounce;
            QString shape = QString::fromLatin1(kind) + (envelope.isEmpty() ? QString() : QStringLiteral(" under envelope lines"));
            if (forwarded) {
                const InlineForward &form = draw(kInlineForwards);
                part = forwardedAs(bounce, form);
                sent << bounce;
                message = QByteArray(form.marker) + "\n" + (form.emptyAfterMarker ? "\n" : "") + part;
                shape = QStringLiteral("forwarded under \"") + QString::fromUtf8(form.marker) + QLatin1Char('"');
            } else if (kind == "mailbox") {
                message = "From MAILER-DAEMON Mon Mar 16 09:00:00 2026\n" + mboxrdEscaped(bounce);
            }
            // The user's own fields right above the bounce as saved, where no envelope line of the user's
            // stands right above them; a note's field-shaped lines right above them end in an empty line.
            QByteArray ownFields = !forwarded && !lastDated && chance(8) ? QByteArray(draw(kOwnFields)) + "\n"
                                                                         : QByteArray();
            if (!ownFields.isEmpty()) {
                shape += QStringLiteral(" under the user's fields");
                if (fieldsHug)
                    ownFields.prepend('\n');
            }
            // Where it stands decides only what the rules for any text decide: a dated envelope line right
            // above its header (or its envelope lines) begins it anywhere, an escaped one under a break too;
            // inside a report's parts that never close nothing else does; fields right above its header are
            // one block with it, but for the user's own fields, which are the user's text.
            const bool bareStart = message.startsWith("From ") || envelope.contains("\nFrom ") || (lastDated && !forwarded);
            const bool escapedStart = message.startsWith(">") && breakAbove && ownFields.isEmpty();
            if (inParts && !bareStart && !escapedStart) {
                parts.last() += text + ownFields + message;
            } else {
                static const QRegularExpression address(QStringLiteral("[\\w.+-]+@[\\w.-]+"));
                for (const QRegularExpressionMatch &named : address.globalMatch(QString::fromUtf8(ownFields)))
                    own << named.captured();
                ownText += ownFields;
                if (!ownFields.isEmpty()) {
                    parts << part;
                    users << text;
                } else if (fieldsHug && envelope.isEmpty() && !forwarded && kind != "mailbox") {
                    // The note's field-shaped lines and the bounce's header are one block.
                    QList<QByteArray> lines = text.split('\n');
                    lines.removeLast();
                    qsizetype first = lines.size();
                    const auto blank = [](const QByteArray &line) { return !line.isEmpty() && MessageRunReader::isEmptyLine(line); };
                    while (first > 0 && (fieldShaped(lines[first - 1]) || lines[first - 1].startsWith(' ') || blank(lines[first - 1])))
                        --first;
                    const QByteArray block = lines.mid(first).join('\n') + '\n';
                    parts << block + bounce;
                    users << text.left(text.size() - block.size());
                } else {
                    parts << part;
                    users << text;
                }
                inParts = kind == "cut report";
            }
            lone = count == 1 && sender == 1 && envelope.isEmpty() && !forwarded && kind != "mailbox";
            drawn << QStringLiteral("%1 %2 %3 after [%4]")
                         .arg(i + 1)
                         .arg(shape, sender == 0 ? QStringLiteral("signed") : sender == 1 ? QStringLiteral("no address") : QStringLiteral("no From:"),
                              joints.join(QLatin1String(", ")));
            bytes += QByteArray(text + ownFields + message).replace("\n", end);
        }
        // A lone bounce is read whole as the user's text, the user's fields above it with it.
        if (lone) {
            users << ownText;
            own.clear();
        }
        // A long text is named by its first messages and its last.
        if (drawn.size() > 12)
            drawn = drawn.mid(0, 8) + QStringList{QStringLiteral("... %1 more").arg(drawn.size() - 11)} + drawn.mid(drawn.size() - 3);
        form = QStringLiteral("%1, %2 messages%3, line ends %4: %5")
                   .arg(QString::fromLatin1(delivery))
                   .arg(count)
                   .arg(enveloped ? QString() : QStringLiteral(" without envelope lines"),
                        QString::fromLatin1(end.toPercentEncoding()), drawn.join(QLatin1String("; ")));
        if (delivery != "pasted")
            fileName = delivery == "eml" ? QStringLiteral("returned.eml") : QStringLiteral("joined.txt");
    }
};

// A list of the user's own, drawn at random: addresses one a line, or in the columns of a member list
// (a name, then the address alone or with more columns after it, under a heading or none; or aligned
// with spaces, the address first), and lines shaped like mail among them, none with an address: lines
// that begin "From " and hold a time, and field-shaped lines, alone or together, with empty lines about
// them or none. Mostly tens of addresses, now and then more than one message may list. Pasted, or a
// file named .txt or .list, in UTF-8 or UTF-16 with its mark; line ends LF, CR LF, CR or CR CR LF.
struct OwnList {
    QByteArray bytes;
    QStringList addresses; // each once, in order
    QString fileName;      // empty: pasted
    QString form;

    explicit OwnList(quint32 seed)
    {
        QRandomGenerator random(seed);
        const auto draw = [&](const auto &choices) { return choices[random.bounded(int(std::size(choices)))]; };
        const auto chance = [&](int oneIn) { return random.bounded(oneIn) == 0; };
        const int count = chance(5) ? BounceEngine::kMessageAddresses + 1 + int(random.bounded(600))
                                    : 1 + int(random.bounded(80));
        static const char *const kLayouts[] = {"one a line", "name, address", "name, address and more", "aligned"};
        const QByteArray layout = draw(kLayouts);
        static const char *const kNames[] = {"Anne Martin", "Bob Lee", "Carla Diaz", "Dev Patel", "Emma Roux"};
        static const char *const kDomains[] = {"example.org", "example.net", "lists.example.com"};
        QList<QByteArray> lines;
        if (layout.startsWith("name") && chance(2))
            lines << (layout == "name, address" ? "Name\tEmail" : "Name\tEmail\tCity\tJoined");
        for (int i = 0; i < count; ++i) {
            const QByteArray address = "member" + QByteArray::number(i) + '@' + draw(kDomains);
            addresses << QString::fromLatin1(address);
            const QByteArray name(draw(kNames));
            lines << (layout == "one a line"    ? address
                          : layout == "aligned" ? address.leftJustified(40, ' ') + name
                          : layout == "name, address" ? name + '\t' + address
                                                      : name + '\t' + address + "\tLyon\t2026-12-01");
        }
        static const char *const kEnvelopeLike[] = {"From 10:00 to 11:30 in room 2", "From the desk, 1 December 10:30",
                                                    "From 9:15 on Monday, the stand at the fair",
                                                    "From Tue 14:00 new members"};
        static const char *const kFields[] = {"Name: Spring fair", "Room: 2",      "Date: 1 December", "List: members",
                                              "Subject: new members", "To: everyone", "Time: 10:30"};
        QStringList placed;
        for (int blocks = 1 + int(random.bounded(3)); blocks > 0; --blocks) {
            QList<QByteArray> block;
            if (chance(2))
                block << "";
            const bool envelopeLike = !chance(3);
            if (envelopeLike)
                block << draw(kEnvelopeLike);
            for (int fields = envelopeLike ? int(random.bounded(4)) : 1 + int(random.bounded(3)); fields > 0; --fields)
                block << draw(kFields);
            if (chance(2))
                block << "";
            // Above the list as often as anywhere in it.
            const int at = placed.isEmpty() && chance(2) ? 0 : int(random.bounded(int(lines.size()) + 1));
            placed << QString::number(at) + QStringLiteral(" \"")
                    + QString::fromLatin1(block.join('|')) + QLatin1Char('"');
            for (qsizetype k = block.size(); k > 0; --k)
                lines.insert(at, block[k - 1]);
        }
        static const char *const kEnds[] = {"\n", "\r\n", "\r", "\r\r\n"};
        const QByteArray end = draw(kEnds);
        bytes = lines.join(end) + end;
        static const char *const kDeliveries[] = {"pasted", "members.txt", "members.list", "utf-16le"};
        const QByteArray delivery = draw(kDeliveries);
        form = QStringLiteral("%1 addresses %2, mail-like lines at %3, line ends %4, %5")
                   .arg(count)
                   .arg(QString::fromLatin1(layout), placed.join(QLatin1String(", ")),
                        QString::fromLatin1(end.toPercentEncoding()), QString::fromLatin1(delivery));
        if (delivery == "pasted")
            return;
        fileName = delivery == "utf-16le" ? QStringLiteral("members.txt") : QString::fromLatin1(delivery);
        if (delivery == "utf-16le")
            bytes = QStringEncoder(QStringConverter::Utf16LE)(QChar(QChar::ByteOrderMark) + QString::fromUtf8(bytes));
    }
};

// A row without its count, and its count.
QMap<QString, int> keyedRows(const QStringList &rows)
{
    QMap<QString, int> out;
    for (const QString &row : rows)
        out[row.section(QLatin1Char('|'), 0, -2)] += row.section(QLatin1Char('|'), -1).toInt();
    return out;
}

QString addressOfKey(const QString &key) { return key.section(QLatin1Char('|'), 1, 1); }

// The first of many rows, to name a failure.
QString someOf(const QStringList &rows)
{
    return rows.size() <= 10 ? rows.join(QLatin1String(", "))
                             : rows.mid(0, 10).join(QLatin1String(", ")) + QStringLiteral(" and %1 more").arg(rows.size() - 10);
}

QStringList rowsOf(const BounceListModel &list)
{
    QStringList out;
    for (int r = 0; r < list.rowCount(); ++r) {
        const BounceListModel::Row &row = list.row(r);
        out << QStringList{row.kind, row.address, row.reason, row.date.toString(Qt::ISODate), QString::number(row.count)}
                   .join(QLatin1Char('|'));
    }
    return out;
}

// The rows a new window lists once feed has handed its engine and its dredge job what it gives them;
// pieces, when given, counts the messages and texts the job handed on (or the engine was handed), log
// takes the window's connection log and largest the size of the largest message or text handed on.
QStringList listedBy(const std::function<void(BounceEngine &, DredgeJob &)> &feed, int *pieces = nullptr,
                     QStringList *log = nullptr, qsizetype *largest = nullptr)
{
    EngineTestWindow window;
    window.rules = EngineTestWindow::builtInRules();
    BounceListModel list;
    BounceEngine engine(window, list);
    EngineDredgeSink engineSink(engine, window);
    MeasuringSink sink(engineSink);
    DredgeJob job(sink);
    job.setSliceMilliseconds(0);
    feed(engine, job);
    while (job.runSlice()) {
    }
    if (pieces)
        *pieces = sink.messages + sink.texts;
    if (log)
        *log = window.logLines;
    if (largest)
        *largest = sink.largest;
    return rowsOf(list);
}
} // namespace

// Dredging through the real engine into a real list: the rows that result.
class TstDredgeEngine : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QuietWindow m_window;
    BounceListModel m_list;
    BounceEngine m_engine{m_window, m_list};
    EngineDredgeSink m_sink{m_engine, m_window};

    void dredge(const QStringList &paths)
    {
        DredgeJob job(m_sink);
        job.setSliceMilliseconds(0);
        job.add(paths);
        while (job.runSlice()) {
        }
    }
    qint64 countOf(const QString &address) const
    {
        const int r = m_list.rowOf(address);
        return r < 0 ? 0 : m_list.row(r).count;
    }
    // The rows a text lists, pasted (no file name) or from a file of that name.
    QStringList listedFrom(const QString &fileName, const QByteArray &bytes)
    {
        const QString path = fileName.isEmpty() ? QString() : TestFiles::write(m_dir.filePath(fileName), bytes);
        return listedBy([&](BounceEngine &, DredgeJob &job) {
            if (path.isEmpty())
                job.addText(bytes, QStringLiteral("Extracting"));
            else
                job.add({path});
        });
    }
    QByteArray todaysLog() const
    {
        LogWriter::waitWritten();
        QFile f(DailyBounceLog::filePath(kMoment.date()));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        gFileTypes::_Initialize(); // for what a drop takes
        Clock::setFixed(kMoment);
        QVERIFY(AppFolders::ensure());
        LogWriter::waitWritten();
        QFile::remove(DailyBounceLog::filePath(kMoment.date()));
    }

    void rowsFromEverySource()
    {
        // A mailbox file of three notifications, one address twice.
        const QString mbox = m_dir.filePath(QStringLiteral("bounces.mbox"));
        TestFiles::write(mbox,
                         SampleBounces::dsn("anne@example.org", "5.1.1")
                             + SampleBounces::dsn("bob@example.net", "5.2.2")
                             + SampleBounces::dsn("Anne@example.org", "5.1.1"));
        dredge({mbox});
        QCOMPARE(m_list.rowCount(), 2);
        QCOMPARE(countOf(QStringLiteral("anne@example.org")), 2);
        QCOMPARE(countOf(QStringLiteral("bob@example.net")), 1);
        QCOMPARE(m_list.row(m_list.rowOf(QStringLiteral("anne@example.org"))).kind, Multilingua::kBounce_Hard());
        const QByteArray logAfterMbox = todaysLog();
        QCOMPARE(logAfterMbox.count("\r\n"), 3);

        // A daily log: each line raises its address's count by one, whatever its count field says,
        // and the re-import writes nothing into today's log.
        const QString list = m_dir.filePath(QStringLiteral("2026-12-01.list"));
        TestFiles::write(list,
                         "1\tcarol@example.com\tUser unknown\t2026-12-01\t7\r\n"
                         "0\tcarol@example.com\tMailbox full\t2026-12-01\t8\r\n"
                         "1\tcarol@example.com\tUser unknown\t2026-12-02\t9\r\n"
                         "1\tbob@example.net\tUser unknown\t2026-12-02\t2\r\n"
                         "1\t\tno address\t2026-12-02\t1\r\n"
                         "1\tpostmaster@example.com\tsystem\t2026-12-02\t1\r\n"
                         "1\tshort\r\n");
        dredge({list});
        QCOMPARE(countOf(QStringLiteral("carol@example.com")), 3);
        QCOMPARE(countOf(QStringLiteral("bob@example.net")), 2);
        QCOMPARE(countOf(QStringLiteral("short")), 0);
        QCOMPARE(m_list.rowCount(), 3);
        QCOMPARE(todaysLog(), logAfterMbox);

        // A quoted address list lists its addresses; a line whose address part holds none lists nothing.
        const QString quoted = m_dir.filePath(QStringLiteral("quoted.txt"));
        TestFiles::write(quoted,
                         "\"Dave@Example.com: 550|User unknown\"\n"
                         "\"nobody: x|Mailbox full @ host\"\n");
        dredge({quoted});
        QCOMPARE(countOf(QStringLiteral("dave@example.com")), 1);
        QCOMPARE(m_list.rowCount(), 4);
        for (int r = 0; r < m_list.rowCount(); ++r)
            QVERIFY(!m_list.row(r).address.trimmed().isEmpty());

        // Listing after the re-import is logged again; nothing dredged reached the list server.
        QCOMPARE(todaysLog().count("\r\n"), 4);
        for (const QString &line : m_window.log)
            QVERIFY2(!line.contains(QLatin1String("~ Send <")), qPrintable(line));
    }

    // A saved bounce is one message read from a text file, a ".eml" file or pasted, and lists what the
    // engine lists for it, whatever "from:" or joining lines its returned headers, report or quote hold.
    // Saved in a
    // mailbox file, whatever their senders are called, each is listed, also where each begins with its
    // own envelope line (escaped there). Saved one after another, as cat joins them or joined by an empty
    // line or a line that joins messages, the next begins once a multipart message has closed, its own
    // envelope line or not, and after any message where its envelope line follows that empty or joining
    // line, From: or none; else, after a message of another kind, or one saved cut short, the text runs
    // on as one message; a note of the user's own between them changes none of this, nor the user's
    // text above the first (paragraphs, marker lines, fields, lines of format characters that show
    // nothing), nor a forward's marker over each; after a closed report, and under the user's text at
    // the top, a bounce's dated envelope line begins it under any line. A line of blanks
    // (any Unicode white space) is an empty line there and above the first bounce. A byte-order mark in
    // front of the text or of each bounce changes none of this, nor UTF-16 or UTF-32 with its mark, nor
    // CR CR LF line ends, nor a mailbox file's name without an extension.
    void savedBounces_data()
    {
        QTest::addColumn<QStringList>("bounces");
        QTest::addColumn<QByteArray>("joint");    // between them saved one after another; null: not so saved
        QTest::addColumn<bool>("apart");          // so saved, read as the messages they are
        QTest::addColumn<QByteArray>("mark");     // what each file and paste begins with, UTF-16's or UTF-32's
                                                  // in a file so encoded
        QTest::addColumn<bool>("markEach");       // each bounce begins with it, also after its separator
        QTest::addColumn<QByteArray>("envelope"); // the line each bounce was saved beginning with
        QTest::addColumn<QString>("mailbox");     // the mailbox file's name, as dropped
        QTest::addColumn<QByteArray>("lead");     // what each file and paste begins with, after its mark: empty
                                                  // lines, lines of blanks, the user's notes
        QTest::addColumn<QByteArray>("lineEnd");  // every line end of each file and paste; empty: as saved
        QTest::addColumn<bool>("forwarded");      // each bounce as mail programs forward it inline (its marker
                                                  // line in the lead)
        QTest::addColumn<QString>("absent");      // an address of the user's text or the envelope no row names
        const auto row = [](const char *name, const QStringList &bounces, const QByteArray &joint, bool apart,
                            const QByteArray &mark = {}, bool markEach = false, const QByteArray &envelope = {},
                            const QString &mailbox = QStringLiteral("bounces.mbox"), const QByteArray &lead = {},
                            const QByteArray &lineEnd = {}, bool forwarded = false, const QString &absent = {}) {
            QTest::newRow(name) << bounces << joint << apart << mark << markEach << envelope << mailbox << lead
                                << lineEnd << forwarded << absent;
        };
        const QByteArray utf8Mark("\xEF\xBB\xBF");
        const QByteArray dashes(60, '-');
        row("a report whose returned headers carry From:", {"postfix-dsn.eml", "exim-two-recipients.eml"}, "\n", true);
        row("a report that returns the message, From: and all", {"exim-two-recipients.eml", "original-from-report.eml"},
            "\n", true);
        row("a report whose returned message has X-Original-From:",
            {"original-from-report.eml", "qmail-free-text.eml"}, "\n", true);
        row("a free-text bounce quoting from:", {"qmail-free-text.eml", "postfix-dsn.eml"}, "\n", true);
        // Whatever the first sender is called: reports from a sender without an address.
        const QStringList local{"sendmail-local-unknown.eml", "sendmail-local-returned-reply.eml",
                                "sendmail-local-unknown.eml"};
        row("reports from <MAILER-DAEMON>, each later one after -----Original Message----- and its envelope line",
            local, "-----Original Message-----\nFrom MAILER-DAEMON  Fri Mar 13 10:15:31 2026\n", true);
        row("reports from <MAILER-DAEMON> joined by an empty line", local, "\n", true);
        row("reports from <MAILER-DAEMON> after two empty lines, joined as cat joins them", local, "", true, {},
            false, {}, QStringLiteral("bounces.mbox"), "\n\n");
        row("a free-text bounce from MAILER-DAEMON <> after two empty lines, then a report",
            {"free-text-original-message.eml", "postfix-dsn.eml"}, "\n", true, {}, false, {},
            QStringLiteral("bounces.mbox"), "\n\n");
        row("senders without an address after a report",
            {"postfix-dsn.eml", "sendmail-local-unknown.eml", "sendmail-local-returned-reply.eml",
             "free-text-original-message.eml"},
            "\n", true);
        const QStringList three{"postfix-dsn.eml", "exim-two-recipients.eml", "original-from-report.eml"};
        row("three reports joined by -----Original Message-----", three, "-----Original Message-----\n", true);
        row("three reports joined by a line of dashes", three, "\n" + dashes + "\n", true);
        row("three reports joined by a line of underscores", three, QByteArray(32, '_') + "\n", true);
        row("a report returning a reply with its own joining lines",
            {"postfix-dsn.eml", "sendmail-local-returned-reply.eml", "exim-two-recipients.eml"}, dashes + "\n", true);
        row("a free-text bounce whose returned header follows a line of dashes, then a report under another",
            {"free-text-dash-line.eml", "exim-two-recipients.eml"}, dashes + "\n", true);
        row("a report saved cut short", {"dsn-cut-short.eml", "exim-two-recipients.eml"},
            "-----Original Message-----\n", false);
        const QStringList two{"postfix-dsn.eml", "exim-two-recipients.eml"};
        const QByteArray asCatJoins(""); // nothing between, but saved one after another
        row("two reports after a byte-order mark", two, "\n", true, utf8Mark);
        row("two reports each after a byte-order mark, joined as cat joins them", two, asCatJoins, true, utf8Mark,
            true);
        row("two reports each after a byte-order mark, joined by an empty line", two, "\n", true, utf8Mark, true);
        row("two reports each saved with its envelope line, joined by -----Original Message-----", two,
            "-----Original Message-----\n", true, {}, false, "From MAILER-DAEMON  Fri Mar 13 10:15:31 2026\n");
        row("two reports each saved with its envelope line, joined as cat joins them", two, asCatJoins, true, {},
            false, "From MAILER-DAEMON  Fri Mar 13 10:15:31 2026\n");
        row("two reports in UTF-16 LE with its mark", two, "\n", true, "\xFF\xFE");
        row("two reports in UTF-16 BE with its mark, each with its envelope line", two, asCatJoins, true, "\xFE\xFF",
            false, "From MAILER-DAEMON  Fri Mar 13 10:15:31 2026\n");
        row("two reports in UTF-32 LE with its mark", two, "\n", true, QByteArray("\xFF\xFE\0\0", 4));
        row("a mailbox file without an extension", three, {}, false, {}, false, {}, QStringLiteral("Inbox"));
        // After a message left open, the next begins where its envelope line follows a break.
        const QByteArray envelope("From MAILER-DAEMON  Fri Feb 13 02:48:13 2015\n");
        row("a free-text bounce as qmail writes it, then a report, each saved with its envelope line, joined by "
            "-----Original Message-----",
            {"qmail-free-text.eml", "postfix-dsn.eml"}, "-----Original Message-----\n", true, {}, false, envelope);
        row("a free-text bounce as Exim writes it, then a report, each saved with its envelope line, joined by a "
            "line of underscores",
            {"exim-free-text.eml", "exim-two-recipients.eml"}, QByteArray(32, '_') + "\n", true, {}, false, envelope);
        row("a report saved cut short, then a free-text bounce, each saved with its envelope line escaped, joined by "
            "a line of dashes",
            {"dsn-cut-short.eml", "exim-free-text.eml"}, dashes + "\n", true, {}, false, ">" + envelope);
        row("a free-text bounce, then a report, each saved with its envelope line escaped, joined by an empty line",
            {"qmail-free-text.eml", "original-from-report.eml"}, "\n", true, {}, false, ">>" + envelope);
        // A line of blanks is an empty line, above the first bounce and between two, whatever the sender.
        const QStringList senders{"postfix-dsn.eml", "sendmail-local-unknown.eml"};
        row("reports after a line of spaces and an empty line", senders, "\n", true, {}, false, {},
            QStringLiteral("bounces.mbox"), "  \n\n");
        row("reports after a line of a tab and an empty line", senders, "\n", true, {}, false, {},
            QStringLiteral("bounces.mbox"), "\t\n\n");
        row("reports after a line of a no-break space and an empty line", senders, "\n", true, {}, false, {},
            QStringLiteral("bounces.mbox"), "\xC2\xA0\n\n");
        row("reports after a line of a space and an empty line, CR LF", senders, "\n", true, {}, false, {},
            QStringLiteral("bounces.mbox"), " \r\n\r\n");
        row("three reports joined by a line of blanks", three, " \t\n", true);
        // Any Unicode white space, the zero-width space and a byte-order mark make a line of blanks.
        row("reports after a line of ideographic spaces and an empty line", senders, "\n", true, {}, false, {},
            QStringLiteral("bounces.mbox"), "\xE3\x80\x80\xE3\x80\x80\n\n");
        row("reports after lines of other blanks and an empty line", senders, "\n", true, {}, false, {},
            QStringLiteral("bounces.mbox"),
            "\xE2\x80\x8B\n\xE2\x80\xAF\xE2\x80\x83\n\f\v\n \xEF\xBB\xBF\n\n");
        // A CR LF text written again in text mode.
        row("reports with CR CR LF line ends", senders, "\n", true, {}, false, {}, QStringLiteral("bounces.mbox"), {},
            "\r\r\n");
        // A note of the user's own between saved bounces is no message and opens none again.
        row("reports from <MAILER-DAEMON>, a note after each", local, "\nNote: the next one bounced too\n\n", true);
        row("reports, a note and a reply's subject after each", three, "\nPS: also this one\nRe: bounces\n\n", true);
        row("reports from <MAILER-DAEMON>, a forward's fields without From: after each", local,
            "\nSent: Monday, 14 December 2026 10:00\nSubject: FW: Undeliverable\n\n", true);
        // A report whose server wrote no From:, under its envelope line.
        row("a report from <MAILER-DAEMON>, then one without From: after an empty line and its envelope line",
            {"sendmail-local-unknown.eml", "dsn-without-from.eml"}, "\n" + envelope, true);
        row("a report, then one without From: after -----Original Message----- and its envelope line",
            {"postfix-dsn.eml", "dsn-without-from.eml"}, "-----Original Message-----\n" + envelope, true);
        // Whatever the user writes above the first bounce, of any number of paragraphs, marker lines and
        // field-shaped lines, each bounce lists as alone, from a text, a ".eml" file or pasted.
        const auto underNote = [&](const char *name, const QByteArray &note) {
            row(name, two, "\n", true, {}, false, {}, QStringLiteral("bounces.mbox"), note);
        };
        underNote("reports under a note of two paragraphs", "Hi,\n\nthese bounced.\n\n");
        row("reports from <MAILER-DAEMON> under a note of two paragraphs", local, "\n", true, {}, false, {},
            QStringLiteral("bounces.mbox"), "Hi,\n\nthese bounced.\n\n");
        underNote("reports under a subject and a paragraph", "Subject: bounces\n\nHi, these bounced.\n\n");
        underNote("reports under a note and -----Original Message-----", "Note: x\n\n-----Original Message-----\n");
        underNote("reports under a note and a line of dashes", "Note: x\n\n" + QByteArray(40, '-') + "\n");
        underNote("reports under a note and -------- Original Message --------",
                  "Note: x\n\n-------- Original Message --------\n");
        underNote("reports under a note and Begin forwarded message:", "Note: x\n\nBegin forwarded message:\n");
        underNote("reports under lines of format characters that show nothing",
                  "\xE2\x81\xA0\n\xE2\x80\x8C\xE2\x80\x8D\xC2\xAD\n\xE2\xA0\x80\xE3\x85\xA4\xE1\xA0\x8E\n");
        // A bounce forwarded inline: the fields under the marker head the forwarded message.
        row("reports forwarded inline under a note", two, {}, false, {}, false, {}, QStringLiteral("bounces.mbox"),
            "Jo, these came back:\n\n---------- Forwarded message ---------\n", {}, true);
        row("reports forwarded inline under their marker alone", two, {}, false, {}, false, {},
            QStringLiteral("bounces.mbox"), "-----Original Message-----\n", {}, true);
        row("reports forwarded inline under a note, -------- Forwarded Message --------", two, {}, false, {}, false,
            {}, QStringLiteral("bounces.mbox"), "Jo, these came back:\n-------- Forwarded Message --------\n", {},
            true);
        // After a closed report, a dated envelope line begins the next whatever line stands above it.
        const QByteArray dated("From MAILER-DAEMON Tue Dec 15 09:00:00 2026\n");
        row("two reports, a note right above the second's dated envelope line", two,
            "\nNote: the next one bounced too\n" + dated, true);
        row("two reports, a forward's marker right above the second's dated envelope line", two,
            "\n---------- Forwarded message ---------\n" + dated, true);
        // So too above the first, under a line of the user's shaped as a field.
        row("reports each under its dated envelope line, a PS: line right above the first's", two, "\n", true, {},
            false, envelope, QStringLiteral("bounces.mbox"), "PS: also this one\n");
        // Below a multipart notice read whole, the user's text after its closing delimiter names no failed
        // recipient, nor does an envelope line's sender.
        const QStringList notice{"multipart-notice.eml", "postfix-dsn.eml"};
        const QString bob = QStringLiteral("bob@example.com");
        row("a note naming an address between a notice and a report, each saved with its envelope line", notice,
            "\nThese two came back, tell Bob:\nBob Roe <bob@example.com>\n\n", true, {}, false, envelope,
            QStringLiteral("bounces.mbox"), {}, {}, false, bob);
        row("a forward's fields naming an address between a notice and a report, each saved with its envelope line",
            notice, "\nSent: Monday, 14 December 2026 10:12\nTo: Bob Roe <bob@example.com>\nSubject: FW: Undeliverable\n\n",
            true, {}, false, envelope, QStringLiteral("bounces.mbox"), {}, {}, false, bob);
        // A message's start is told by its own lines and what follows them, whatever the message above
        // left open or the user wrote: a paragraph that begins "From " is text; a block under any line
        // begins a message where what it heads is a bounce read alone, and a bounce's copy of the message
        // it returns stays its own.
        underNote("reports under a paragraph that begins From ", "Hi,\n\nFrom what I can see, these bounced:\n\n");
        row("a free-text bounce, a note and a report forwarded inline under ---------- Forwarded message ---------",
            {"qmail-free-text.eml", "forwarded postfix-dsn.eml"},
            "\nJo, this one too:\n---------- Forwarded message ---------\n", true);
        row("a free-text bounce, a note and a report forwarded inline under -----Original Message-----",
            {"exim-free-text.eml", "forwarded exim-two-recipients.eml"},
            "\nJo, this one too:\n\n-----Original Message-----\n", true);
        row("a free-text bounce, a note right above a report's dated envelope line", {"qmail-free-text.eml", "postfix-dsn.eml"},
            "\nNote: the next one bounced too\n" + dated, true);
        row("a free-text bounce, a note right under it and right above a report's dated envelope line",
            {"exim-free-text.eml", "exim-two-recipients.eml"}, "Note: the next one bounced too\n" + dated, true);
        underNote("reports under a note and -----Ursprüngliche Nachricht-----",
                  "Note: x\n\n-----Urspr\xC3\xBCngliche Nachricht-----\n");
        underNote("reports under a reply line", "On Mon, 1 Dec 2026, Jo wrote:\n");
        const QStringList copyOnly{"free-text-copy-only.eml", "postfix-dsn.eml"};
        row("a free-text bounce naming its recipient only in its copy of the message, then a report", copyOnly, "\n",
            true);
        row("a free-text bounce naming its recipient only in its copy of the message under a note, then a report",
            copyOnly, "\n", true, {}, false, {}, QStringLiteral("bounces.mbox"), "Note: x\n\n");
        const QByteArray named("From bounce@example.com Fri Feb 13 02:48:13 2015\n");
        row("a notice and a report, each saved with an envelope line naming an address", notice, "\n", true, {}, false,
            named, QStringLiteral("bounces.mbox"), {}, {}, false, QStringLiteral("bounce@example.com"));
        row("a notice and a report, each saved with an escaped envelope line naming an address, joined by a line of "
            "dashes", notice, dashes + "\n", true, {}, false, ">" + named, QStringLiteral("bounces.mbox"), {}, {},
            false, QStringLiteral("bounce@example.com"));
    }
    void savedBounces()
    {
        QFETCH(QStringList, bounces);
        QFETCH(QByteArray, joint);
        QFETCH(bool, apart);
        QFETCH(QByteArray, mark);
        QFETCH(bool, markEach);
        QFETCH(QByteArray, envelope);
        QFETCH(QString, mailbox);
        QFETCH(QByteArray, lead);
        QFETCH(QByteArray, lineEnd);
        QFETCH(bool, forwarded);
        QFETCH(QString, absent);
        const auto namesAbsent = [&](const QStringList &rows) {
            return absent.isEmpty() || rows.filter(QLatin1Char('|') + absent + QLatin1Char('|')).isEmpty();
        };
        QList<QByteArray> saved;
        // A name after "forwarded " is that bounce as mail programs forward it inline.
        static const QString kForwarded = QStringLiteral("forwarded ");
        for (const QString &name : bounces) {
            const bool inline_ = forwarded || name.startsWith(kForwarded);
            const QByteArray bounce = savedBounce(name.startsWith(kForwarded) ? name.mid(kForwarded.size()) : name);
            saved << envelope + (inline_ ? forwardedInline(bounce) : bounce);
            QVERIFY2(saved.last().size() > envelope.size(), qPrintable(name));
        }
        // The rows listed, and the messages and texts handed to the engine for them.
        using Listed = QPair<QStringList, int>;
        const auto listed = [](const std::function<void(BounceEngine &, DredgeJob &)> &feed) {
            int pieces = 0;
            const QStringList rows = listedBy(feed, &pieces);
            return Listed(rows, pieces);
        };
        const auto asMessages = [](const QList<QByteArray> &messages) {
            const QStringList rows = listedBy([&](BounceEngine &engine, DredgeJob &) {
                for (const QByteArray &message : messages)
                    engine.POP3_GetMessage(withCrLf(message));
            });
            return Listed(rows, int(messages.size()));
        };
        // A UTF-16 or UTF-32 mark saves the file so; a paste is UTF-8 whatever the file was.
        const std::optional<QStringConverter::Encoding> wide = mark == "\xFF\xFE" ? QStringConverter::Utf16LE
            : mark == "\xFE\xFF"                                                    ? std::optional(QStringConverter::Utf16BE)
            : mark == QByteArray("\xFF\xFE\0\0", 4)                                 ? std::optional(QStringConverter::Utf32LE)
                                                                                    : std::nullopt;
        const QByteArray eachMark = markEach ? mark : QByteArray();
        const auto ended = [&](const QByteArray &text) {
            return lineEnd.isEmpty() ? text : withCrLf(text).replace("\r\n", lineEnd);
        };
        const auto dredged = [&](const QString &name, const QByteArray &text) {
            const QByteArray bytes = wide ? mark + QStringEncoder(*wide)(QString::fromUtf8(ended(lead + text)))
                                          : mark + ended(lead + text);
            const QString path = TestFiles::write(m_dir.filePath(name), bytes);
            // As a drop takes it.
            return listed([&](BounceEngine &, DredgeJob &job) {
                if (DredgeText::acceptsDrop(path))
                    job.add({path});
            });
        };
        const auto pasted = [&](const QByteArray &text) {
            return listed([&](BounceEngine &, DredgeJob &job) {
                job.addText((wide ? QByteArray() : mark) + ended(lead + text), QStringLiteral("Extracting"));
            });
        };
        // A note of the user's above the bounces is handed on as a piece of its own (a ".eml" file drops it),
        // and lists nothing.
        const QByteArrayList leadLines = lead.split('\n');
        const bool noted = !std::all_of(leadLines.cbegin(), leadLines.cend(),
                                        [](const QByteArray &line) { return MessageRunReader::isEmptyLine(line); });
        const auto underLead = [&](Listed listed) {
            listed.second += int(noted);
            return listed;
        };
        for (qsizetype i = 0; i < saved.size(); ++i) {
            const Listed alone = asMessages({saved[i]});
            QVERIFY2(!alone.first.isEmpty(), qPrintable(bounces[i]));
            QVERIFY2(namesAbsent(alone.first), qPrintable(alone.first.join(QLatin1Char('\n'))));
            QCOMPARE(dredged(bounces[i] + QStringLiteral(".txt"), saved[i]), underLead(alone));
            QCOMPARE(dredged(bounces[i], saved[i]), alone); // saved as mail: ".eml"
            QCOMPARE(pasted(saved[i]), underLead(alone));
            QCOMPARE(pasted(withCrLf(saved[i])), underLead(alone));
        }

        const Listed all = underLead(asMessages(saved));
        QVERIFY(all.first.size() > asMessages({saved.first()}).first.size());
        QByteArrayList inMailbox;
        for (const QByteArray &message : saved)
            inMailbox << "From MAILER-DAEMON Mon Mar 16 09:00:00 2026\n" + eachMark + mboxrdEscaped(message);
        const QByteArray mailboxText = inMailbox.join("\n");
        QCOMPARE(dredged(mailbox, mailboxText), all);
        QCOMPARE(pasted(mailboxText), all);
        if (joint.isNull())
            return;
        QByteArrayList files;
        for (qsizetype i = 0; i < saved.size(); ++i)
            files << (i > 0 ? eachMark : QByteArray()) + saved[i];
        const QByteArray oneAfterAnother = files.join(joint);
        const Listed expected = apart ? all : underLead(asMessages({oneAfterAnother}));
        QVERIFY2(namesAbsent(expected.first), qPrintable(expected.first.join(QLatin1Char('\n'))));
        QCOMPARE(dredged(QStringLiteral("bounces.txt"), oneAfterAnother), expected);
        QCOMPARE(pasted(oneAfterAnother), expected);
    }

    // Saved texts built at the length and in the shape users save them: each bounce lists at least what it
    // lists alone (with its kind, reason and date), nothing is listed that no message of the text lists
    // alone, and no address of the user's own text is, pasted and from a text file. However many
    // messages stand above a bounce and however long the text, each bounce is read: plain-text bounces
    // without envelope lines, each returning a long copy of the message; a mailing's out-of-office
    // replies, or a digest, above bounces. The fields under a forward's marker head the forwarded
    // message in the language of the mail program that wrote them, and the user's own fields right above
    // a bounce's header stay the user's.
    void savedBounceTexts_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArrayList>("bounces"); // each as the engine reads it alone
        QTest::addColumn<QByteArrayList>("others");  // the text's other messages, each as read alone
        QTest::addColumn<QStringList>("absent");     // addresses no row names
        const auto joined = [](const QByteArrayList &messages, const QByteArray &joint) { return messages.join(joint); };
        {
            QByteArrayList bounces;
            for (int i = 0; i < 100; ++i)
                bounces << plainBounceReturning("member" + QByteArray::number(i) + "@example.org", newsletterText(60 * 1024));
            QTest::newRow("100 plain-text bounces, each returning a 60 KB newsletter, joined by an empty line")
                << joined(bounces, "\n") << bounces << QByteArrayList() << QStringList();
        }
        const QByteArrayList five{savedBounce(QStringLiteral("postfix-dsn.eml")),
                                  savedBounce(QStringLiteral("exim-two-recipients.eml")),
                                  savedBounce(QStringLiteral("qmail-free-text.eml")),
                                  savedBounce(QStringLiteral("sendmail-local-unknown.eml")),
                                  savedBounce(QStringLiteral("original-from-report.eml"))};
        {
            QByteArrayList replies;
            for (int i = 1; i <= 40; ++i)
                replies << outOfOfficeReply(i);
            QTest::newRow("40 out-of-office replies, then 5 bounces, joined by empty lines")
                << joined(replies + five, "\n") << five << replies << QStringList();
        }
        {
            const QByteArrayList three = five.mid(0, 3);
            const QByteArray digest = digestOf(40);
            QTest::newRow("a digest of 40 entries, then 3 bounces, joined by empty lines")
                << joined(QByteArrayList{digest} + three, "\n") << three << QByteArrayList{digest} << QStringList();
        }
        const auto gmail = [](const char *marker) {
            return *std::find_if(std::cbegin(kInlineForwards), std::cend(kInlineForwards),
                                 [&](const InlineForward &form) { return qstrcmp(form.marker, marker) == 0; });
        };
        for (const char *marker : {"---------- Weitergeleitete Nachricht ---------", "---------- Mensaje reenviado ---------"}) {
            const QByteArray bounce = savedBounce(QStringLiteral("postfix-dsn.eml"));
            const QByteArray forwarded = forwardedAs(bounce, gmail(marker));
            QTest::addRow("a bounce Gmail forwarded under %s, under a note", marker)
                << "Jo, these came back:\n\n" + QByteArray(marker) + "\n" + forwarded << QByteArrayList{forwarded}
                << QByteArrayList() << QStringList();
        }
        // Bounces whose text the engine reads for their recipient where no report names one.
        const struct {
            const char *bounce;
            const char *fields;
        } underFields[] = {{"free-text-dash-line.eml", "Name: Ann Lee\nEmail: ann@example.com\n"},
                           {"free-text-original-message.eml", "Name: Ann Lee\nEmail: ann@example.com\nPhone: +44 20 7946 0018\n"},
                           {"multipart-notice.eml", "Name: Ann Lee\nEmail: ann@example.com\n"}};
        for (const auto &under : underFields) {
            const QByteArray bounce = savedBounce(QLatin1String(under.bounce));
            QTest::addRow("%s right above the header of %s", QByteArray(under.fields).trimmed().replace('\n', ", ").constData(), under.bounce)
                << under.fields + bounce << QByteArrayList{bounce} << QByteArrayList()
                << QStringList{QStringLiteral("ann@example.com")};
        }
    }
    void savedBounceTexts()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArrayList, bounces);
        QFETCH(QByteArrayList, others);
        QFETCH(QStringList, absent);
        const auto alone = [](const QByteArrayList &messages) {
            return keyedRows(listedBy([&](BounceEngine &engine, DredgeJob &) {
                for (const QByteArray &message : messages)
                    engine.POP3_GetMessage(withCrLf(message));
            }));
        };
        const QMap<QString, int> must = alone(bounces);
        QVERIFY(!must.isEmpty());
        QSet<QString> allowed;
        for (const QString &key : must.keys() + alone(others).keys())
            allowed << addressOfKey(key);
        for (const QString &address : absent)
            QVERIFY2(!allowed.contains(address), qPrintable(address));
        for (const QString &fileName : {QString(), QStringLiteral("saved.txt")}) {
            const QMap<QString, int> listed = keyedRows(listedFrom(fileName, text));
            QStringList lost;
            for (auto row = must.cbegin(); row != must.cend(); ++row)
                if (listed.value(row.key()) < row.value())
                    lost << row.key();
            QStringList gained;
            for (auto row = listed.cbegin(); row != listed.cend(); ++row)
                if (!allowed.contains(addressOfKey(row.key())) || absent.contains(addressOfKey(row.key())))
                    gained << row.key();
            QVERIFY2(lost.isEmpty() && gained.isEmpty(),
                     qPrintable((fileName.isEmpty() ? QStringLiteral("pasted") : fileName)
                                + QStringLiteral(": %1 of %2 lost: ").arg(lost.size()).arg(must.size()) + someOf(lost)
                                + QStringLiteral("; gained: ") + someOf(gained)));
        }
    }

    // Each of the engine's own saved bounces, alone in a text file chosen with From a Text File (and as the
    // single message its name says), lists what the engine lists for it alone: a block of fields in its
    // body (a returned header, a report) neither cuts it nor begins another message.
    void ownFixturesAlone_data()
    {
        QTest::addColumn<QString>("name");
        const QDir fixtures(QStringLiteral(QUORVANE_TEST_SOURCE_DIR "/../engine/fixtures"));
        const QStringList names = fixtures.entryList({QStringLiteral("*.eml")}, QDir::Files, QDir::Name);
        QVERIFY(!names.isEmpty());
        for (const QString &name : names)
            QTest::newRow(qPrintable(name)) << name;
    }
    void ownFixturesAlone()
    {
        QFETCH(QString, name);
        const QByteArray bytes = savedBounce(name);
        const QStringList alone = listedBy([&](BounceEngine &engine, DredgeJob &) { engine.POP3_GetMessage(withCrLf(bytes)); });
        for (const QString &fileName : {name + QStringLiteral(".txt"), name}) {
            const QString path = TestFiles::write(m_dir.filePath(fileName), bytes);
            QCOMPARE(listedBy([&](BounceEngine &, DredgeJob &job) { job.addChosen(path); }), alone);
        }
    }

    // Bounces joined at random in the forms mail programs and editors write (RandomJoin) list what each
    // message the text holds lists alone, over many seeds; a seed that once failed stands as a row of
    // its own.
    void randomJoins_data()
    {
        QTest::addColumn<quint32>("firstSeed");
        QTest::addColumn<int>("seeds");
        QTest::addRow("seeds 1 to %d", Sweep::width(500)) << 1u << Sweep::width(500);
    }
    void randomJoins()
    {
        QFETCH(quint32, firstSeed);
        QFETCH(int, seeds);
        const QStringList names = joinedBounceNames();
        QList<QByteArray> saved;
        for (const QString &name : names)
            saved << savedBounce(name);
        QStringList failed;
        for (quint32 seed = firstSeed; seed < firstSeed + quint32(seeds); ++seed) {
            const RandomJoin join(seed, names, saved);
            const QStringList alone = listedBy([&](BounceEngine &engine, DredgeJob &) {
                for (const QByteArray &report : join.reports)
                    engine.POP3_GetMessage(withCrLf(report));
            });
            const QString path = join.fileName.isEmpty() ? QString()
                                                         : TestFiles::write(m_dir.filePath(join.fileName), join.bytes);
            const QStringList joined = listedBy([&](BounceEngine &, DredgeJob &job) {
                if (path.isEmpty())
                    job.addText(join.bytes, QStringLiteral("Extracting"));
                else if (DredgeText::acceptsDrop(path))
                    job.add({path});
            });
            if (joined != alone)
                failed << QString::number(seed) + QStringLiteral(": ") + join.form + QStringLiteral("\nalone: ") + alone.join(QLatin1String(", ")) + QStringLiteral("\njoined: ") + joined.join(QLatin1String(", "));
        }
        QVERIFY2(failed.isEmpty(), qPrintable(failed.join(QLatin1String("\n"))));
    }

    // Whatever the user writes above and between saved bounces (UsersJoin), the text lists what the same
    // text without it lists, and where separators or envelope lines after a break join the bounces, what
    // each lists alone; over many seeds, a seed that once failed standing as a row of its own.
    void usersTextAroundBounces_data()
    {
        QTest::addColumn<quint32>("firstSeed");
        QTest::addColumn<int>("seeds");
        QTest::addRow("seeds 1 to %d", Sweep::width(300)) << 1u << Sweep::width(300);
        // Seeds that listed otherwise once, each in the one form it shows.
        QTest::newRow("seed 2233: a note after a report ends the bounces after it") << 2233u << 1;
        QTest::newRow("seed 1806: a note right under the bounce before") << 1806u << 1;
        QTest::newRow("seed 1913: notes right above joining lines") << 1913u << 1;
        QTest::newRow("seed 284: a note above a lone bounce") << 284u << 1;
        QTest::newRow("seed 3209: a forward's fields, a line of blanks, then the next bounce's envelope line")
            << 3209u << 1;
        QTest::newRow("seed 94: a bounce as .eml under three empty lines") << 94u << 1;
        QTest::newRow("seed 4: a bounce saved with CR CR LF line ends") << 4u << 1;
        QTest::newRow("seed 301: a mailbox file whose messages a line of U+202F U+200B U+2003 parts") << 301u << 1;
        QTest::newRow("seed 557: a bounce under a line of U+3000, then an empty line") << 557u << 1;
        QTest::newRow("seed 136: two bounces parted by a line of a form feed") << 136u << 1;
        // A note above a bounce whose sender names no address, or that has no From:, took the text to be
        // judged by the note's header, or the bounce into the note.
        QTest::newRow("seed 11: a note above a lone bounce without From:") << 11u << 1;
        QTest::newRow("seed 44: a forward's fields above a lone bounce without From:, CR CR LF") << 44u << 1;
        QTest::newRow("seed 277: prose above a lone bounce from <MAILER-DAEMON>, CR line ends") << 277u << 1;
        QTest::newRow("seed 58: a note above the first of four bounces, from <MAILER-DAEMON>") << 58u << 1;
        QTest::newRow("seed 132: prose above the first of three bounces, from <>, in UTF-32") << 132u << 1;
        QTest::newRow("seed 181: a forward's fields above a bounce from <>, the next after its envelope lines")
            << 181u << 1;
        // A line of blanks right under a note at the top folded the note into the bounce's header.
        QTest::newRow("seed 298: a forward's fields, a line of U+202F and no-break spaces, a bounce from <>")
            << 298u << 1;
        QTest::newRow("seed 169: a forward's fields, a line of U+2003 U+000C U+202F, a bounce's envelope line")
            << 169u << 1;
        // A line of blanks in a header before envelope lines folded the next bounce into that header.
        QTest::newRow("seed 220: returned headers, a line of blanks, then the next bounce's envelope lines")
            << 220u << 1;
    }
    void usersTextAroundBounces()
    {
        QFETCH(quint32, firstSeed);
        QFETCH(int, seeds);
        QList<QByteArray> saved;
        for (const QString &name : joinedBounceNames())
            saved << savedBounce(name);
        QStringList failed;
        for (quint32 seed = firstSeed; seed < firstSeed + quint32(seeds); ++seed) {
            const UsersJoin join(seed, saved);
            QStringList alone;
            if (!join.apart.isEmpty())
                alone = listedBy([&](BounceEngine &engine, DredgeJob &) {
                    for (const QByteArray &bounce : join.apart)
                        engine.POP3_GetMessage(withCrLf(bounce));
                });
            const QStringList expected = join.apart.isEmpty() ? listedFrom(join.fileName, join.plain) : alone;
            if (listedFrom(join.fileName, join.bytes) == expected)
                continue;
            // Whether the text without the user's own already lists otherwise.
            const bool plainToo = !join.apart.isEmpty() && listedFrom(join.fileName, join.plain) != alone;
            failed << QString::number(seed) + QStringLiteral(": ") + join.form
                    + (plainToo ? QStringLiteral(" (so does the text without the user's)") : QString());
            qWarning().noquote() << failed.last();
        }
        QVERIFY2(failed.isEmpty(),
                 qPrintable(QStringLiteral("%1 of %2 seeds list otherwise, each named above")
                                .arg(failed.size())
                                .arg(seeds)));
    }

    // Whatever the user composes above and between saved bounces (ComposedJoin), every bounce lists at
    // least the rows it lists alone (with its kind, reason and date), and no row is listed that no part
    // (a bounce, or the user's text above it) lists alone; over many seeds, a seed that once failed
    // standing as a row of its own.
    void usersComposeAroundBounces_data()
    {
        QTest::addColumn<quint32>("firstSeed");
        QTest::addColumn<int>("seeds");
        QTest::addRow("seeds 1 to %d", Sweep::width(300)) << 1u << Sweep::width(300);
        // Seeds that lost or gained rows once, each named by the shape it showed under the drawing of then.
        QTest::newRow("seed 5: a .eml of a report cut short under notes and dated envelope lines") << 5u << 1;
        QTest::newRow("seed 15: a .eml under a note of fields with From: and a dated envelope line") << 15u << 1;
        QTest::newRow("seed 7: a report forwarded under -----Urspr\xC3\xBCngliche Nachricht----- after a mailbox message")
            << 7u << 1;
        QTest::newRow("seed 20: a note that reads as a message under a German reply line, then a mailbox message")
            << 20u << 1;
        QTest::newRow("seed 26: a forward under paragraphs that begin From, then reports without From:") << 26u << 1;
        QTest::newRow("seed 32: a .eml under From: and To: right above a bounce's envelope line") << 32u << 1;
        QTest::newRow("seed 41: a .eml under fields with From: right above a report's envelope line") << 41u << 1;
        // Seeds that lost or gained rows when a verdict read on to the next dated envelope line within a
        // budget, and a forward's fields needed From:.
        QTest::newRow("seed 13: 289 messages pasted, digests and replies among them") << 13u << 1;
        QTest::newRow("seed 72: 282 messages without envelope lines") << 72u << 1;
        QTest::newRow("seed 18: a Norwegian Gmail forward between out-of-office replies") << 18u << 1;
        QTest::newRow("seed 54: an Italian Gmail forward after a mailbox message") << 54u << 1;
        QTest::newRow("seed 63: a French Gmail forward (De :) after a digest") << 63u << 1;
        QTest::newRow("seed 282: a Spanish Gmail forward after a free-text bounce") << 282u << 1;
        QTest::newRow("seed 257: a .eml under the user's own fields") << 257u << 1;
        QTest::newRow("seed 277: a report's envelope line under the user's own fields, after an out-of-office reply")
            << 277u << 1;
        // A seed whose forwards and joints stand under markers of other languages.
        QTest::newRow("seed 196: 265 messages, forwards under -----Message d'origine----- and other languages' markers")
            << 196u << 1;
        // Still listed otherwise (kListedOtherwise), past the seeds searched: a forward or a notice the
        // engine takes for no bounce alone (its fields in another language, a delay notice that expired),
        // right after a bounce that has no copy yet, is read as that bounce's copy, whose reading lists its
        // addresses with that bounce's reason.
        for (const quint32 seed : kListedOtherwise)
            QTest::newRow(qPrintable(QStringLiteral("seed %1, still listed otherwise").arg(seed))) << seed << 1;
        // Seeds that listed otherwise once, under an earlier drawing: a field-shaped line of the user's at
        // the text's top right above the first bounce's dated envelope line took the bounce into a message
        // begun at that line.
        QTest::newRow("seed 183: a subject line right above the first bounce's escaped envelope line") << 183u << 1;
        QTest::newRow("seed 343: a PS: line right above the first bounce's envelope line") << 343u << 1;
        QTest::newRow("seed 412: a forward's fields without From: right above the first bounce's escaped envelope "
                      "line")
            << 412u << 1;
    }
    void usersComposeAroundBounces()
    {
        QFETCH(quint32, firstSeed);
        QFETCH(int, seeds);
        const bool known = seeds == 1 && kListedOtherwise.contains(firstSeed);
        // Closed reports, the report cut before its close, free-text bounces.
        QList<QByteArray> reports;
        for (const char *name : {"dsn-expired.eml", "dsn-mailbox-file.eml", "dsn-pipe-command.eml", "dsn-pipe.eml",
                                 "dsn-recipient-list.eml", "exim-two-recipients.eml", "gmail-code-not-in-table.eml",
                                 "original-from-report.eml", "postfix-dsn.eml", "sendmail-local-returned-reply.eml",
                                 "sendmail-local-unknown.eml", "multipart-notice.eml"})
            reports << savedBounce(QLatin1String(name));
        QList<QByteArray> plain;
        for (const char *name : {"qmail-free-text.eml", "exim-free-text.eml", "free-text-dash-line.eml",
                                 "free-text-original-message.eml", "free-text-copy-only.eml"})
            plain << savedBounce(QLatin1String(name));
        const QByteArray cut = savedBounce(QStringLiteral("dsn-cut-short.eml"));
        QStringList failed;
        for (quint32 seed = firstSeed; seed < firstSeed + quint32(seeds); ++seed) {
            if (!known && kListedOtherwise.contains(seed))
                continue;
            const ComposedJoin join(seed, reports, cut, plain);
            const QMap<QString, int> alone = keyedRows(join.lone ? listedFrom(join.fileName, join.parts.first())
                                                             : listedBy([&](BounceEngine &engine, DredgeJob &) {
                                                                   for (const QByteArray &part : join.parts)
                                                                       engine.POP3_GetMessage(withCrLf(part));
                                                               }));
            const QMap<QString, int> listed = keyedRows(listedFrom(join.fileName, join.bytes));
            QStringList lost;
            for (auto row = alone.cbegin(); row != alone.cend(); ++row)
                if (listed.value(row.key()) < row.value())
                    lost << row.key();
            QSet<QString> partsList;
            for (auto row = alone.cbegin(); row != alone.cend(); ++row)
                partsList << addressOfKey(row.key());
            for (const QString &key : keyedRows(listedBy([&](BounceEngine &engine, DredgeJob &) {
                                                    for (const QByteArray &bounce : join.sent)
                                                        engine.POP3_GetMessage(withCrLf(bounce));
                                                })).keys())
                partsList << addressOfKey(key);
            QStringList gained;
            for (auto row = listed.cbegin(); row != listed.cend(); ++row)
                if (!partsList.contains(addressOfKey(row.key())))
                    gained << row.key();
            if (!gained.isEmpty()) {
                // What the user's text lists alone, whatever reason it is listed with under a bounce.
                // An address the user's text names, read under a bounce left open as that bounce's text.
                QSet<QString> usersList;
                for (const QByteArray &users : join.users) {
                    for (const QString &key : keyedRows(listedFrom(QString(), users)).keys())
                        usersList << addressOfKey(key);
                    static const QRegularExpression address(QStringLiteral("[\\w.+-]+@[\\w.-]+"));
                    for (const QRegularExpressionMatch &named : address.globalMatch(QString::fromUtf8(users)))
                        usersList << named.captured();
                }
                gained.removeIf([&](const QString &key) { return usersList.contains(addressOfKey(key)); });
            }
            QStringList owns;
            for (auto row = listed.cbegin(); row != listed.cend(); ++row)
                if (join.own.contains(addressOfKey(row.key())))
                    owns << row.key();
            if (lost.isEmpty() && gained.isEmpty() && owns.isEmpty())
                continue;
            failed << QString::number(seed) + QStringLiteral(": ") + join.form + QStringLiteral(" -- lost: ")
                    + someOf(lost) + QStringLiteral("; gained: ") + someOf(gained)
                    + (owns.isEmpty() ? QString() : QStringLiteral("; the user's own: ") + someOf(owns));
            qWarning().noquote() << failed.last();
        }
        if (known)
            QEXPECT_FAIL("", "a forward or notice that is no bounce alone, read as the copy of a bounce above it", Continue);
        QVERIFY2(failed.isEmpty(),
                 qPrintable(QStringLiteral("%1 of %2 seeds list otherwise, each named above")
                                .arg(failed.size())
                                .arg(seeds)));
    }

    // A list of the user's own with lines shaped like mail among them (OwnList) lists every address it
    // holds and nothing else, with all rules skipped; over many seeds, a seed that once failed standing
    // as a row of its own.
    void ownListsWithMailLikeLines_data()
    {
        QTest::addColumn<quint32>("firstSeed");
        QTest::addColumn<int>("seeds");
        QTest::addRow("seeds 1 to %d", Sweep::width(200)) << 1u << Sweep::width(200);
        // Seeds that listed otherwise once, each in the one form it shows.
        QTest::newRow("seed 107: 2,468 under \"From the desk, 1 December 10:30\" and three fields") << 107u << 1;
        QTest::newRow("seed 129: a .list of members, the address in the second column under a heading") << 129u << 1;
    }
    void ownListsWithMailLikeLines()
    {
        QFETCH(quint32, firstSeed);
        QFETCH(int, seeds);
        QStringList failed;
        for (quint32 seed = firstSeed; seed < firstSeed + quint32(seeds); ++seed) {
            const OwnList own(seed);
            QuietWindow window;
            window.skip = true;
            BounceListModel list;
            BounceEngine engine(window, list);
            EngineDredgeSink sink(engine, window);
            DredgeJob job(sink);
            job.setSliceMilliseconds(0);
            if (own.fileName.isEmpty())
                job.addText(own.bytes, QStringLiteral("Extracting"));
            else
                job.add({TestFiles::write(m_dir.filePath(own.fileName), own.bytes)});
            while (job.runSlice()) {
            }
            QSet<QString> listed;
            for (int r = 0; r < list.rowCount(); ++r)
                listed << list.row(r).address;
            const QSet<QString> held(own.addresses.cbegin(), own.addresses.cend());
            if (listed == held)
                continue;
            const QStringList others = (listed - held).values();
            failed << QString::number(seed) + QStringLiteral(": ") + own.form
                    + QStringLiteral(": %1 lost, listed besides: %2")
                          .arg(QString::number((held - listed).size()), others.mid(0, 3).join(QLatin1String(", ")));
            qWarning().noquote() << failed.last();
        }
        QVERIFY2(failed.isEmpty(),
                 qPrintable(QStringLiteral("%1 of %2 seeds list otherwise, each named above")
                                .arg(failed.size())
                                .arg(seeds)));
    }

    // A message is read as far as the engine reads it whichever way it comes: a free-text bounce of one
    // line of nearly 4 MB lists the address that stands past its first megabyte from a mailbox, and so
    // from a ".eml" or text file and pasted.
    void longLineBounce_data()
    {
        QTest::addColumn<QString>("path"); // empty: pasted
        QTest::newRow("eml") << QStringLiteral("long-line.eml");
        QTest::newRow("txt") << QStringLiteral("long-line.txt");
        QTest::newRow("pasted") << QString();
    }
    void longLineBounce()
    {
        QFETCH(QString, path);
        QByteArray line = "This is the mail system at host mx.example.com. I'm sorry to have to inform you that your "
                          "message could not be delivered. ";
        const QByteArray filler = "The mail system tried again and again and gave up after five days. ";
        while (line.size() < 3 * DredgeLineReader::kDefaultLineLimit)
            line += filler;
        line += "<mara@example.com>: host mx.example.com said: 550 5.1.1 User unknown";
        const QByteArray bounce = freeTextBounce(line + "\n");
        QVERIFY(bounce.size() + 100 < BounceEngine::kReadLimit);
        const QStringList fromMailbox = listedBy([&](BounceEngine &engine, DredgeJob &) {
            engine.POP3_GetMessage(withCrLf(bounce));
        });
        QCOMPARE(fromMailbox.size(), 1);
        QVERIFY2(fromMailbox.first().contains(QLatin1String("|mara@example.com|")), qPrintable(fromMailbox.first()));
        const QString file = path.isEmpty() ? QString() : TestFiles::write(m_dir.filePath(path), bounce);
        QCOMPARE(listedBy([&](BounceEngine &, DredgeJob &job) {
                     if (file.isEmpty())
                         job.addText(bounce, QStringLiteral("Extracting"));
                     else
                         job.add({file});
                 }),
                 fromMailbox);
    }

    // A message longer than the engine reads is kept only as far as it reads, so that one of hundreds
    // of megabytes costs the window no more, and lists what it lists from a mailbox session, the cut
    // said with the message's whole size: between two bounces in a mailbox file, as a ".eml" file and
    // pasted.
    void messagePastWhatIsRead_data()
    {
        QTest::addColumn<QString>("name"); // empty: pasted
        QTest::newRow("mailbox file") << QStringLiteral("film.mbox");
        QTest::newRow("eml") << QStringLiteral("film.eml");
        QTest::newRow("pasted") << QString();
    }
    void messagePastWhatIsRead()
    {
        QFETCH(QString, name);
        QByteArray film = freeTextBounce("This is the mail system at host mx.example.com. I'm sorry to have to "
                                         "inform you that your message could not be delivered.\n\n"
                                         "<mara@example.com>: host mx.example.com said: 550 5.1.1 User unknown\n\n");
        const QByteArray attached = QByteArray(76, 'A') + "\n";
        while (film.size() < BounceEngine::kReadLimit + 2 * 1024 * 1024)
            film += attached;
        film += "<zed@example.com>: host mx.example.com said: 550 5.1.1 User unknown\n";
        const bool mailbox = name.endsWith(QLatin1String(".mbox"));
        const QByteArray envelope = "From MAILER-DAEMON Fri Mar 13 10:15:31 2026\n";
        const QList<QByteArray> saved = mailbox ? QList<QByteArray>{savedBounce(QStringLiteral("postfix-dsn.eml")), film,
                                                                    savedBounce(QStringLiteral("exim-two-recipients.eml"))}
                                                : QList<QByteArray>{film};
        QByteArrayList inMailbox;
        for (const QByteArray &message : saved)
            inMailbox << envelope + mboxrdEscaped(message);
        const QByteArray text = mailbox ? inMailbox.join("\n") : film;
        // In a mailbox the message begins with the rest of its envelope line and gives its last line
        // end to the separator after it.
        const QByteArray dredged = mailbox ? withCrLf(envelope.sliced(5) + film).chopped(2) : withCrLf(film);
        const QString cut = QStringLiteral(" ~ Message of %1 bytes: its first %2 bytes are read")
                                .arg(dredged.size())
                                .arg(dredged.first(BounceEngine::kReadLimit).lastIndexOf('\n') + 1);

        QStringList log;
        qsizetype largest = 0;
        const QStringList rows = listedBy(
            [&](BounceEngine &, DredgeJob &job) {
                if (name.isEmpty())
                    job.addText(text, QStringLiteral("Extracting"));
                else
                    job.add({TestFiles::write(m_dir.filePath(name), text)});
            },
            nullptr, &log, &largest);
        QCOMPARE(largest, BounceEngine::kReadLimit);
        QCOMPARE(log.filter(QStringLiteral(" bytes are read")), QStringList{cut});
        QCOMPARE(rows, listedBy([&](BounceEngine &engine, DredgeJob &) {
                     for (const QByteArray &message : saved)
                         engine.POP3_GetMessage(withCrLf(message));
                 }));
        QCOMPARE(rows.filter(QStringLiteral("|mara@example.com|")).size(), 1);
        QVERIFY(rows.filter(QStringLiteral("zed@")).isEmpty());
    }

    // A saved bounce with a stray NUL byte near its end is listed when its folder is dredged, as it is
    // from a mailbox; text in UTF-16 or UTF-32 without a mark and compressed data, NUL bytes all
    // through, are passed over.
    void strayNulInAFolder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("listed");
        const auto saved = [](const QByteArray &recipient) {
            QByteArray message = SampleBounces::dsn(recipient, "5.1.1");
            message.remove(0, message.indexOf('\n') + 1); // a saved message has no "From " line
            message.insert(message.lastIndexOf("--B--"), '\0');
            return message;
        };
        QTest::newRow("eml") << "returned.eml" << saved("nul@example.org") << "nul@example.org" << true;
        QTest::newRow("emlx") << "12.emlx" << "1234\n" + saved("nulx@example.org") << "nulx@example.org" << true;
        const QString wide = QString::fromLatin1(saved("wide@example.org").replace('\0', ' '));
        QTest::newRow("UTF-16 text")
            << "wide.eml" << QByteArray(reinterpret_cast<const char *>(wide.utf16()), wide.size() * 2)
            << "wide@example.org" << false;
        const QString wider = QString::fromLatin1(saved("wider@example.org").replace('\0', ' '));
        QTest::newRow("UTF-32 text") << "wider.eml" << QStringEncoder(QStringConverter::Utf32LE)(wider).operator QByteArray()
                                     << "wider@example.org" << false;
        QByteArray packed = saved("packed@example.org");
        quint32 seed = 1;
        while (packed.size() < 64 * 1024) {
            seed = seed * 1664525u + 1013904223u;
            packed += char(seed >> 24);
        }
        QTest::newRow("a bounce, then compressed data") << "packed.eml" << packed << "packed@example.org" << false;
    }
    void strayNulInAFolder()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, address);
        QFETCH(bool, listed);
        const QString folder = m_dir.filePath(QStringLiteral("stray-") + QString::fromLatin1(QTest::currentDataTag()));
        TestFiles::write(folder + QLatin1Char('/') + name, content);
        m_window.log.clear();
        dredge({folder});
        QCOMPARE(countOf(address), listed ? 1 : 0);
        QCOMPARE(m_window.log.contains(QStringLiteral(" ~ Skipped, not a text file: '") + name + "'\n"), !listed);
    }

    // A large file without line ends (a disk image, a video) neither holds the event loop nor fills
    // the memory past the ceiling: a file that starts with NUL bytes is passed over with a log line,
    // and any other, having no "From:", is a text of the user's own, read in chunks and handed whole.
    void fileWithoutLineEnds_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<char>("fill");
        QTest::addColumn<int>("messages");
        QTest::newRow("NUL bytes") << QByteArray() << '\0' << 0;
        QTest::newRow("text") << QByteArray() << 'x' << 1;
        QTest::newRow("a chunk of text, then NUL bytes") << QByteArray(64 * 1024, 'x') << '\0' << 1;
    }
    void fileWithoutLineEnds()
    {
        QFETCH(QByteArray, head);
        QFETCH(char, fill);
        QFETCH(int, messages);
        constexpr qint64 kSize = 20 * 1024 * 1024;
        const QString path = m_dir.filePath(QStringLiteral("image.txt"));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(file.write(head), head.size());
            const QByteArray block(1024 * 1024, fill);
            while (fill && file.size() < kSize)
                QCOMPARE(file.write(block), block.size());
            QVERIFY(file.resize(kSize)); // a hole reads as NUL bytes
        }
        m_window.log.clear();
        MeasuringSink sink(m_sink);
        // The file's reader, as the job's worker runs it: no step reads more than one chunk of the file,
        // so that the worker reads ahead no further than the job takes, and a Cancel stops it at once.
        DredgeFile file(path, sink);
        QVERIFY(file.open());
        qint64 read = 0;
        qint64 mostInOneSlice = 0;
        qint64 slices = 1;
        for (bool more = true; more; ++slices) {
            more = file.step();
            const qint64 done = file.done();
            if (more && done < file.size()) // the file's end is announced as all of it, however much was read
                mostInOneSlice = qMax(mostInOneSlice, done - read);
            read = done;
        }
        QVERIFY(!file.failed());
        QVERIFY2(mostInOneSlice <= DredgeLineReader::kDefaultChunkSize,
                 qPrintable(QString::number(mostInOneSlice) + " bytes"));
        if (messages > 0) // read to its end
            QVERIFY2(slices >= kSize / DredgeLineReader::kDefaultChunkSize,
                     qPrintable(QString::number(slices) + " slices"));
        QCOMPARE(sink.messages + sink.texts, messages);
        QCOMPARE(qint64(sink.largest), messages > 0 ? kSize : 0);
        QCOMPARE(m_window.log.contains(QStringLiteral(" ~ Skipped, not a text file: 'image.txt'\n")), messages == 0);
        QVERIFY(QFile::remove(path));
    }

    // A text of the user's own is listed whole, past a message's budget, a stretch at each unit of the
    // job with its rows in one insertion; an address it repeats counts once. A delivery report in such a
    // text is read as the message it is, within the budget.
    void ownTextListedWhole_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("rows"); // -1: the budget's share of 2,500
        QTest::addColumn<QStringList>("addresses"); // the rows', in order, where given
        QByteArray lines;
        QByteArray commas;
        for (int i = 0; i < 2500; ++i) {
            const QByteArray address = "own" + QByteArray::number(i) + "@example.com";
            lines += address + "\r\n";
            commas += address + (i % 2 ? ", " : ",");
        }
        QTest::newRow("one a line, the first again at the end")
            << lines + "OWN0@example.com\r\n" << 2500 << QStringList();
        QTest::newRow("from: inside a line of prose")
            << "Addresses collected from: the spring fair\r\n" + lines << 2500 << QStringList();
        QTest::newRow("From: lines that head no header block")
            << "From: the marketing desk\r\n" + lines + "From: the desk again\r\n" << 2500 << QStringList();
        // A list under a heading reads as one message whose sender names no address, and such a text is
        // the user's own: none of its addresses is lost to a message's budget.
        QTest::newRow("under a header block whose From: names no address, after empty lines")
            << "\r\n\r\nFrom: the marketing desk\r\nTo: everyone\r\n\r\n" + lines << 2500 << QStringList();
        QTest::newRow("a first line that begins \"From \"")
            << "From the marketing desk, to remove\r\n" + lines << 2500 << QStringList();
        QTest::newRow("comma-separated on one line") << commas << 2500 << QStringList();
        {
            // Past a megabyte, the line is read into room made for all of it, and taken over whole.
            QByteArray longLine;
            for (int i = 0; i < 25000; ++i)
                longLine += "member" + QByteArray::number(i) + "@a-rather-long-domain-name.example.com, ";
            QTest::newRow("comma-separated on one line of over a megabyte") << longLine << 25000 << QStringList();
        }
        // A skipped-line marker far into a line, past what one stretch checks, still skips all of it.
        QTest::newRow("a marker ending a long line")
            << commas + commas + " Received: from\r\nlast@example.com" << 1 << QStringList();
        // Past the part a message is read in, the rest is made text a piece at a time: an address on the
        // line where the part ends, and one across each later piece's end, are listed like the rest.
        {
            // Lines of 63 bytes: a piece's end falls a few bytes into one, where its address stands.
            QByteArray minutes = "Minutes of the spring fair\r\n";
            const QByteArray filler =
                QByteArray("Nothing to note on this line of the minutes.").leftJustified(61, ' ') + "\r\n";
            while (minutes.size() < BounceEngine::kReadLimit + 5 * BounceEngine::TextListing::kMadeAtOnce / 2)
                minutes += filler;
            const qsizetype partEnd = minutes.first(BounceEngine::kReadLimit).lastIndexOf('\n') + 1;
            QStringList placed;
            // The address of the line that holds at: true when at falls inside the address.
            const auto place = [&](qsizetype at) {
                const qsizetype line = minutes.lastIndexOf('\n', at - 1) + 1;
                placed << QStringLiteral("across%1@example.com").arg(placed.size());
                minutes.replace(line, 61, placed.last().toLatin1().leftJustified(61, ' '));
                return line < at && at < line + placed.last().size();
            };
            place(partEnd - 20);
            for (qsizetype at = partEnd + BounceEngine::TextListing::kMadeAtOnce; at < minutes.size();
                 at += BounceEngine::TextListing::kMadeAtOnce)
                QVERIFY(place(at));
            QTest::newRow("past the part read") << minutes << int(placed.size()) << placed;
        }
        QByteArray report = "Content-Type: multipart/report; report-type=delivery-status; boundary=\"R\"\r\n\r\n"
                            "--R\r\nContent-Type: message/delivery-status\r\n\r\n";
        for (int i = 0; i < 2500; ++i)
            report += "Final-Recipient: rfc822; own" + QByteArray::number(i) + "@example.com\r\nAction: failed\r\n"
                      "Status: 5.1.1\r\n\r\n";
        report += "--R--\r\n";
        QTest::newRow("a delivery report") << report << -1 << QStringList();
    }
    void ownTextListedWhole()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, rows);
        QFETCH(QStringList, addresses);
        const bool whole = rows >= 0;
        const QString path = m_dir.filePath(QStringLiteral("own.txt"));
        TestFiles::write(path, text);
        for (const bool fromFile : {false, true}) {
            QuietWindow window;
            window.skip = true;
            BounceListModel list;
            BounceEngine engine(window, list);
            EngineDredgeSink engineSink(engine, window);
            // Pasted or dropped, the text is handed on as the user's own: it is no mail.
            MeasuringSink sink(engineSink);
            int insertions = 0;
            int mostRowsInserted = 0;
            connect(&list, &QAbstractItemModel::rowsInserted, this, [&](const QModelIndex &, int first, int last) {
                ++insertions;
                mostRowsInserted = qMax(mostRowsInserted, last - first + 1);
            });
            const qsizetype logBefore = todaysLog().count("\r\n");

            DredgeJob job(sink);
            job.setSliceMilliseconds(0); // one unit a slice
            if (fromFile)
                job.add({path});
            else
                job.addText(text, QStringLiteral("Extracting"));
            int slices = 1;
            while (job.runSlice())
                ++slices;
            QCOMPARE(sink.messages, 0);
            QCOMPARE(sink.texts, 1);
            if (whole)
                QCOMPARE(list.rowCount(), rows);
            else
                QVERIFY(list.rowCount() > 0 && list.rowCount() < 2500);
            for (int r = 0; r < list.rowCount(); ++r)
                QCOMPARE(list.row(r).count, 1);
            for (int r = 0; r < addresses.size(); ++r)
                QCOMPARE(list.row(r).address, addresses.at(r));
            QCOMPARE(todaysLog().count("\r\n") - logBefore, list.rowCount());
            QCOMPARE(window.log.filter(QStringLiteral("Budget of one message")).size(), whole ? 0 : 1);
            if (whole) {
                QVERIFY2(slices > text.size() / BounceEngine::TextListing::kCharsAtOnce
                             && slices >= rows / BounceEngine::TextListing::kCandidatesAtOnce,
                         qPrintable(QString::number(slices)));
                QVERIFY(insertions < slices);
                QVERIFY(mostRowsInserted <= BounceEngine::TextListing::kCandidatesAtOnce);
                QCOMPARE(window.log.last(), QStringLiteral("[x] Extracting address from full message\n"));
            }
        }
    }
};

QTEST_GUILESS_MAIN(TstDredgeEngine)
#include "tst_dredgeengine.moc"
