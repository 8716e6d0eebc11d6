#pragma once

#include <QString>
#include <QtGlobal>

namespace lulib {

// A byte of the raw signature table: two upper-case hexadecimal digits.
QString FormatHexCell(quint8 value);
// The byte a cell's text stands for. Text that is empty, not hexadecimal or
// more than a byte reads as 0, so a page always gets a defined value.
quint8 ParseHexCell(const QString& text);

} // namespace lulib
