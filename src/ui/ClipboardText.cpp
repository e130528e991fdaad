/*
 * Reads the clipboard only for a paste, and otherwise keeps one flag for whether it may hold text.
 * A change notice sets the flag without looking at the content; a later read() of the clipboard
 * corrects it from what was found. The first instance() call must come after the application
 * object exists, or the notices are never connected.
 */
#include "ui/ClipboardText.h"

#include <QGuiApplication>
#include <QMimeData>

#include "base/Clock.h"
#include "text/CatalogKeys.h"
#include "ui/OfferedData.h"
#include "ui/WindowStatus.h"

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

std::function<const QMimeData *(QClipboard::Mode)> &ClipboardText::source()
{
    static std::function<const QMimeData *(QClipboard::Mode)> offered = [](QClipboard::Mode mode) {
        const QClipboard *clipboard = QGuiApplication::clipboard();
        return clipboard ? clipboard->mimeData(mode) : nullptr;
    };
    return offered;
}

ClipboardText::Read ClipboardText::read(QWidget *window, QClipboard::Mode mode)
{
    Read read;
    const bool clipboard = mode == QClipboard::Clipboard;
    // Only the clipboard's state is kept: the selection changes with every selection made anywhere.
    auto found = [&](bool text) {
        if (clipboard)
            m_mayHaveText = text;
    };
    const QMimeData *offered = source() ? source()(mode) : nullptr;
    if (!offered) {
        found(false);
        return read;
    }
    // Taken before formats(), so the wait for a silent owner is counted: an empty list after 5000
    // ms means no answer, one after 3 ms an empty clipboard.
    const QDateTime asked = Clock::now();
    // The formats are asked once: under X each question that gets no answer waits again.
    const QStringList formats = offered->formats();
    if (formats.isEmpty() && asked.msecsTo(Clock::now()) >= kNoAnswerMs)
        read.answered = false;
    else
        read = OfferedData::read(*offered, formats, OfferedData::Prefer::Text, OfferedData::Decode::AsNeeded);
    // The flag is left alone here, since silence does not tell whether there is text, and a later
    // paste may still succeed.
    if (!read.answered) {
        WindowStatus::say(window, kStatus::kStatusClipboardNotAnswered());
        return Read{{}, {}, {}, false};
    }
    found(!read.isEmpty());
    return read;
}
