/*
 * Turns preset settings into tagged lines and reads them back, with Base64 as the outer form.
 * Writing gives each setting a line, while reading fills only what it finds, so a caller can tell
 * an absent setting from one that is off. Field order is the order of the X lines.
 */
#include "export/PresetRecord.h"

#include <QByteArray>
#include <QStringList>

namespace {
const QChar kTab(u'\t');
const QChar kCr(u'\r');

// Labels come from the catalogue or a drop; a TAB or CR in one would break the record's lines.
QString clean(QString text)
{
    // Each is replaced one for one, so the text keeps its length.
    for (QChar &c : text)
        if (c == kTab || c == kCr || c == QLatin1Char('\n'))
            c = QLatin1Char(' ');
    return text;
}
} // namespace

QString PresetRecord::toText() const
{
    QString text;
    text += QStringLiteral("T\t\r");
    text += QStringLiteral("D\t") + QString::number(delimiterRow) + kCr;
    text += QStringLiteral("E\t") + QString::number(encodingRow) + kCr;
    text += QStringLiteral("H\t") + (headers ? QLatin1Char('1') : QLatin1Char('0')) + kCr;
    for (const Field &f : fields)
        text += QStringLiteral("X\t") + clean(f.label) + kTab + clean(f.code) + kCr;
    text += QStringLiteral("R\t") + (removeExported ? QLatin1Char('1') : QLatin1Char('0')) + kCr;
    return text;
}

QString PresetRecord::toBase64() const
{
    return QString::fromLatin1(toText().toUtf8().toBase64());
}

PresetRecordContent PresetRecordContent::fromText(const QString &text)
{
    PresetRecordContent c;
    // Every line ends with CR, so the split would otherwise give an empty last part.
    for (const QString &line : text.split(kCr, Qt::SkipEmptyParts)) {
        const QStringList f = line.split(kTab);
        const QString tag = f.at(0).toUpper();
        const bool known = tag == QLatin1String("D") || tag == QLatin1String("E") || tag == QLatin1String("H") ||
                           tag == QLatin1String("R") || tag == QLatin1String("X");
        if (!known)
            continue;
        // Checked before any value is read, as f.at() needs the index to exist. "D" alone is
        // damaged, while "D", TAB and nothing passes here and fails as a number below.
        if (f.size() < (tag == QLatin1String("X") ? 3 : 2)) {
            c.damaged = true;
            break;
        }
        const QString &value = f.at(1);
        if (tag == QLatin1String("D") || tag == QLatin1String("E")) {
            bool ok = false;
            const int row = value.trimmed().toInt(&ok);
            if (!ok) {
                c.damaged = true;
                // Leaves the whole loop, not just this line: later settings stay unset, earlier
                // ones are kept.
                break;
            }
            (tag == QLatin1String("D") ? c.delimiterRow : c.encodingRow) = row;
        } else if (tag == QLatin1String("H")) {
            // Anything but "1" reads as off and does not mark the record damaged.
            c.headers = value == QLatin1String("1");
        } else if (tag == QLatin1String("R")) {
            c.removeExported = value == QLatin1String("1");
        } else {
            c.fields.append({value, f.at(2)});
        }
    }
    return c;
}

PresetRecordContent PresetRecordContent::fromBase64(const QString &base64)
{
    // Qt's default decoding skips characters outside the Base64 alphabet, so no failure shows
    // here; text without known tags just yields empty content.
    return fromText(QString::fromUtf8(QByteArray::fromBase64(base64.toLatin1())));
}
