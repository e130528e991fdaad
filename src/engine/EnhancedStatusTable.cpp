/*
 * Turns an enhanced mail status code into a bounce status made of a kind word and a catalogue
 * reason. One constant table holds the codes with their kinds, and a hash built from it on the
 * first lookup maps each code to its row number. Bounce_StatusLookup finds the row there, has
 * reasonKey build the catalogue key from the code and fetches the text. A code that the table
 * lacks gets a soft status, so every lookup ends in a status.
 */
#include "EnhancedStatusTable.h"

#include <QHash>

#include "bouncelist/BounceStatus.h"
#include "text/CatalogKeys.h"
#include "text/TextCatalog.h"

namespace EnhancedStatusTable {

namespace {

// Class 4 and class 5 share subjects and details; class 5 alone has 5.3.5. The reason of each code is
// the catalogue text kErrors_ESMTP_Short.kError_ESMTP_Short_<digits>.
const Row kRows[] = {
    {"4.0.0", Kind::Soft},
    {"4.1.0", Kind::Soft},
    {"4.1.1", Kind::Soft},
    {"4.1.2", Kind::Soft},
    {"4.1.3", Kind::Soft},
    {"4.1.4", Kind::Soft},
    {"4.1.5", Kind::Soft},
    {"4.1.6", Kind::Soft},
    {"4.1.7", Kind::Soft},
    {"4.1.8", Kind::Soft},
    {"4.2.0", Kind::Soft},
    {"4.2.1", Kind::Soft},
    {"4.2.2", Kind::Soft},
    {"4.2.3", Kind::Soft},
    {"4.2.4", Kind::Soft},
    {"4.3.0", Kind::Soft},
    {"4.3.1", Kind::Soft},
    {"4.3.2", Kind::Soft},
    {"4.3.3", Kind::Soft},
    {"4.3.4", Kind::Soft},
    {"4.4.0", Kind::Soft},
    {"4.4.1", Kind::Soft},
    {"4.4.2", Kind::Soft},
    {"4.4.3", Kind::Soft},
    {"4.4.4", Kind::Soft},
    {"4.4.5", Kind::Soft},
    {"4.4.6", Kind::Soft},
    {"4.4.7", Kind::Soft},
    {"4.5.0", Kind::Soft},
    {"4.5.1", Kind::Soft},
    {"4.5.2", Kind::Soft},
    {"4.5.3", Kind::Soft},
    {"4.5.4", Kind::Soft},
    {"4.5.5", Kind::Soft},
    {"4.6.0", Kind::Soft},
    {"4.6.1", Kind::Soft},
    {"4.6.2", Kind::Soft},
    {"4.6.3", Kind::Soft},
    {"4.6.4", Kind::Soft},
    {"4.6.5", Kind::Soft},
    {"4.7.0", Kind::Soft},
    {"4.7.1", Kind::Soft},
    {"4.7.2", Kind::Soft},
    {"4.7.3", Kind::Soft},
    {"4.7.4", Kind::Soft},
    {"4.7.5", Kind::Soft},
    {"4.7.6", Kind::Soft},
    {"4.7.7", Kind::Soft},
    {"5.0.0", Kind::Soft},
    {"5.1.0", Kind::Hard},
    {"5.1.1", Kind::Hard},
    {"5.1.2", Kind::Hard},
    {"5.1.3", Kind::Hard},
    {"5.1.4", Kind::Hard},
    {"5.1.5", Kind::Hard},
    {"5.1.6", Kind::Hard},
    {"5.1.7", Kind::Hard},
    {"5.1.8", Kind::Hard},
    {"5.2.0", Kind::Soft},
    {"5.2.1", Kind::Hard},
    {"5.2.2", Kind::Soft},
    {"5.2.3", Kind::Soft},
    {"5.2.4", Kind::Soft},
    {"5.3.0", Kind::Soft},
    {"5.3.1", Kind::Soft},
    {"5.3.2", Kind::Soft},
    {"5.3.3", Kind::Soft},
    {"5.3.4", Kind::Soft},
    {"5.3.5", Kind::Soft},
    {"5.4.0", Kind::Soft},
    {"5.4.1", Kind::Soft},
    {"5.4.2", Kind::Soft},
    {"5.4.3", Kind::Soft},
    {"5.4.4", Kind::Soft},
    {"5.4.5", Kind::Soft},
    {"5.4.6", Kind::Soft},
    {"5.4.7", Kind::Soft},
    {"5.5.0", Kind::Soft},
    {"5.5.1", Kind::Soft},
    {"5.5.2", Kind::Soft},
    {"5.5.3", Kind::Soft},
    {"5.5.4", Kind::Hard},
    {"5.5.5", Kind::Soft},
    {"5.6.0", Kind::Soft},
    {"5.6.1", Kind::Soft},
    {"5.6.2", Kind::Soft},
    {"5.6.3", Kind::Soft},
    {"5.6.4", Kind::Soft},
    {"5.6.5", Kind::Soft},
    {"5.7.0", Kind::Soft},
    {"5.7.1", Kind::Soft},
    {"5.7.2", Kind::Soft},
    {"5.7.3", Kind::Soft},
    {"5.7.4", Kind::Hard},
    {"5.7.5", Kind::Hard},
    {"5.7.6", Kind::Hard},
    {"5.7.7", Kind::Hard},
};

const QHash<QString, qsizetype> &index()
{
    // C++ runs this initialisation once, even when several threads arrive together. The hash holds
    // row numbers and no texts, so a change of language leaves it valid.
    static const QHash<QString, qsizetype> byCode = [] {
        QHash<QString, qsizetype> h;
        for (qsizetype i = 0; i < qsizetype(std::size(kRows)); ++i)
            h.insert(QString::fromLatin1(kRows[i].code), i);
        return h;
    }();
    return byCode;
}

} // namespace

QList<Row> rows()
{
    return QList<Row>(std::begin(kRows), std::end(kRows));
}

QString reasonKey(const char *code)
{
    // Dropping the dots keeps the keys distinct only while each part of a code is one digit:
    // 5.1.11 and 5.11.1 would both end in 5111. The code must be a non-null, zero-terminated
    // string.
    QString key = QStringLiteral("kErrors_ESMTP_Short.kError_ESMTP_Short_");
    for (const char *c = code; *c; ++c)
        if (*c != '.')
            key += QLatin1Char(*c);
    return key;
}

QString Bounce_StatusLookup(const QString &code)
{
    // The match is exact, so "5.1.1 " with a trailing space misses, as an empty string does, and
    // ends as soft.
    const auto it = index().constFind(code);
    if (it == index().constEnd())
        return BounceStatus::make(Multilingua::kBounce_Soft(), Multilingua::kBounceReasonOther());
    // For "5.1.1" the hash gives row 50, which is hard, and the key ends in 511. Both texts are
    // asked for on each call, so the result follows the language current at that moment.
    const Row &row = kRows[*it];
    return BounceStatus::make(row.kind == Kind::Hard ? Multilingua::kBounce_Hard() : Multilingua::kBounce_Soft(),
                              TextCatalog::text(reasonKey(row.code)));
}

} // namespace EnhancedStatusTable
