#pragma once

#include <QByteArray>

namespace SampleBounces {

// A delivery status notification for one failed recipient, as an mbox piece with its "From " line.
inline QByteArray dsn(const QByteArray &recipient, const QByteArray &status)
{
    return "From MAILER-DAEMON Mon Dec 14 09:00:00 2026\n"
           "Date: Sun, 13 Dec 2026 10:15:30 +0000\n"
           "From: MAILER-DAEMON@mx.example.com (Mail Delivery System)\n"
           "Subject: Undelivered Mail Returned to Sender\n"
           "Content-Type: multipart/report; report-type=delivery-status; boundary=\"B\"\n"
           "\n"
           "--B\nContent-Type: text/plain\n\nThe mail system could not deliver your message.\n\n"
           "--B\nContent-Type: message/delivery-status\n\n"
           "Reporting-MTA: dns; mx.example.com\n\n"
           "Final-Recipient: rfc822; "
        + recipient + "\nAction: failed\nStatus: " + status
        + "\n\n"
          "--B--\n\n";
}

// A delivery report whose boundary is of the length given, its text part made of lines that differ
// from a delimiter only in their last character, up to about size bytes; it fails x@example.com.
inline QByteArray longBoundaryReport(qsizetype boundaryLength, qsizetype size)
{
    const QByteArray boundary(boundaryLength, 'b');
    const QByteArray nearly = "--" + boundary.chopped(1) + "c\r\n";
    QByteArray m = "Subject: Undelivered Mail Returned to Sender\r\n"
                   "Content-Type: multipart/report; report-type=delivery-status; boundary=\""
        + boundary + "\"\r\n\r\n--" + boundary + "\r\nContent-Type: text/plain\r\n\r\n";
    m.reserve(size + nearly.size() + 3 * boundary.size() + 200);
    while (m.size() + nearly.size() <= size)
        m += nearly;
    return m + "--" + boundary + "\r\nContent-Type: message/delivery-status\r\n\r\n"
        + "Action: failed\r\nFinal-Recipient: rfc822; x@example.com\r\nStatus: 5.1.1\r\n\r\n--" + boundary + "--\r\n";
}

} // namespace SampleBounces
