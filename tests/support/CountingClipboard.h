#pragma once

// What another program offers (its clipboard, its selection, a drag), put in place of the program's
// view of it: every question about its formats and every read of its data is counted. A silent owner
// gives no formats, and the wait for them moves the program's clock past the time a platform waits; a
// stalled one gives its formats, then no data (a transfer that stops).

#include <functional>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include "base/Clock.h"
#include "ui/ClipboardText.h"

class CountingClipboard : public QMimeData {
public:
    QStringList offered;
    QString text;
    QList<QUrl> links; // given for text/uri-list
    bool silent = false;
    bool stalled = false;
    mutable int asked = 0; // formats() and hasFormat()
    mutable int reads = 0;
    mutable QStringList readFormats;
    mutable QList<QMetaType> readTypes; // what each read asked the text to come as

    QStringList formats() const override
    {
        ++asked;
        if (!silent)
            return offered;
        Clock::setFixed(Clock::now().addMSecs(ClipboardText::kNoAnswerMs + 1000));
        return {};
    }
    bool hasFormat(const QString &format) const override
    {
        ++asked;
        return !silent && offered.contains(format);
    }

protected:
    QVariant retrieveData(const QString &mimeType, QMetaType type) const override
    {
        ++reads;
        readFormats << mimeType;
        readTypes << type;
        if (silent || stalled || !offered.contains(mimeType))
            return {};
        if (mimeType == QLatin1String("text/uri-list")) {
            QVariantList list;
            for (const QUrl &url : links)
                list << url;
            return list;
        }
        // A format that names its charset comes as its bytes when bytes are asked for, as the
        // platforms give it; plain text comes decoded, as X gives it whatever is asked.
        if (mimeType == QLatin1String("text/plain;charset=utf-8") && type == QMetaType::fromType<QByteArray>())
            return text.toUtf8();
        return mimeType.startsWith(QLatin1String("text/plain")) ? QVariant(text) : QVariant();
    }
};

// A counting clipboard put where the program and Qt's own widgets find it, for one test: in the
// platform's clipboard, and (as a platform without a selection has none) as the selection the program
// reads. The modes the program asked for are kept in order.
struct HeldClipboard {
    QPointer<CountingClipboard> held = new CountingClipboard;
    QList<QClipboard::Mode> fetched;
    std::function<const QMimeData *(QClipboard::Mode)> kept;
    QDateTime pinned = Clock::now();

    explicit HeldClipboard(const QString &text, const QStringList &offered = {QStringLiteral("text/plain")})
    {
        held->offered = offered;
        held->text = text;
        QGuiApplication::clipboard()->setMimeData(held); // a change: the clipboard may hold text
        kept = std::exchange(ClipboardText::source(), [this](QClipboard::Mode mode) -> const QMimeData * {
            fetched << mode;
            return held;
        });
    }
    ~HeldClipboard()
    {
        ClipboardText::source() = kept;
        QGuiApplication::clipboard()->clear();
        Clock::setFixed(pinned);
    }
    bool askedNothing() const { return fetched.isEmpty() && held->asked == 0 && held->reads == 0; }
};
