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

} // namespace SampleBounces
