#include "dialogs/PageDocument.h"

#include <QSet>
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

namespace {

enum DirectionKind { kNeutral, kLeftToRight, kRightToLeft, kNumber, kEmbedding };

// What the view's bidirectional layout makes a run of its own: letters of either direction, numbers
// (set apart within text of the other direction), and each explicit embedding, override or isolate.
DirectionKind directionKind(QChar::Direction direction)
{
    switch (direction) {
    case QChar::DirL:
        return kLeftToRight;
    case QChar::DirR:
    case QChar::DirAL:
        return kRightToLeft;
    case QChar::DirEN:
    case QChar::DirAN:
        return kNumber;
    case QChar::DirLRE:
    case QChar::DirLRO:
    case QChar::DirRLE:
    case QChar::DirRLO:
    case QChar::DirPDF:
    case QChar::DirLRI:
    case QChar::DirRLI:
    case QChar::DirFSI:
    case QChar::DirPDI:
        return kEmbedding;
    default:
        return kNeutral;
    }
}

// What joins pictographs into one (flags, families, skin tones, keycaps, subdivision tags): the view
// looks each sequence up in the colour font at a cost of its own.
bool isJoiner(char32_t c)
{
    return c == 0x200D || c == 0x20E3 || (c >= 0x1F1E6 && c <= 0x1F1FF) || (c >= 0x1F3FB && c <= 0x1F3FF) ||
           (c >= 0xE0020 && c <= 0xE007F);
}

} // namespace

bool PageDocument::affordable() const
{
    // Each font the page asks for is looked up and laid out on its own; the page's check leaves
    // out what sets fonts beyond a few sizes and weights.
    QSet<QFont> fonts;
    for (const QTextFormat &format : allFormats()) {
        if (!format.isCharFormat())
            continue;
        const QFont font = format.toCharFormat().font();
        if (font.pointSizeF() > kMaxFontSize || font.pixelSize() > kMaxFontSize)
            return false;
        fonts.insert(font);
        if (fonts.size() > kMaxFonts)
            return false;
    }
    // Each float is placed against those before it; the page's check leaves them out, and a page
    // that floats a picture or table in a way it did not foresee is refused.
    QList<QTextFrame *> frames{rootFrame()};
    while (!frames.isEmpty()) {
        const QTextFrame *frame = frames.takeLast();
        if (frame->frameFormat().position() != QTextFrameFormat::InFlow)
            return false;
        frames.append(frame->childFrames());
    }
    int joiners = 0;
    qsizetype runs = 0;
    for (QTextBlock block = begin(); block.isValid(); block = block.next()) {
        if (!affordable(block, joiners, runs))
            return false;
    }
    return true;
}

// The page's check breaks long words and drops extra marks as it reads the tags; this sees the
// paragraphs as the view will lay them out, across tags, character references and spaces that
// the view keeps from breaking.
bool PageDocument::affordable(const QTextBlock &block, int &joiners, qsizetype &runs)
{
    qsizetype fragments = 0;
    for (QTextBlock::iterator fragment = block.begin(); !fragment.atEnd(); ++fragment)
        ++fragments;
    runs += std::max<qsizetype>(0, fragments - 1);
    const QString text = block.text();
    QChar::Script lastScript = QChar::Script_Unknown;
    int lastDirection = kNeutral;
    int marks = 0;
    int pictures = 0;
    int thai = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text.at(i).unicode();
        if (c == QChar::ObjectReplacementCharacter && ++pictures > PageHtml::kMaxPictures)
            return false;
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            ++i;
        }
        if (isJoiner(c) && ++joiners > kMaxJoiners)
            return false;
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
        // Counted before the view's own line breaking below pays for them.
        if (script == QChar::Script_Thai && ++thai > kMaxThaiLetters)
            return false;
        if (script > QChar::Script_Common) {
            newRun = lastScript != QChar::Script_Unknown && script != lastScript;
            lastScript = script;
        }
        const int kind = directionKind(QChar::direction(c));
        if (kind == kEmbedding) {
            newRun = true;
        } else if (kind != kNeutral) {
            newRun = newRun || (lastDirection != kNeutral && kind != lastDirection);
            lastDirection = kind;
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
