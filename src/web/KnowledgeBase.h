#pragma once

#include <QList>
#include <QString>
#include <QUrl>

// The maker's knowledge base: the article list and one article, as the server sends them.
namespace KnowledgeBase {

struct Article {
    QString id;    // field 1
    QString flag;  // the flag of field 3's language code, or ""
    QString title; // field 4
    QString kind;  // field 5: "1" screenshot, "2" video, else nothing
};

// One article per LF-separated line, fields separated by TAB; a CR before the LF stays in the line.
// An empty reply gives no article.
QList<Article> parseList(const QString &reply);
// The article's HTML: field 5, Base64, UTF-8. "" when there is no field 5.
QString articleHtml(const QByteArray &reply);

QUrl listUrl(const QString &sku);
QUrl articleUrl(const QString &id);
// The address article HTML resolves against: the maker's server, never a local file.
QUrl articleBase();

} // namespace KnowledgeBase
