/*
 * Packs document paths into one tagged message and reads it back from bytes that may arrive in
 * pieces. read keeps no state between calls: it needs everything received so far, and answers
 * Incomplete until the message is whole.
 */
#include "app/LaunchMessage.h"

#include <algorithm>

#include <QDir>
#include <QStringDecoder>
#include <QtEndian>

namespace LaunchMessage {

namespace {

const QByteArray kTag = QByteArrayLiteral("QLM1");
constexpr qsizetype kHeader = 8;

} // namespace

QByteArray encode(const QStringList &files)
{
    QByteArray payload;
    for (const QString &file : files)
        payload += file.toUtf8() + '\0';
    char length[4];
    qToBigEndian(quint32(payload.size()), length);
    return kTag + QByteArray(length, 4) + payload;
}

Reading read(const QByteArray &received)
{
    Reading r;
    // Compares only what has come: "QL" may still become the tag, "QX" is refused at once.
    const qsizetype tagBytes = std::min(received.size(), kTag.size());
    if (received.left(tagBytes) != kTag.left(tagBytes)) {
        r.status = Status::Invalid;
        return r;
    }
    if (received.size() < kHeader)
        return r;
    const quint32 length = qFromBigEndian<quint32>(received.constData() + kTag.size());
    // Checked before waiting for the payload, so an oversized length is refused from the header
    // alone.
    if (length > quint32(kMaxPayload)) {
        r.status = Status::Invalid;
        return r;
    }
    if (received.size() < kHeader + qsizetype(length))
        return r;
    const QByteArray payload = received.mid(kHeader, length);
    // Holds for each early return below, until all paths have passed.
    r.status = Status::Invalid;
    QStringList files;
    if (!payload.isEmpty()) {
        if (!payload.endsWith('\0') || payload.count('\0') > kMaxDocuments)
            return r;
        // Without its last NUL, "/a\0/b\0" splits into "/a" and "/b" with no empty piece after
        // them; that message's length is 8 + 6 = 14.
        for (const QByteArray &bytes : payload.chopped(1).split('\0')) {
            if (bytes.isEmpty() || bytes.size() > kMaxPathBytes)
                return r;
            QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            const QString file = utf8(bytes);
            if (utf8.hasError() || !QDir::isAbsolutePath(file))
                return r;
            files << file;
        }
    }
    r.status = Status::Complete;
    r.files = files;
    r.length = kHeader + length;
    return r;
}

} // namespace LaunchMessage
