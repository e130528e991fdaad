/*
 * Guesses a bounce status from free text by looking for known phrases, and finds the line where a
 * returned message begins. A text is scanned once by an automaton shared by the whole program,
 * which records where each phrase first ends; guesses and marker lookups then read those numbers
 * instead of searching again. Phrase ids tie everything together: they are positions in the list
 * the automaton is built from, and the table rows, the markers and the permanent-error phrase are
 * all reached through them. A guess tries the table rows first, then a written status code, then
 * the permanent-error phrase, and ends with a soft bounce.
 */
#include "StatusGuessTable.h"

#include <QStringList>

#include "bouncelist/BounceStatus.h"
#include "engine/EnhancedStatusTable.h"
#include "engine/PhraseAutomaton.h"
#include "text/CatalogKeys.h"

namespace StatusGuessTable {

namespace {

const Row kRows[] = {
    // 5.0.0
    {"No such user", nullptr, "5.0.0"},
    {"no_such_user", nullptr, "5.0.0"},
    {"No such recipient", nullptr, "5.0.0"},
    {"No such address", nullptr, "5.0.0"},
    {"No such mailbox", nullptr, "5.0.0"},
    {"User unknown", nullptr, "5.0.0"},
    {"Address unknown", nullptr, "5.0.0"},
    {"Addressee unknown", nullptr, "5.0.0"},
    {"Recipient unknown", nullptr, "5.0.0"},
    {"unknown user", nullptr, "5.0.0"},
    {"User not known", nullptr, "5.0.0"},
    {"Address not known", nullptr, "5.0.0"},
    {"Addressee not known", nullptr, "5.0.0"},
    {"Recipient not known", nullptr, "5.0.0"},
    {"unknown address", nullptr, "5.0.0"},
    {"unknown recipient", nullptr, "5.0.0"},
    {"user not found", nullptr, "5.0.0"},
    {"address not found", nullptr, "5.0.0"},
    {"addressee not found", nullptr, "5.0.0"},
    {"recipient not found", nullptr, "5.0.0"},
    {"not our customer", nullptr, "5.0.0"},
    {"user", "not known", "5.0.0"},
    {"user", "not OK", "5.0.0"},
    {"This user doesn't have ", nullptr, "5.0.0"},
    {"no mailbox here by that name", nullptr, "5.0.0"},
    {"no mailbox here by this name", nullptr, "5.0.0"},
    {"No user by that name", nullptr, "5.0.0"},
    {"No such mail drop defined", nullptr, "5.0.0"},
    {"Address not local", nullptr, "5.0.0"},
    {"Never heard of", nullptr, "5.0.0"},
    {"Mailbox not found", nullptr, "5.0.0"},
    {"no mailbox by that name", nullptr, "5.0.0"},
    {"mailbox", "does not exist", "5.0.0"},
    {"address", "does not exist", "5.0.0"},
    {"recipient", "does not exist", "5.0.0"},
    // 5.1.0
    {"Invalid recipient", nullptr, "5.1.0"},
    {"invalid mailbox", nullptr, "5.1.0"},
    {"invalid address", nullptr, "5.1.0"},
    {"Invalid final delivery userid", nullptr, "5.1.0"},
    {"Address not valid", nullptr, "5.1.0"},
    {"User not valid", nullptr, "5.1.0"},
    {"Address invalid", nullptr, "5.1.0"},
    {"is not a valid user", nullptr, "5.1.0"},
    {"not a valid mailbox", nullptr, "5.1.0"},
    {"unknown or illegal alias", nullptr, "5.1.0"},
    {"unknown local part", nullptr, "5.1.0"},
    {"unknown local-part", nullptr, "5.1.0"},
    {"The recipient cannot be verified", nullptr, "5.1.0"},
    {"Recipient Verify Failed", nullptr, "5.1.0"},
    {"recipient rejected", nullptr, "5.1.0"},
    {"Recipient address rejected", nullptr, "5.1.0"},
    {"mailbox unavailable", nullptr, "5.1.0"},
    {"bad address", nullptr, "5.1.0"},
    {"malformed address", nullptr, "5.1.0"},
    {"address rejected", nullptr, "5.1.0"},
    // 5.1.3
    {"no valid recipients", nullptr, "5.1.3"},
    // 5.2.1
    {"Mailbox disabled", nullptr, "5.2.1"},
    {"This account has been disabled", nullptr, "5.2.1"},
    {"Account Deactivated", nullptr, "5.2.1"},
    {"Account not activated", nullptr, "5.2.1"},
    {"Account inactive", nullptr, "5.2.1"},
    {"inactive user", nullptr, "5.2.1"},
    {"mailbox", "is restricted", "5.2.1"},
    {"This address no longer accepts mail", nullptr, "5.2.1"},
    {"no users here by that name", nullptr, "5.2.1"},
    {"does not accept email", nullptr, "5.2.1"},
    {"obsolete email address", nullptr, "5.2.1"},
    {"extended inactivity", nullptr, "5.2.1"},
    // 5.2.2
    {"recipient storage full", nullptr, "5.2.2"},
    {"account is full", nullptr, "5.2.2"},
    {"quota exceeded", nullptr, "5.2.2"},
    {"quota violation", nullptr, "5.2.2"},
    {"mailbox full", nullptr, "5.2.2"},
    {"mailbox is full", nullptr, "5.2.2"},
    {"has exceeded their storage allocation", nullptr, "5.2.2"},
    {"overquota", nullptr, "5.2.2"},
    {"over quota", nullptr, "5.2.2"},
    {"mailbox exceeds allowed size", nullptr, "5.2.2"},
    // 5.3.2
    {"SMTP service disabled", nullptr, "5.3.2"},
    {"I don't accept mail for", nullptr, "5.3.2"},
    // 5.4.1
    {"in the queue too long", nullptr, "5.4.1"},
    // 5.4.4
    {"Unrouteable address", nullptr, "5.4.4"},
    {"unrouteable mail domain", nullptr, "5.4.4"},
    {"lookup failed", nullptr, "5.4.4"},
    // 5.4.7
    {"retry timeout exceeded", nullptr, "5.4.7"},
    // 5.7.1
    {"Access denied", nullptr, "5.7.1"},
    {"Relaying denied", nullptr, "5.7.1"},
    {"Relaying not permitted", nullptr, "5.7.1"},
    {"relay not permitted", nullptr, "5.7.1"},
    {"Relay not authorized", nullptr, "5.7.1"},
    {"relay attempt failed", nullptr, "5.7.1"},
    {"not a gateway", nullptr, "5.7.1"},
    {"Client host rejected", nullptr, "5.7.1"},
    {"Cannot verify remote domain", nullptr, "5.7.1"},
    {"recipient cannot be verified", nullptr, "5.7.1"},
    {" refused", nullptr, "5.7.1"},
    {"too much spam", nullptr, "5.7.1"},
    {"Content filter will not allow this message", nullptr, "5.7.1"},
    {"Blocked for spam", nullptr, "5.7.1"},
    {"Blocked by", nullptr, "5.7.1"},
    {"User does not exist to you", nullptr, "5.7.1"},
    {"Tagged as spam", nullptr, "5.7.1"},
    {"message scored", nullptr, "5.7.1"},
    {"Too many recipients received this hour", nullptr, "5.7.1"},
    {"only accepts mail from known senders", nullptr, "5.7.1"},
    {"identified as SPAM", nullptr, "5.7.1"},
    {"blacklisted", nullptr, "5.7.1"},
    {"prohibition", nullptr, "5.7.1"},
    {"prohibited", nullptr, "5.7.1"},
    {"listed", nullptr, "5.7.1"},
    {"SORBS", nullptr, "5.7.1"},
    {"spamhaus", nullptr, "5.7.1"},
    {"Spam", nullptr, "5.7.1"},
    {"rejected", nullptr, "5.7.1"},
    {"restricted", nullptr, "5.7.1"},
    {"denied", nullptr, "5.7.1"},
    {"User ambiguous", nullptr, "5.7.1"},
    // 5.4.4 again, after the 5.7.1 run
    {"undeliverable", nullptr, "5.4.4"},
    {"delivery failed", nullptr, "5.4.4"},
};

// "Original message follows." is also the tail of an earlier entry. It has to stay behind it, or
// the position found would lie after the dashes instead of at the start of the line.
const char *const kMarkers[] = {
    "------ This is a copy of the message, including all the headers. ------",
    "--- Below this line is a copy of the message.",
    "--- Original message follows.",
    "------ Eine Kopie der Nachricht inklusive aller Header.",
    "------ This is a copy of the message's headers. ------",
    "--- The header of the original message is following. ---",
    "Original message follows.",
};

const char kPermanentError[] = "This is a permanent error";

// Phrase ids in the automaton: one per distinct phrase of the table, then the markers, then the
// permanent-error phrase.
struct Compiled {
    PhraseAutomaton automaton;
    QList<qsizetype> first;  // per table row
    QList<qsizetype> second; // per table row, -1 for one-phrase rows
    // Marker m of kMarkers has the id markerBase + m.
    qsizetype markerBase = 0;
    qsizetype permanent = 0;
};

const Compiled &compiled()
{
    // Built on the first call and shared from then on; the language makes this initialization safe
    // when several threads arrive at once.
    static const Compiled c = [] {
        QStringList phrases;
        auto idOf = [&phrases](const char *phrase) {
            const QString text = QString::fromLatin1(phrase);
            // A phrase used by several rows keeps one id. The row "user" / "not known" takes ids
            // 21 and 22; the next one, "user" / "not OK", reuses 21 and adds 23. The comparison is
            // case-sensitive, so spellings that differ in case get ids of their own.
            qsizetype at = phrases.indexOf(text);
            if (at < 0) {
                phrases.append(text);
                at = phrases.size() - 1;
            }
            return at;
        };
        QList<qsizetype> first, second;
        for (const Row &row : kRows) {
            first.append(idOf(row.phrase));
            second.append(row.second ? idOf(row.second) : -1);
        }
        const qsizetype markerBase = phrases.size();
        // Appended without the duplicate check, since the markers need consecutive ids in list
        // order for markerBase + m to hold.
        for (const char *marker : kMarkers)
            phrases.append(QString::fromLatin1(marker));
        const qsizetype permanent = phrases.size();
        phrases.append(QString::fromLatin1(kPermanentError));
        return Compiled{PhraseAutomaton(phrases), first, second, markerBase, permanent};
    }();
    return c;
}

// Framed index 1 is text[0]. Indexes outside the text read as blanks, so callers may look ahead
// without checking bounds.
inline QChar at(QStringView text, qsizetype i)
{
    // The text framed by one blank at each end.
    return (i <= 0 || i > text.size()) ? QLatin1Char(' ') : text[i - 1];
}

// Each part is exactly one digit. In "5.1.10" the five characters "5.1.1" pass here, but the
// callers then reject them because a digit follows instead of a blank.
inline bool isCodeAt(QStringView text, qsizetype i)
{
    return at(text, i).isDigit() && at(text, i + 1) == QLatin1Char('.') && at(text, i + 2).isDigit()
        && at(text, i + 3) == QLatin1Char('.') && at(text, i + 4).isDigit();
}

inline QString codeAt(QStringView text, qsizetype i)
{
    // The five characters are taken as they are, so isCodeAt must have accepted this index first.
    QString code;
    for (qsizetype k = 0; k < 5; ++k)
        code += at(text, i + k);
    return code;
}

// The three code forms, in precedence order: blank "(#" code ")" blank; blank "#" code blank;
// blank code blank. The first form found anywhere beats a later form found earlier in the text.
QString findCode(QStringView text)
{
    const qsizetype end = text.size() + 2; // framed length
    QString second, third;
    for (qsizetype i = 0; i < end; ++i) {
        // Tabs and line breaks count as blanks too, so a code at the start or end of a line is
        // found.
        if (!at(text, i).isSpace())
            continue;
        // The strongest form ends the search at once, while the weaker two are only remembered
        // until the whole text is read. "x 5.1.1 (#5.2.2)" stores 5.1.1 as the third form at index
        // 2, then returns 5.2.2 from index 8.
        if (at(text, i + 1) == QLatin1Char('(') && at(text, i + 2) == QLatin1Char('#') && isCodeAt(text, i + 3)
            && at(text, i + 8) == QLatin1Char(')') && i + 9 < end && at(text, i + 9).isSpace())
            return codeAt(text, i + 3);
        // The emptiness test keeps the first code of this form; later ones do not replace it.
        if (second.isEmpty() && at(text, i + 1) == QLatin1Char('#') && isCodeAt(text, i + 2) && i + 7 < end
            && at(text, i + 7).isSpace())
            second = codeAt(text, i + 2);
        if (third.isEmpty() && isCodeAt(text, i + 1) && i + 6 < end && at(text, i + 6).isSpace())
            third = codeAt(text, i + 1);
    }
    return second.isEmpty() ? third : second;
}

} // namespace

QList<Row> rows()
{
    return QList<Row>(std::begin(kRows), std::end(kRows));
}

QList<const char *> markers()
{
    return QList<const char *>(std::begin(kMarkers), std::end(kMarkers));
}

// Only a view is kept, and guess() reads it again for written codes, so the characters must
// outlive this object.
TextScan::TextScan(QStringView text) : m_text(text)
{
    compiled().automaton.scan(text, m_firstEnd);
}

bool TextScan::occursBefore(qsizetype phrase, qsizetype limit) const
{
    // The first occurrence has the smallest end, so when it ends beyond the limit every later one
    // does too. The end is exclusive: "mailbox full" starting at 30 ends at 42 and counts for a
    // limit of 42, but not for 41.
    const qsizetype end = m_firstEnd.at(phrase);
    return end >= 0 && end <= limit;
}

qsizetype TextScan::firstMarker(qsizetype *position) const
{
    const Compiled &c = compiled();
    // List order decides, not text order: a marker high in the list wins even when another one
    // stands earlier in the text.
    for (qsizetype m = 0; m < qsizetype(std::size(kMarkers)); ++m) {
        const qsizetype end = m_firstEnd.at(c.markerBase + m);
        if (end >= 0) {
            // The scan stores ends, so the start is worked out: "--- Original message follows."
            // has 29 characters, and an end of 129 gives 100. The caller's variable stays
            // untouched when no marker occurs.
            if (position)
                *position = end - c.automaton.phraseLength(c.markerBase + m);
            return m;
        }
    }
    return -1;
}

QString TextScan::guess(qsizetype limit) const
{
    if (limit < 0 || limit > m_text.size())
        limit = m_text.size();
    const Compiled &c = compiled();
    for (qsizetype r = 0; r < c.first.size(); ++r) {
        // The two phrases of a row may stand in either order and any distance apart, as long as
        // both end within the limit.
        if (occursBefore(c.first.at(r), limit) && (c.second.at(r) < 0 || occursBefore(c.second.at(r), limit)))
            return EnhancedStatusTable::Bounce_StatusLookup(QString::fromLatin1(kRows[r].code));
    }
    // The cut text gets its own blank frame, so a code that ends right at the limit counts even if
    // the full text goes on without a blank.
    const QString code = findCode(m_text.left(limit));
    if (!code.isEmpty())
        return EnhancedStatusTable::Bounce_StatusLookup(code);
    if (occursBefore(c.permanent, limit))
        return BounceStatus::make(Multilingua::kBounce_Hard(), Multilingua::kUndefinedPermanentError());
    return BounceStatus::make(Multilingua::kBounce_Soft(), Multilingua::kBounceReasonOther());
}

QString Bounce_StatusGuess(QStringView text)
{
    return TextScan(text).guess();
}

QString findBlankDelimitedCode(QStringView text)
{
    const qsizetype end = text.size() + 2;
    // Tests only the bare form, so "(#5.1.1)" and "#5.1.1" are passed over, unlike in findCode.
    for (qsizetype i = 0; i < end; ++i)
        if (at(text, i).isSpace() && isCodeAt(text, i + 1) && i + 6 < end && at(text, i + 6).isSpace())
            return codeAt(text, i + 1);
    return QString();
}

} // namespace StatusGuessTable
