#include "ui/ClipboardText.h"

#include <algorithm>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "base/Clock.h"

ClipboardText &ClipboardText::instance()
{
    static ClipboardText *text = new ClipboardText;
    return *text;
}

ClipboardText::ClipboardText()
{
    if (QClipboard *clipboard = QGuiApplication::clipboard()) {
        connect(clipboard, &QClipboard::changed, this, [this](QClipboard::Mode mode) {
            if (mode == QClipboard::Clipboard)
                m_mayHaveText = true;
        });
    }
}

std::function<const QMimeData *()> &ClipboardText::source()
{
    static std::function<const QMimeData *()> offered = [] {
        const QClipboard *clipboard = QGuiApplication::clipboard();
        return clipboard ? clipboard->mimeData() : nullptr;
    };
    return offered;
}

ClipboardText::Read ClipboardText::read(QWidget *window)
{
    Read read;
    const QMimeData *offered = source() ? source()() : nullptr;
    if (!offered) {
        m_mayHaveText = false;
        return read;
    }
    const QDateTime asked = Clock::now();
    // The formats are asked once: under X each question that gets no answer waits again.
    const QStringList formats = offered->formats();
    if (formats.isEmpty() && asked.msecsTo(Clock::now()) >= kNoAnswerMs) {
        read.answered = false;
        emit notAnswered(window);
        return read;
    }
    // As QMimeData::hasText tells it, from the formats already at hand.
    const bool text = std::any_of(formats.cbegin(), formats.cend(), [](const QString &format) {
        return format.startsWith(QLatin1String("text/plain")) || format == QLatin1String("text/uri-list");
    });
    if (text)
        read.text = offered->text();
    m_mayHaveText = !read.text.isEmpty();
    return read;
}
