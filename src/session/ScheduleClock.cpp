/*
 * Derives the schedule's period and countdown from plain numbers passed in, without reading a
 * clock, and fills them into the status texts of the current language.
 */
#include "session/ScheduleClock.h"

#include <cmath>

#include "text/CatalogKeys.h"
#include "text/TextUtil.h"

namespace ScheduleClock {

qint64 periodMs(const QString &periodRowText)
{
    return qint64(std::trunc(TextUtil::value(periodRowText) * 60000.0));
}

QString countdown(qint64 periodMs, qint64 elapsedSeconds)
{
    // A period of 300000 ms with 1 s elapsed leaves 299 s, shown as "4:59". Minutes are not
    // carried into hours: 7200 s shows as "120:00".
    const qint64 rest = std::max<qint64>(0, qint64(std::trunc(double(periodMs) / 1000.0 - double(elapsedSeconds))));
    return QStringLiteral("%1:%2").arg(rest / 60).arg(rest % 60, 2, 10, QLatin1Char('0'));
}

QString scheduledText(const QString &periodRowText)
{
    return kStatus::kStatusScheduledConnectionEvery().replace(QStringLiteral("%1"), periodRowText);
}

QString nextConnectionText(const QString &countdownText)
{
    return kStatus::kStatusNextConnectionIn().replace(QStringLiteral("%1"), countdownText);
}

bool showsScheduledText(const QString &status)
{
    // Comparing two words of the template means the period shown in the line need not be known.
    const QString text = kStatus::kStatusScheduledConnectionEvery();
    const QString first = text.section(QLatin1Char(' '), 0, 0);
    const QString second = text.section(QLatin1Char(' '), 1, 1);
    return status.contains(first, Qt::CaseInsensitive) && status.contains(second, Qt::CaseInsensitive);
}

} // namespace ScheduleClock
