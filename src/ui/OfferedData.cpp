#include "ui/OfferedData.h"

#include <QMimeData>

namespace {

const QString kUtf8Text = QStringLiteral("text/plain;charset=utf-8");
const QString kText = QStringLiteral("text/plain");
const QString kLinks = QStringLiteral("text/uri-list");

// QMimeData::data("text/plain") asks for the links too when the text does not come; retrieveData()
// is the one question for one format. It is protected: a pointer to it named through a class of our
// own may be called on any QMimeData.
struct OneFormat : QMimeData {
    static QVariant ask(const QMimeData &data, const QString &format)
    {
        return (data.*&OneFormat::retrieveData)(format, QMetaType::fromType<QString>());
    }
};

QString textOf(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<QByteArray>())
        return QString::fromUtf8(value.toByteArray());
    return value.toString();
}

} // namespace

bool OfferedData::offersText(const QStringList &formats)
{
    return formats.contains(kUtf8Text) || formats.contains(kText) || formats.contains(kLinks);
}

OfferedData::Read OfferedData::read(const QMimeData &data, const QStringList &formats, Prefer prefer)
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
    } else if (!text.isEmpty()) {
        read.text = textOf(OneFormat::ask(data, text));
        read.answered = !read.text.isEmpty();
    }
    return read;
}
