#include "session/SessionTarget.h"

#include <cmath>

#include <QHostAddress>

#include "session/AccountRecord.h"
#include "session/SettingsRows.h"
#include "text/TextUtil.h"

SessionTarget SessionTarget::fromHostText(const QString &hostText, const QString &typeText, qint64 securityRow)
{
    SessionTarget t;
    if (!hostText.contains(QLatin1Char('[')) && QHostAddress(hostText).protocol() == QAbstractSocket::IPv6Protocol) {
        // Read as name and port, it would connect to a wrong or empty host.
        const quint16 port = defaultPort(typeText, securityRow);
        t.error = QStringLiteral("Error - Write an IPv6 address in brackets, as in \"[%1]%2\".")
                      .arg(hostText, port ? QStringLiteral(":%1").arg(port) : QString());
        return t;
    }
    QString portText;
    const qsizetype close = hostText.startsWith(QLatin1Char('[')) ? hostText.indexOf(QLatin1Char(']')) : -1;
    if (close > 0) {
        t.address = hostText.mid(1, close - 1);
        const QString rest = hostText.mid(close + 1);
        if (rest.startsWith(QLatin1Char(':')))
            portText = rest.mid(1).section(QLatin1Char(':'), 0, 0);
    } else {
        t.address = hostText.section(QLatin1Char(':'), 0, 0);
        portText = hostText.section(QLatin1Char(':'), 1, 1);
    }
    const double given = std::trunc(TextUtil::value(portText));
    if (given == 0) {
        t.port = defaultPort(typeText, securityRow);
    } else if (given < 1 || given > 65535) {
        t.error = QStringLiteral("Error - Port %1 is out of range (1 to 65535).").arg(qint64(given));
    } else {
        t.port = quint16(given);
    }
    return t;
}

quint16 SessionTarget::defaultPort(const QString &typeText, qint64 securityRow)
{
    const bool plain = securityRow == 0;
    if (TextUtil::equalsNoCase(typeText, QStringLiteral("POP3")) || TextUtil::equalsNoCase(typeText, QStringLiteral("APOP")))
        return plain ? 110 : 995;
    if (TextUtil::equalsNoCase(typeText, QStringLiteral("IMAP")))
        return plain ? 143 : 993;
    return 0;
}

cServerSettings SessionTarget::settings(const AccountRecord &panel)
{
    cServerSettings s;
    s.Server_Protocol = SettingsRows::serverTypes().value(panel.typeRow);
    s.DeleteBounces = panel.deleteOn;
    s.SkipMessages = panel.skipOn;
    s.MaximumSize = qint64(std::trunc(TextUtil::value(panel.sizeText)));
    s.User_ID = panel.userId;
    s.User_Password = panel.password;
    s.IMAP_Mailbox = panel.mailbox;
    s.Server_SSLType = panel.securityRow;
    s.MessagesPerSession = qint64(std::trunc(TextUtil::value(panel.bouncesPerConnection)));
    return s;
}
