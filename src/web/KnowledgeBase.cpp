/*
 * Builds the knowledge base addresses through MakerServer and turns the server's TAB-separated
 * replies into Article records or one article's HTML. It keeps no state, and missing fields become
 * empty text instead of errors.
 */
#include "web/KnowledgeBase.h"

#include <QStringList>

#include "web/MakerServer.h"

namespace KnowledgeBase {

namespace {

QString flagOf(const QString &code)
{
    static const char32_t flags[][2] = {
        {0x1F1FA, 0x1F1F8}, // "0" United States
        {0x1F1EA, 0x1F1F8}, // "1" Spain
        {0x1F1EB, 0x1F1F7}, // "2" France
        {0x1F1E9, 0x1F1EA}, // "3" Germany
        {0x1F1EE, 0x1F1F9}, // "4" Italy
    };
    // The size is tested first, so code[0] is never read from an empty code; "10" gets no flag
    // either.
    if (code.size() != 1 || code[0] < QLatin1Char('0') || code[0] > QLatin1Char('4'))
        return QString();
    const auto &pair = flags[code[0].unicode() - '0'];
    return QString::fromUcs4(pair, 2);
}

} // namespace

QList<Article> parseList(const QString &reply)
{
    QList<Article> articles;
    if (reply.isEmpty())
        return articles;
    const QStringList lines = reply.split(QLatin1Char('\n'));
    articles.reserve(lines.size());
    for (const QString &line : lines) {
        const QStringList fields = line.split(QLatin1Char('\t'));
        // value() counts from 0 and gives "" past the end, so a short line still makes an article.
        // A trailing LF therefore adds one with empty texts.
        articles.append(Article{fields.value(0), flagOf(fields.value(2)), fields.value(3), fields.value(4)});
    }
    return articles;
}

QString articleHtml(const QByteArray &reply)
{
    const QList<QByteArray> fields = reply.split('\t');
    if (fields.size() < 5)
        return QString();
    return QString::fromUtf8(QByteArray::fromBase64(fields[4].trimmed()));
}

QUrl listUrl(const QString &sku)
{
    return MakerServer::page(QStringLiteral("/store/get_knowledge_base.php"), {{QStringLiteral("sku"), sku}});
}

QUrl articleUrl(const QString &id)
{
    return MakerServer::page(QStringLiteral("/store/get_knowledge_base.php"), {{QStringLiteral("id"), id}});
}

QUrl articleBase()
{
    // The closing slash matters: "img/a.png" resolves to "/store/img/a.png", but without it to
    // "/img/a.png".
    return MakerServer::page(QStringLiteral("/store/"));
}

} // namespace KnowledgeBase
