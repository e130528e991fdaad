#include "ui/OfferedData.h"

#include <QMimeData>

#include "text/TextUtil.h"

namespace {

const QString kUtf8Text = QStringLiteral("text/plain;charset=utf-8");
const QString kText = QStringLiteral("text/plain");
const QString kLinks = QStringLiteral("text/uri-list");
// QMimeData::data("text/plain") asks for the links too when the text does not come; retrieveData()
// is the one question for one format. It is protected: a pointer to it named through a class of our
// own may be called on any QMimeData.
struct OneFormat : QMimeData {
    static QVariant ask(const QMimeData &data, const QString &format, QMetaType type)
    {
        return (data.*&OneFormat::retrieveData)(format, type);
    }
};

QString textOf(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<QByteArray>())
        return QString::fromUtf8(value.toByteArray());
    return value.toString();
}

// The text of format as given: bytes are kept in read.utf8, a text the platform decoded in read.text.
void keepAsGiven(OfferedData::Read &read, QVariant value)
{
    if (value.metaType() != QMetaType::fromType<QByteArray>()) {
        read.text = value.toString();
        return;
    }
    read.utf8 = value.toByteArray();
    value.clear(); // the bytes are held once: the chop below cuts in place
    // A text target may end with the C string's NUL.
    if (read.utf8.endsWith('\0'))
        read.utf8.chop(1);
}

} // namespace

QString OfferedData::Read::within(qsizetype units, bool *cut) const
{
    if (!utf8.isEmpty())
        return TextUtil::graphemesWithinUtf8(utf8, units, cut);
    QString kept = TextUtil::graphemesWithin(text, units);
    if (cut)
        *cut = kept.size() < text.size();
    return kept;
}

bool OfferedData::offersText(const QStringList &formats)
{
    return formats.contains(kUtf8Text) || formats.contains(kText) || formats.contains(kLinks);
}

OfferedData::Read OfferedData::read(const QMimeData &data, const QStringList &formats, Prefer prefer, Decode decode)
{
    Read read;
    const QString text = formats.contains(kUtf8Text) ? kUtf8Text : formats.contains(kText) ? kText : QString();
    const bool links = formats.contains(kLinks) && (prefer == Prefer::Files || text.isEmpty());
    if (links) {
        read.urls = data.urls();
        QStringList lines;
        for (const QUrl &url : std::as_const(read.urls))
            lines << url.toDisplayString();
        read.text = lines.join(QLatin1Char('\n'));
        read.answered = !read.urls.isEmpty();
    } else if (!text.isEmpty() && decode == Decode::Whole) {
        read.text = textOf(OneFormat::ask(data, text, QMetaType::fromType<QString>()));
        read.answered = !read.text.isEmpty();
    } else if (!text.isEmpty()) {
        keepAsGiven(read, OneFormat::ask(data, text, QMetaType::fromType<QByteArray>()));
        read.answered = !read.isEmpty();
    }
    return read;
}
