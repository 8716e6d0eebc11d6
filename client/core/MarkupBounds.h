#pragma once

#include <QString>

namespace lulib {

// A text browser takes time that grows with the square of the nesting of
// elements to read and lay out a page, twice as long for each table nested
// in another, and with the square of the images in one paragraph. A page is
// looked through once, before any of it is laid out, and refused past these
// bounds, far above the reference's own pages (at most 11 elements deep,
// one table level, 1,315 cells and one image).
inline constexpr int kMaxElementNesting = 256;
inline constexpr int kMaxTableNesting = 4;
// A cell inside n tables is laid out 2^(n-1) times and counts so often.
inline constexpr qint64 kMaxLaidOutCells = 20000;
inline constexpr int kMaxImages = 1000;

enum class MarkupRefusal { None, ElementsTooDeep, TablesTooDeep, TooManyCells, TooManyImages };

MarkupRefusal CheckMarkupBounds(const QString& html);

// Why a page was not shown, for the help window's message.
QString MarkupRefusalText(MarkupRefusal refusal);

} // namespace lulib
