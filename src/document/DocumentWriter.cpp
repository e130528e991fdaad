#include "document/DocumentWriter.h"


#include "mailtext/PasswordRotation.h"

namespace DocumentWriter {

namespace {

const QString kTab = QStringLiteral("\t");
const QString kEnd = QStringLiteral("\r\n");

QString flag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

QStringList logLines(const QString &log)
{
    QString text = log;
    text.replace(QLatin1String("\r\n"), QLatin1String("\r"));
    text.replace(QLatin1Char('\n'), QLatin1Char('\r'));
    return text.split(QLatin1Char('\r'));
}

QByteArray write(const DocumentData &d)
{
    QString out;
    out.reserve(1024 + d.bounces.size() * 96 + d.log.size() + d.rules.size() * 64);
    const auto line = [&out](const QString &key, const QString &value) {
        out += key;
        out += kTab;
        out += value;
        out += kEnd;
    };
    const bool maximized = d.windowMaximized.value_or(false);
    line(QStringLiteral("FileVersion"), QStringLiteral("2"));
    line(QStringLiteral("HostAddress"), d.hostAddress.value_or(QString()));
    line(QStringLiteral("HostType"), QString::number(d.hostType.value_or(0)));
    line(QStringLiteral("HostSecurity"), QString::number(d.hostSecurity.value_or(0)));
    line(QStringLiteral("UserID"), d.userId.value_or(QString()));
    line(QStringLiteral("Password"), StoredPassword::toDocumentField(d.password.value_or(QString())));
    line(QStringLiteral("Mailbox"), d.mailbox.value_or(QString()));
    line(QStringLiteral("Schedule"), flag(d.schedule.value_or(false)));
    line(QStringLiteral("SchedulePeriod"), QString::number(d.schedulePeriod.value_or(0)));
    line(QStringLiteral("BounceLimit"), flag(d.bounceLimit.value_or(false)));
    line(QStringLiteral("BounceLimitValue"), QString::number(d.bounceLimitValue.value_or(0)));
    line(QStringLiteral("BounceSkipBySize"), flag(d.skipBySize.value_or(false)));
    line(QStringLiteral("BounceSkipBySizeValue"), d.skipBySizeValue.value_or(QString()));
    line(QStringLiteral("DeleteBounces"), flag(d.deleteBounces.value_or(false)));
    line(QStringLiteral("WindowMaximized"), flag(maximized));
    if (!maximized) {
        line(QStringLiteral("WindowWidth"), QString::number(d.windowWidth.value_or(0)));
        line(QStringLiteral("WindowHeight"), QString::number(d.windowHeight.value_or(0)));
        line(QStringLiteral("WindowLeft"), QString::number(d.windowLeft));
        line(QStringLiteral("WindowTop"), QString::number(d.windowTop));
    }
    line(QStringLiteral("EmailCount"), QString::number(d.bounces.size()));
    line(QStringLiteral("LogToFile"), flag(d.logToFile.value_or(false)));
    line(QStringLiteral("SkipAllRules"), flag(d.skipAllRules.value_or(false)));

    for (const DocumentBounce &b : d.bounces) {
        out += QStringLiteral("/emailAddress");
        out += kTab;
        out += b.address;
        out += kTab;
        out += b.reason;
        out += kTab;
        out += QString::number(b.count);
        out += kTab;
        out += flag(b.marked);
        out += kTab;
        if (b.date.isValid())
            out += b.date.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        out += kTab;
        out += flag(b.hard);
        out += kEnd;
    }
    for (const QString &piece : logLines(d.log))
        line(QStringLiteral("/log"), piece);
    for (const QString &rule : d.rules) {
        out += rule;
        out += kEnd;
    }
    return out.toUtf8();
}

} // namespace DocumentWriter
