#pragma once

#include <QTextDocument>

class QTextBlock;

// A page of the maker's server parsed once, for the page view to take as its document when what
// laying it out would cost is within bounds. Its parent is the view: resources are asked of it.
class PageDocument : public QTextDocument {
public:
    // Parses html (as PageHtml made it fit) in the view's font, its links resolved against base.
    PageDocument(const QString &html, const QUrl &base, QWidget *view);

    // Tables within tables, at the deepest.
    int tableDepth() const;
    // False when the view would take seconds to lay the page out: a float, very many or very large
    // fonts, very many joined pictographs, very many changes of script, direction or format, or a
    // paragraph with a word with nowhere to break a line, a letter with many marks, very many
    // pictures or very many Thai letters.
    bool affordable() const;

    // Characters of a word, runs of a page beyond the first of each paragraph, fonts of a page and the
    // size of one, that the view lays out in bounded time. Each run is shaped on its own, with memory
    // of its own.
    static constexpr int kMaxWordLength = 256;
    static constexpr int kMaxRuns = 8192;
    static constexpr int kMaxFonts = 64;
    static constexpr int kMaxFontSize = 200;
    // Characters of a page that join pictographs into one.
    static constexpr int kMaxJoiners = 1024;
    // Thai letters of one paragraph: the view finds where their words end in a dictionary, in time
    // that grows faster than the paragraph.
    static constexpr int kMaxThaiLetters = 4096;

private:
    static bool affordable(const QTextBlock &block, int &joiners, qsizetype &runs);
};
