/*
 * Serves the settings pop-ups their rows as shared static lists, rebuilding only the security
 * list, and turns a bounces-per-connection number back into its row.
 */
#include "session/SettingsRows.h"

#include "text/CatalogKeys.h"
#include "text/TextUtil.h"

namespace SettingsRows {

const QStringList &serverTypes()
{
    static const QStringList rows{"POP3", "APOP", "IMAP"};
    return rows;
}

QStringList security()
{
    // Built on every call because row 0 is translated; a static list would keep the language of
    // the first call.
    return {Multilingua::kNone(), "-", "SSL v2", "SSL v2/3", "SSL v3", "TLS v1.2"};
}

const QStringList &schedulePeriods()
{
    static const QStringList rows{"1", "2", "3", "4", "5", "10", "15", "20", "25", "30", "45", "60"};
    return rows;
}

const QStringList &bounceLimits()
{
    static const QStringList rows{"1", "2", "3", "4", "5", "10", "15", "20", "25", "30", "35", "45", "50"};
    return rows;
}

const QStringList &bouncesPerConnection()
{
    static const QStringList rows{"1",  "2",  "5",  "10",  "15",  "20",  "25",  "30",   "35",   "40",  "45",
                                  "50", "75", "100", "150", "300", "500", "700", "1000", "2500", "5000"};
    return rows;
}

// Compares by number, not by spelling: "25" gives row 6, while "26" equals no row and falls back
// to the last one, 20.
int bouncesPerConnectionRow(const QString &text)
{
    const QStringList &rows = bouncesPerConnection();
    const double wanted = TextUtil::value(text);
    int found = -1;
    for (int i = 0; i < rows.size(); ++i)
        if (TextUtil::value(rows.at(i)) == wanted)
            found = i;
    return found >= 0 ? found : int(rows.size()) - 1;
}

} // namespace SettingsRows
