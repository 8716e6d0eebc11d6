#pragma once

#include <QString>

namespace lulib {

// A text browser takes time that grows with the square of the nesting of
// elements to read and lay out a page, twice as long for each table nested
// in another, with the square of the images in one paragraph, with the
// square of a run of text it cannot break (a word, numbers joined by
// commas, words joined by no-break spaces, a letter with its combining
// marks), and with the square of the items of one list. A page is looked
// through once, before any of it is laid out, and refused past these
// bounds, far above the reference's own pages (at most 11 elements deep,
// one table level, 1,315 cells, one image, lists of 160 items and runs of
// 70 characters).
inline constexpr int kMaxElementNesting = 256;
inline constexpr int kMaxTableNesting = 4;
// A cell inside n tables is laid out 2^(n-1) times and counts so often.
inline constexpr qint64 kMaxLaidOutCells = 5000;
inline constexpr int kMaxImages = 1000;
// The longest run of text without a place to break a line; text that is
// laid out without wrapping (<pre>) does not count.
inline constexpr int kMaxUnbrokenRun = 1000;
inline constexpr int kMaxListItems = 1000;
// What laying out the whole page costs, each character, paragraph, line
// break, element, cell and change of writing direction, and each
// paragraph's length times its longest run, each character of its tags and
// style sheets, weighed by what it takes the browser (about a microsecond on
// a loaded machine each); about a third of a second on an idle one, two and
// a half times the reference's largest page.
inline constexpr qint64 kMaxLayoutCost = 800000;

enum class MarkupRefusal {
    None,
    ElementsTooDeep,
    TablesTooDeep,
    TooManyCells,
    TooManyImages,
    UnbrokenRunTooLong,
    TooManyListItems,
    LayoutTooCostly,
};

MarkupRefusal CheckMarkupBounds(const QString& html);

// What the page above is weighed at (for tests and the bounds' comments).
qint64 LayoutCostOf(const QString& html);

// Why a page was not shown, for the help window's message.
QString MarkupRefusalText(MarkupRefusal refusal);

} // namespace lulib
