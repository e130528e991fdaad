/*
 * Builds the form fields and addresses for sending a review or a support ticket, and reads the
 * server's verdict on a post. The callers do the sending; these functions only assemble data. The
 * one piece of state is the helpdesk token, which ticketParts reads each time it runs, so a
 * changed token applies to tickets built afterwards.
 */
#include "web/SupportPosts.h"

#include "web/MakerServer.h"

namespace SupportPosts {

namespace {

const QString kSku = QStringLiteral("6");
const QString kProductName = QStringLiteral("Quorvane");
const QString kVersion = QStringLiteral("4.0.1");

// Returns a reference so that the getter and the setter share one value. The local static is built
// on first use, so it does not depend on the order in which globals are initialised.
QString &token()
{
    static QString value = QStringLiteral("Qv4tK9-mR2x!Lp7#Wn3s%Hd8Zc");
    return value;
}

} // namespace

// The last field is the inverse of the anonymous flag: an anonymous review sends "0".
MultipartForm::Parts reviewParts(const Review &r)
{
    return {
        {QStringLiteral("sku"), kSku},
        {QStringLiteral("score"), QString::number(r.score)},
        {QStringLiteral("title"), r.title},
        {QStringLiteral("review"), r.text},
        {QStringLiteral("language"), r.language},
        {QStringLiteral("name"), r.name},
        {QStringLiteral("email"), r.email},
        {QStringLiteral("source"), kProductName},
        {QStringLiteral("public"), r.anonymous ? QStringLiteral("0") : QStringLiteral("1")},
    };
}

QUrl reviewUrl()
{
    return MakerServer::page(QStringLiteral("/store/add_rating_and_review.php"));
}

QUrl ratingUrl(const QString &sku)
{
    return MakerServer::page(QStringLiteral("/store/get_rating_and_review_data.php"), {{QStringLiteral("sku"), sku}});
}

MultipartForm::Parts ticketParts(const Ticket &t, const QString &systemName)
{
    return {
        {QStringLiteral("name"), t.name},
        {QStringLiteral("email"), t.email},
        {QStringLiteral("product"), kSku + QLatin1Char(';') + kProductName},
        {QStringLiteral("version"), kVersion},
        {QStringLiteral("system"), GetSystemName(systemName)},
        {QStringLiteral("severity"), t.severity},
        {QStringLiteral("subject"), t.subject},
        {QStringLiteral("message"), t.message},
        {QStringLiteral("priority"), QStringLiteral("Normal")},
        {QStringLiteral("submit"), QStringLiteral("submit")},
        {QStringLiteral("token"), helpdeskToken()},
    };
}

QUrl ticketUrl()
{
    return MakerServer::page(QStringLiteral("/site/support/helpdesk.php"));
}

QString GetSystemName(const QString &systemName)
{
    // The search ignores case and replaces eight characters, the blank included, so "Windows 10"
    // becomes "win10;MS Windows 10". A name without that word is just lower-cased in the first
    // half.
    QString shortForm = systemName;
    const int at = int(shortForm.indexOf(QLatin1String("Windows "), 0, Qt::CaseInsensitive));
    if (at >= 0)
        shortForm.replace(at, 8, QStringLiteral("win"));
    return shortForm.toLower() + QStringLiteral(";MS ") + systemName;
}

QString helpdeskToken()
{
    return token();
}

void setHelpdeskToken(const QString &value)
{
    token() = value;
}

bool isAccepted(const QByteArray &reply)
{
    // The whole reply must match byte for byte; even "1" followed by a line break counts as
    // refused.
    return reply == "1";
}

} // namespace SupportPosts
