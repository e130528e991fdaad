#pragma once

#include <QByteArray>
#include <QList>

#include <iterator>

#include "../tests/support/SampleBounces.h"

// Messages within the engine's 4 MB read limit, each shaped to make the most of one kind of work:
// address candidates, rows, report records, or long words, fields and encoded text.
struct CostlyMessage {
    const char *shape;
    QByteArray message;
};

namespace CostlyMessages {

inline constexpr qsizetype kBytes = 4 * 1024 * 1024 - 64 * 1024;

// A short free-text bounce.
inline QByteArray bounceHead(const QByteArray &subject)
{
    return "From: MAILER-DAEMON@mx.example.net\r\nTo: news@lists.example.com\r\nSubject: " + subject
        + "\r\nDate: Mon, 14 Dec 2026 09:00:00 +0000\r\n\r\n<gone@example.net>: No such user here\r\n\r\n";
}

// A short free-text bounce whose body then grows with line, up to size.
inline QByteArray freeText(const QByteArray &subject, const QByteArray &line, qsizetype size)
{
    QByteArray m = bounceHead(subject);
    m.reserve(size + line.size());
    while (m.size() + line.size() <= size)
        m += line;
    return m;
}

// A delivery report with one record a recipient, as many as size bytes hold, or recipients of them.
inline QByteArray deliveryReport(qsizetype size, int recipients = -1)
{
    QByteArray dsn = "From: Mail Delivery System <MAILER-DAEMON@mx.example.com>\r\nTo: list@example.org\r\n"
                     "Subject: Undelivered Mail Returned to Sender\r\n"
                     "Content-Type: multipart/report; report-type=delivery-status; boundary=\"b1\"\r\n"
                     "\r\n--b1\r\nContent-Type: message/delivery-status\r\n\r\nReporting-MTA: dns; mx.example.com\r\n";
    for (int i = 0; dsn.size() < size - 128 && i != recipients; ++i)
        dsn += "\r\nFinal-Recipient: rfc822; member" + QByteArray::number(100000 + i)
            + "@example.org\r\nAction: failed\r\nStatus: 5.1.1\r\n";
    dsn += "\r\n--b1--\r\n";
    return dsn;
}

// A free-text bounce whose header holds line, repeated up to size, after its own fields.
inline QByteArray headerOf(const QByteArray &line, qsizetype size)
{
    const QByteArray body = "\r\n<gone@example.net>: No such user here\r\n";
    QByteArray m = "From: MAILER-DAEMON@mx.example.net\r\nTo: news@lists.example.com\r\nSubject: failure notice\r\n"
                   "Date: Mon, 14 Dec 2026 09:00:00 +0000\r\n";
    m.reserve(size);
    while (m.size() + line.size() + body.size() <= size)
        m += line;
    return m + body;
}

// A free-text bounce on one line without a line end, of size bytes: its subject (what the rules
// read) runs on into its report.
inline QByteArray oneLine(qsizetype size)
{
    QByteArray m = "Subject: failure notice. Mail Delivery System: <gone@example.net>: No such user here.";
    m.reserve(size);
    while (m.size() + 20 <= size)
        m += " words of plain text";
    return m;
}

// A free-text bounce with an attachment, a file in Base64 lines up to size.
inline QByteArray withAttachment(qsizetype size)
{
    QByteArray m = "From: MAILER-DAEMON@mx.example.net\r\nTo: news@lists.example.com\r\nSubject: failure notice\r\n"
                   "Date: Mon, 14 Dec 2026 09:00:00 +0000\r\nMIME-Version: 1.0\r\n"
                   "Content-Type: multipart/mixed; boundary=\"b1\"\r\n\r\n"
                   "--b1\r\nContent-Type: text/plain\r\n\r\n<gone@example.net>: No such user here\r\n\r\n"
                   "--b1\r\nContent-Type: application/pdf; name=\"offer.pdf\"\r\nContent-Transfer-Encoding: base64\r\n"
                   "Content-Disposition: attachment; filename=\"offer.pdf\"\r\n\r\n";
    m.reserve(size);
    QByteArray bytes(57, '\0');
    quint32 seed = 1;
    while (m.size() + 78 + 8 <= size) {
        for (char &b : bytes) {
            seed = seed * 1103515245 + 12345;
            b = char(seed >> 24);
        }
        m += bytes.toBase64() + "\r\n";
    }
    return m + "--b1--\r\n";
}

// Messages whose cost lies in their size alone, each failing gone@example.net: a header of hundreds
// of thousands of short fields (of 3.7 to 3.9 MB whatever size is, for the first two), one line of
// size bytes, a bounce with an attachment.
inline QList<CostlyMessage> sized(qsizetype size = kBytes)
{
    return {
        {"560,000 lines of \"From:\"", headerOf("From:\r\n", 560000 * 7 + 200)},
        {"500,000 \"X-A: b\"", headerOf("X-A: b\r\n", 500000 * 8 + 200)},
        {"every line a \"Subject:\"", headerOf("Subject: failure notice\r\n", size)},
        {"one line of 4 MB", oneLine(size)},
        {"plain bounce with 4 MB of Base64 attachment", withAttachment(size)},
    };
}

// Each about size bytes long, but for the tags (3,500 lines of 200), the accents (2 M), the encoded
// words (280,000 of one charset, 174,000 over 25) and the report's 20,000 recipients, which keep their
// counts, the boundaries (1,000 and 60,000 characters), which keep their lengths, and the first two
// of sized().
inline QList<CostlyMessage> all(qsizetype size = kBytes)
{
    QList<CostlyMessage> out;
    out.append({"short bounce, then 4 MB of \"@\"", freeText("failure notice", QByteArray(998, '@') + "\r\n", size)});

    QByteArray addresses = "From: MAILER-DAEMON@mx.example.net\r\nTo: news@lists.example.com\r\nSubject: failure notice\r\n\r\n";
    for (int i = 0; addresses.size() < size - 64; ++i)
        addresses += "member" + QByteArray::number(100000 + i) + "@example.org\r\n";
    out.append({"distinct addresses, one a line", addresses});

    out.append({"delivery report, one record a recipient", deliveryReport(size)});

    out.append({"quoted local part of 4 MB",
                freeText("failure notice", "\"" + QByteArray(size - 400, 'q') + "\"@example.org\r\n", size)});
    QByteArray atoms;
    while (atoms.size() < size / 2 - 400)
        atoms += "a.";
    out.append({"dotted atoms around one \"@\"", freeText("failure notice", atoms + "@" + atoms + "org\r\n", size)});

    out.append({"short lines of header fields, no address",
                freeText("failure notice", "X-Note: relay in the way\r\n", size)});

    QByteArray words;
    while (words.size() < size - 400)
        words += "failure ";
    out.append({"subject of 4 MB", freeText("failure notice " + words, "nothing more\r\n", size)});

    QByteArray tags;
    for (int i = 0; i < 100; ++i)
        tags += "<b>x</b>";
    QByteArray html = "Content-Type: text/html\r\n\r\n";
    for (int i = 0; i < 3500; ++i)
        html += tags + "\r\n";
    out.append({"HTML part of 700,000 tags", bounceHead("failure notice") + html});

    QByteArray accents;
    for (int i = 0; i < 2 * 1000 * 1000; ++i)
        accents += "\xC3\xA9";
    out.append({"2 M accented letters in the subject",
                freeText("failure notice " + accents, "nothing more\r\n", 4 * 1000 * 1000 + 400)});

    QByteArray encoded;
    for (int i = 0; i < 280000; ++i)
        encoded += "=?UTF-8?Q?a?= ";
    out.append({"280,000 encoded words in the subject",
                freeText("failure notice " + encoded, "nothing more\r\n", 280000 * 14 + 400)});

    out.append({"delivery report of 20,000 recipients", deliveryReport(kBytes, 20000)});

    QByteArray unbounded = "From: Mail Delivery System <MAILER-DAEMON@mx.example.com>\r\nTo: list@example.org\r\n"
                           "Subject: Undelivered Mail Returned to Sender\r\n"
                           "Content-Type: multipart/report; report-type=delivery-status\r\n\r\n"
                           "Content-Type: message/delivery-status\r\n\r\n"
                           "Final-Recipient: rfc822; gone@example.net\r\nAction: failed\r\nStatus: 5.1.1\r\n\r\n";
    while (unbounded.size() + 1000 <= size)
        unbounded += QByteArray(998, '-') + "\r\n";
    out.append({"report without a boundary, then lines of \"-\"", unbounded});

    // Names the converters know, none of them built in.
    const char *const charsets[] = {
        "ISO-8859-2", "ISO-8859-3", "ISO-8859-4", "ISO-8859-5", "ISO-8859-6", "ISO-8859-7", "ISO-8859-8",
        "ISO-8859-9", "ISO-8859-10", "ISO-8859-13", "ISO-8859-14", "ISO-8859-15", "windows-1250", "windows-1251",
        "windows-1252", "windows-1253", "windows-1254", "windows-1255", "windows-1256", "windows-1257",
        "windows-1258", "KOI8-R", "KOI8-U", "Shift_JIS", "EUC-JP"};
    QByteArray many;
    for (int i = 0; i < 174000; ++i)
        many += "=?" + QByteArray(charsets[i % std::size(charsets)]) + "?Q?abcd?= ";
    out.append({"subject of 174,000 encoded words over 25 charsets",
                freeText("failure notice " + many, "nothing more\r\n", many.size() + 600)});

    out.append({"report with a boundary of 1,000 characters over lines nearly matching it",
                SampleBounces::longBoundaryReport(1000, size)});
    out.append({"report with a boundary of 60,000 characters over lines nearly matching it",
                SampleBounces::longBoundaryReport(60000, size)});
    return out + sized(size);
}

} // namespace CostlyMessages
