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
    // False when the view would take seconds to lay the page out: a float, or a paragraph with a word
    // with nowhere to break a line, a letter with many marks, very many runs of one script, direction
    // or format, or very many pictures.
    bool affordable() const;

    // Characters of a word, and runs of a paragraph, the view lays out in bounded time.
    static constexpr int kMaxWordLength = 256;
    static constexpr int kMaxRuns = 32768;

private:
    static bool affordable(const QTextBlock &block);
};
