#pragma once

#include <QString>
#include <QtGlobal>

// Everything one mailbox session needs to know; filled afresh by the window for every session.
struct cServerSettings {
    QString Server_Protocol;         // "POP3", "APOP" or "IMAP", compared ignoring case
    bool DeleteBounces = false;
    bool SkipMessages = false;
    qint64 MaximumSize = 0;          // bytes
    QString User_ID;
    QString User_Password;
    QString IMAP_Mailbox;
    qint64 Server_SSLType = 0;       // row of the security pop-up: 0 none, 1 separator, 2..4 SSL rows, 5 TLS v1.2
    qint64 MessagesPerSession = 0;   // POP3 deletion budget of one connection
};
