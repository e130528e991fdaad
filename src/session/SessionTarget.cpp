/*
 * Splits a typed host text into address and port, and copies an account panel into session
 * settings. fromHostText first turns away address forms it cannot split reliably, with an error
 * that suggests the bracketed form, then splits the rest and settles the port. Callers should look
 * at error first: after a bracket error neither address nor port has been set.
 */
#include "session/SessionTarget.h"

#include <cmath>

#include <QHostAddress>

#include "session/AccountRecord.h"
#include "session/SettingsRows.h"
#include "text/CatalogKeys.h"
#include "text/TextCatalog.h"
#include "text/TextUtil.h"

namespace {

// The port of the host text's hint: the one given when it is in range, else the default.
QString hintPort(const QString &portText, quint16 defaultPort)
{
    // A port that is out of range raises no error of its own here; the hint shows the default
    // instead.
    const double given = std::trunc(TextUtil::value(portText));
    if (given >= 1 && given <= 65535)
        return QStringLiteral(":%1").arg(qint64(given));
    // A default of 0 means the server type has none, and the hint then goes without a port.
    return defaultPort ? QStringLiteral(":%1").arg(defaultPort) : QString();
}

// A host text whose brackets do not enclose an address at its start, as "[address]" or
// "[address]:port", would connect to an empty or cut host.
bool bracketsMisused(const QString &hostText)
{
    if (!hostText.contains(QLatin1Char('[')) && !hostText.contains(QLatin1Char(']')))
        return false;
    const qsizetype close = hostText.indexOf(QLatin1Char(']'));
    // close < 2 catches both a missing "]" (-1) and the empty "[]" (1). "[::1]:995" passes,
    // "[::1]995" does not.
    return !hostText.startsWith(QLatin1Char('[')) || close < 2 || hostText.count(QLatin1Char('[')) != 1
        || hostText.count(QLatin1Char(']')) != 1
        || (close + 1 < hostText.size() && hostText.at(close + 1) != QLatin1Char(':'));
}

} // namespace

SessionTarget SessionTarget::fromHostText(const QString &hostText, const QString &typeText, qint64 securityRow)
{
    SessionTarget t;
    const quint16 fallbackPort = defaultPort(typeText, securityRow);
    if (bracketsMisused(hostText)) {
        const qsizetype close = hostText.indexOf(QLatin1Char(']'));
        // Salvages the likely address for the hint: "::1]:995" gives inner "::1" and port text
        // "995".
        QString inner = close < 0 ? hostText : hostText.left(close);
        inner.remove(QLatin1Char('['));
        if (inner.isEmpty()) {
            // No address to show in brackets: the session finds the empty host invalid.
            t.port = fallbackPort;
            return t;
        }
        const QString rest = close < 0 ? QString() : hostText.mid(close + 1);
        const QString portText = rest.startsWith(QLatin1Char(':')) ? rest.mid(1).section(QLatin1Char(':'), 0, 0) : QString();
        t.error = TextCatalog::fill(GenericErrors::kError_IPv6NeedsBrackets(), inner, hintPort(portText, fallbackPort));
        return t;
    }
    // Must come before the split at the colon, which would make host "2001" and port text "db8" of
    // "2001:db8::1".
    if (!hostText.contains(QLatin1Char('[')) && QHostAddress(hostText).protocol() == QAbstractSocket::IPv6Protocol) {
        // Read as name and port, it would connect to a wrong or empty host.
        t.error = TextCatalog::fill(GenericErrors::kError_IPv6NeedsBrackets(), hostText, hintPort(QString(), fallbackPort));
        return t;
    }
    QString portText;
    // Brackets still present here are known to be well formed, so "[::1]:995" gives address "::1"
    // and port text "995".
    const qsizetype close = hostText.startsWith(QLatin1Char('[')) ? hostText.indexOf(QLatin1Char(']')) : -1;
    if (close > 0) {
        t.address = hostText.mid(1, close - 1);
        const QString rest = hostText.mid(close + 1);
        if (rest.startsWith(QLatin1Char(':')))
            portText = rest.mid(1).section(QLatin1Char(':'), 0, 0);
    } else {
        // Whatever follows a second colon is ignored.
        t.address = hostText.section(QLatin1Char(':'), 0, 0);
        portText = hostText.section(QLatin1Char(':'), 1, 1);
    }
    const double given = std::trunc(TextUtil::value(portText));
    // Zero stands for no port given, so "host:0" gets the default as well.
    if (given == 0) {
        t.port = fallbackPort;
    } else if (given < 1 || given > 65535) {
        // Here the address is already set, unlike after the bracket errors.
        t.error = TextCatalog::fill(GenericErrors::kError_PortOutOfRange(), QString::number(qint64(given)));
    } else {
        t.port = quint16(given);
    }
    return t;
}

quint16 SessionTarget::defaultPort(const QString &typeText, qint64 securityRow)
{
    // Row 0 alone gets the plain ports; any other security row gets 995 or 993.
    const bool plain = securityRow == 0;
    if (TextUtil::equalsNoCase(typeText, QStringLiteral("POP3")) || TextUtil::equalsNoCase(typeText, QStringLiteral("APOP")))
        return plain ? 110 : 995;
    if (TextUtil::equalsNoCase(typeText, QStringLiteral("IMAP")))
        return plain ? 143 : 993;
    // An unknown server type has no default port, which hintPort relies on when it leaves the port
    // out.
    return 0;
}

// Host and port are not filled in here, nor are the schedule and bounce limit fields of the panel.
cServerSettings SessionTarget::settings(const AccountRecord &panel)
{
    cServerSettings s;
    // value() gives an empty protocol for a row outside the table, where at() would be invalid.
    s.Server_Protocol = SettingsRows::serverTypes().value(panel.typeRow);
    s.DeleteBounces = panel.deleteOn;
    s.SkipMessages = panel.skipOn;
    // The panel keeps this limit as typed text; its number is taken with the fraction cut off.
    s.MaximumSize = qint64(std::trunc(TextUtil::value(panel.sizeText)));
    s.User_ID = panel.userId;
    s.User_Password = panel.password;
    s.IMAP_Mailbox = panel.mailbox;
    s.Server_SSLType = panel.securityRow;
    s.MessagesPerSession = qint64(std::trunc(TextUtil::value(panel.bouncesPerConnection)));
    return s;
}
