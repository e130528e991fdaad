#pragma once

#include <QString>
#include <QtGlobal>

#include "mailbox/cServerSettings.h"

struct AccountRecord;

// Where a session connects and what it is told, from the account settings panel (as a record).
struct SessionTarget {
    QString address;
    quint16 port = 0;
    // Why the session cannot start (a port out of range, an IPv6 address without brackets); empty
    // when it can.
    QString error;

    // The host text is a name or address, optionally ":" and a port; an IPv6 address goes in brackets
    // ("[::1]:995"); one without brackets and an unmatched bracket are refused, and brackets around
    // nothing are an empty host with the default port, which the session finds invalid. Text after a
    // second ":" is ignored. A port of 0, none or letters gives the default port of the server type and
    // security row; one outside 1 to 65535 is refused.
    static SessionTarget fromHostText(const QString &hostText, const QString &typeText, qint64 securityRow);

    // 110 / 995 for POP3 and APOP, 143 / 993 for IMAP (plain for security row 0, else secure); 0 for any
    // other type.
    static quint16 defaultPort(const QString &typeText, qint64 securityRow);

    // The settings of one session, from the panel's values.
    static cServerSettings settings(const AccountRecord &panel);
};
