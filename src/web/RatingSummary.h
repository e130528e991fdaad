#pragma once

#include <QString>

// The review form's rating lines, from the maker's "average;count" reply.
namespace RatingSummary {

// Five stars, the first `score` of them black: 1 "★☆☆☆☆" ... 5 "★★★★★"; any other score gives
// five black stars.
QString StarText(qint64 score);

struct Captions {
    QString rating; // "4.3 ★★★★☆", or "☆☆☆☆☆" when there are no reviews
    QString count;  // "12 reviews", "1 review", "No Reviews"
};

Captions fromReply(const QString &reply);

// The number a text begins with (after blanks), 0 when it begins with none.
double leadingNumber(const QString &text);

} // namespace RatingSummary
