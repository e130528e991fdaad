#pragma once

#include <optional>

#include <QString>

// A page of the maker's server made fit for the text view before the view sees it. The view lays out
// nested tables in time that doubles with each level and recurses once per level, and walks every
// open element for each new one; so the page is rewritten in a plain form whose nesting the view
// cannot take deeper than counted here: every tag as written here, comments dropped, a stray "<"
// turned into text, an end tag closing what was opened after its element. Elements beyond the depth
// caps, and table parts outside a table row, are left out with their end tags (their text stays);
// a list of very many items is split, spans and declared sizes are bounded. What the view lays out
// in time that grows faster than the page goes too: style sheets and floats (matched or placed
// against everything before them), lines kept from wrapping, fonts chosen by name, inline styles
// beyond colour, weight, italics, decoration and alignment, a word without a place to break a line
// (an invisible break is put in), the marks of a letter beyond a few, and pictures beyond a few
// hundred.
namespace PageHtml {

// Pages above this many characters are refused: the maker's pages are far smaller, and the view
// pays for each tag and line of a page of plain markup up to this in well under a second.
inline constexpr qsizetype kMaxChars = 128 * 1024;
// Elements open at once, and tables among them.
inline constexpr int kMaxDepth = 32;
inline constexpr int kMaxTableDepth = 3;
// Items of one list; more go on in a new list of the same kind.
inline constexpr int kMaxListItems = 100;
// The cells of tables as the view makes them (a row as wide as the widest, a spanned place a cell of
// its own), and tables, each weighing 2^(tables around it - 1): what laying out the tables costs.
inline constexpr qint64 kMaxTableWeight = 5000;
// Columns or rows one cell spans.
inline constexpr int kMaxSpan = 100;
// Widths and heights as declared (of pictures, tables, cells, their padding and borders), in
// pixels: no more than a window shows, as large as a picture is decoded.
inline constexpr int kMaxWidth = 1600;
inline constexpr int kMaxHeight = 1200;
// Pixels a page lays out across and down as it declares them: each table's padding, spacing and
// borders around each of its rows and columns, and the declared widths and heights of tables, cells
// and pictures, all added up. The view lays a page out in units that overflow past some 33 million
// pixels (and then shows it blank); this keeps what it declares well below, with room for its text.
inline constexpr qint64 kMaxExtent = 4000000;
// Lines of a page as the view lays them out, each at a cost of its own: a paragraph, block, item or
// rule begun, a line break, a new line kept as written, a line or paragraph separator.
inline constexpr int kMaxLines = 32768;
// Letters (and the marks on them) of a word before an invisible line break is put in.
inline constexpr int kMaxWordLength = 64;
// Combining marks kept on one letter.
inline constexpr int kMaxMarks = 8;
// Pictures of a page; those after are left out (the view lays out a line of many in time that grows
// with the square of their number, and fetches far fewer).
inline constexpr int kMaxPictures = 256;

// The page as the view may take it, or nothing when it is refused (too long, too many table cells or
// lines, or sizes declared too large in all).
std::optional<QString> fitForView(const QString &html);

} // namespace PageHtml
