/*
 * Writes an account as one text of 15 TAB-separated fields and reads it back. The two directions
 * agree by position alone: the order of the list in toText must match the field numbers in
 * fromText. Reading does not fail as a whole; a bad row falls back to a default and is reported if
 * the caller passed a list.
 */
#include "session/AccountRecord.h"

#include "mailtext/PasswordRotation.h"
#include "session/SettingsRows.h"
#include "text/TextUtil.h"

namespace {

QString flag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

// A stored row index: the number the field starts with, fraction cut off. Out of range it gives the
// default row and says so.
qint64 row(const QStringList &fields, int n, qsizetype rowCount, const char *what, QStringList *problems)
{
    // n counts from 1, and value() gives an empty string when the record has fewer fields.
    const QString text = fields.value(n - 1);
    const double v = TextUtil::value(text);
    // The test runs on the double, before the cast, because casting a number too large for qint64
    // is undefined. With 4 rows "3.9" gives row 3, while "4" and "-0.5" give row 0 and a problem.
    if (v >= 0 && v < double(rowCount))
        return qint64(v);
    if (problems)
        *problems << QStringLiteral("Field %1 (%2) out of range: \"%3\"").arg(n).arg(QLatin1String(what), text);
    return 0;
}

} // namespace

QString AccountRecord::toText() const
{
    const QStringList fields{name,
                             host,
                             userId,
                             StoredPassword::toAccountField(password),
                             flag(scheduleOn),
                             QString::number(scheduleRow),
                             QString::number(typeRow),
                             mailbox,
                             QString::number(securityRow),
                             flag(skipOn),
                             sizeText,
                             flag(deleteOn),
                             flag(bounceLimitOn),
                             QString::number(bounceLimitRow),
                             bouncesPerConnection};
    // Cleaning comes before joining, so the 14 TABs put in by join are the only ones in the
    // record.
    QStringList clean;
    clean.reserve(fields.size());
    for (const QString &f : fields)
        clean << TextUtil::blankControls(f);
    return clean.join(QLatin1Char('\t'));
}

AccountRecord AccountRecord::fromText(const QString &record, QStringList *problems)
{
    const QStringList f = record.split(QLatin1Char('\t'));
    const auto text = [&f](int n) { return f.value(n - 1); };
    // An exact comparison: "1 " or "true" reads as off.
    const auto check = [&f](int n) { return f.value(n - 1) == QLatin1String("1"); };

    AccountRecord r;
    r.name = text(1);
    r.host = text(2);
    r.userId = text(3);
    r.password = StoredPassword::fromAccountField(text(4));
    r.scheduleOn = check(5);
    r.scheduleRow = row(f, 6, SettingsRows::schedulePeriods().size(), "schedule period", problems);
    r.typeRow = row(f, 7, SettingsRows::serverTypes().size(), "server type", problems);
    r.mailbox = text(8);
    r.securityRow = row(f, 9, SettingsRows::security().size(), "security", problems);
    // The separator is a valid index, so row() accepts it without a problem; it is turned into row
    // 0 here.
    if (r.securityRow == SettingsRows::kSecuritySeparator)
        r.securityRow = 0;
    r.skipOn = check(10);
    r.sizeText = text(11);
    r.deleteOn = check(12);
    r.bounceLimitOn = check(13);
    r.bounceLimitRow = row(f, 14, SettingsRows::bounceLimits().size(), "bounce limit", problems);
    const QStringList &perConnection = SettingsRows::bouncesPerConnection();
    const int perRow = SettingsRows::bouncesPerConnectionRow(text(15));
    // The text is taken from the table, not from the record. at() needs a valid index, so
    // bouncesPerConnectionRow must return one for whatever text was stored.
    r.bouncesPerConnection = perConnection.at(perRow);
    // Numbers are compared, not texts, so another spelling of the same number is no problem. An
    // empty field takes the default silently.
    if (problems && !text(15).isEmpty() && TextUtil::value(text(15)) != TextUtil::value(r.bouncesPerConnection))
        *problems << QStringLiteral("Field 15 (bounces per connection) out of range: \"%1\"").arg(text(15));
    return r;
}

QString AccountRecord::nameOf(const QString &record)
{
    // A record without a TAB is returned whole.
    return record.section(QLatin1Char('\t'), 0, 0);
}
