/*
 * Turns a reply of two semicolon-separated numbers into a star line and a review count ready for
 * display. fromReply reads both fields through leadingNumber, then picks wording and stars; no
 * state is kept, and a field that starts with no number counts as 0.
 */
#include "web/RatingSummary.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>

#include "text/CatalogKeys.h"

namespace RatingSummary {

namespace {

const QChar kBlack(0x2605);
const QChar kWhite(0x2606);

QString stars(int black)
{
    return QString(black, kBlack) + QString(5 - black, kWhite);
}

// "#.0": one decimal, no leading zero below 1.
QString averageFigure(double average)
{
    // Rounding comes before the zero is dropped, so 0.96 gives "1.0" while 0.5 gives ".5".
    QString text = QString::number(average, 'f', 1);
    if (text.startsWith(QLatin1String("0.")))
        text.remove(0, 1);
    else if (text.startsWith(QLatin1String("-0.")))
        text.remove(1, 1);
    return text;
}

// "###,###,###": groups of three with "," between them.
QString countFigure(qint64 count)
{
    QString digits = QString::number(count < 0 ? -count : count);
    // Working from the right keeps the remaining positions valid: "1234567" gets a comma at 4,
    // then at 1, giving "1,234,567".
    for (int i = int(digits.size()) - 3; i > 0; i -= 3)
        digits.insert(i, QLatin1Char(','));
    return count < 0 ? QLatin1Char('-') + digits : digits;
}

} // namespace

QString StarText(qint64 score)
{
    return score >= 1 && score <= 4 ? stars(int(score)) : stars(5);
}

double leadingNumber(const QString &text)
{
    static const QRegularExpression number(QStringLiteral("^\\s*([-+]?(\\d+(\\.\\d*)?|\\.\\d+)([eE][-+]?\\d+)?)"));
    const auto match = number.match(text);
    if (!match.hasMatch())
        return 0;
    const double value = match.captured(1).toDouble();
    // A figure too large for a double converts to infinity, which is turned into 0 here.
    return std::isfinite(value) ? value : 0;
}

Captions fromReply(const QString &reply)
{
    const QStringList fields = reply.split(QLatin1Char(';'));
    const double average = leadingNumber(fields.value(0));
    const double rawCount = leadingNumber(fields.value(1));
    // The bound keeps the cast within qint64. The fraction is cut, so a count of 0.9 ends as no
    // reviews.
    const qint64 count = std::fabs(rawCount) < 9e18 ? qint64(rawCount) : 0;

    Captions c;
    if (count == 0) {
        c.rating = stars(0);
        c.count = GenericStrings::kNoReviews();
        return c;
    }
    // The stars follow the unrounded average: 4.46 is printed as "4.5" but gets four black stars.
    int black = 5;
    if (average >= 0 && average < 1.5)
        black = 1;
    else if (average >= 1.5 && average < 2.5)
        black = 2;
    else if (average >= 2.5 && average < 3.5)
        black = 3;
    else if (average >= 3.5 && average < 4.5)
        black = 4;
    c.rating = averageFigure(average) + QLatin1Char(' ') + stars(black);
    c.count = count == 1 ? GenericStrings::kOneReview()
                         : GenericStrings::kReviews().replace(QLatin1String("%1"), countFigure(count));
    return c;
}

} // namespace RatingSummary
