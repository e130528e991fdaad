#pragma once

#include <QString>
#include <QUrl>

#include "web/MultipartForm.h"

// The review and the support ticket as the maker's server takes them.
namespace SupportPosts {

// The most a one-line part typed in their forms takes (a title, a name, a subject); an e-mail address
// takes what an address may be, and a text what any text field takes.
inline constexpr int kLineLength = 255;

struct Review {
    qint64 score = 0;
    QString title, text, language, name, email;
    bool anonymous = false;
};
// sku, score, title, review, language, name, email, source, public: in this order.
MultipartForm::Parts reviewParts(const Review &review);
QUrl reviewUrl();
QUrl ratingUrl(const QString &sku);

struct Ticket {
    QString name, email, severity, subject, message;
};
// name, email, product, version, system, severity, subject, message, priority, submit, token.
MultipartForm::Parts ticketParts(const Ticket &ticket, const QString &systemName);
QUrl ticketUrl();

// The system part of a ticket: the short form (the first "Windows " as "win", all lower case),
// ";", "MS " and the name itself.
QString GetSystemName(const QString &systemName);

// The helpdesk's access token: a setting with a built-in default. Never logged.
QString helpdeskToken();
void setHelpdeskToken(const QString &token);

// The server's word for "accepted".
bool isAccepted(const QByteArray &reply);

} // namespace SupportPosts
