#include "dialogs/PageDocument.h"

#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextFrame>
#include <QWidget>

#include <algorithm>

#include "web/PageHtml.h"

PageDocument::PageDocument(const QString &html, const QUrl &base, QWidget *view) : QTextDocument(view)
{
    setUndoRedoEnabled(false);
    setDefaultFont(view->font());
    setBaseUrl(base);
    setHtml(html);
}

// The page's check counts tags, but the view's own parser could still nest where a page is
// malformed in ways the check did not foresee.
int PageDocument::tableDepth() const
{
    int deepest = 0;
    QList<std::pair<QTextFrame *, int>> frames{{rootFrame(), 0}};
    while (!frames.isEmpty()) {
        const auto [frame, depth] = frames.takeLast();
        deepest = std::max(deepest, depth);
        for (QTextFrame *child : frame->childFrames())
            frames.append({child, depth + 1});
    }
    return deepest;
}

bool PageDocument::affordable() const
{
    // Each float is placed against those before it; the page's check leaves them out, and a page
    // that floats a picture or table in a way it did not foresee is refused.
    QList<QTextFrame *> frames{rootFrame()};
    while (!frames.isEmpty()) {
        const QTextFrame *frame = frames.takeLast();
        if (frame->frameFormat().position() != QTextFrameFormat::InFlow)
            return false;
        frames.append(frame->childFrames());
    }
    for (QTextBlock block = begin(); block.isValid(); block = block.next()) {
        if (!affordable(block))
            return false;
    }
    return true;
}

// The page's check breaks long words and drops extra marks as it reads the tags; this sees the
// paragraphs as the view will lay them out, across tags, character references and spaces that
// the view keeps from breaking.
bool PageDocument::affordable(const QTextBlock &block)
{
    qsizetype runs = 0;
    for (QTextBlock::iterator fragment = block.begin(); !fragment.atEnd(); ++fragment)
        ++runs;
    const QString text = block.text();
    QChar::Script lastScript = QChar::Script_Unknown;
    int lastDirection = -1; // 0 left to right, 1 right to left
    int marks = 0;
    int pictures = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text.at(i).unicode();
        if (c == QChar::ObjectReplacementCharacter && ++pictures > PageHtml::kMaxPictures)
            return false;
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            ++i;
        }
        const QChar::Category category = QChar::category(c);
        if (category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
            category == QChar::Mark_Enclosing) {
            if (++marks > PageHtml::kMaxMarks)
                return false;
            continue;
        }
        marks = 0;
        bool newRun = false;
        const QChar::Script script = QChar::script(c);
        if (script > QChar::Script_Common) {
            newRun = lastScript != QChar::Script_Unknown && script != lastScript;
            lastScript = script;
        }
        const QChar::Direction direction = QChar::direction(c);
        if (direction == QChar::DirL || direction == QChar::DirR || direction == QChar::DirAL) {
            const int rightToLeft = direction == QChar::DirL ? 0 : 1;
            newRun = newRun || (lastDirection >= 0 && rightToLeft != lastDirection);
            lastDirection = rightToLeft;
        }
        runs += newRun;
    }
    if (runs > kMaxRuns)
        return false;
    QTextBoundaryFinder lines(QTextBoundaryFinder::Line, text);
    qsizetype from = 0;
    for (qsizetype at = lines.toNextBoundary(); at >= 0; at = lines.toNextBoundary()) {
        if (at - from > kMaxWordLength)
            return false;
        from = at;
    }
    return true;
}
