#pragma once

#include <functional>

#include <QDateTime>
#include <QString>

// The date column's text: "Today", "Yesterday", "N days ago" within the current month, else the
// stored short date; and fitting a text into a cell with an ellipsis.
namespace BounceListDates {

// bounce: the row's date and time; now: the current moment; cellText: the short date the row shows.
QString dateText(const QDateTime &bounce, const QDateTime &now, const QString &cellText);

// The longest prefix of text narrower than width - 5 (measure gives a text's width); cut texts lose
// one more character and end in "…". Empty when not even the empty text fits.
QString fitText(const QString &text, int width, const std::function<int(const QString &)> &measure);

} // namespace BounceListDates
