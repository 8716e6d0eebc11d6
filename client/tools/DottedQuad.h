#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace lulib {

// An IPv4 address typed into a "000.000.000.000" input mask: four groups of
// one to three decimal digits separated by ".", blanks of the mask ("_" and
// spaces) ignored. A group that is empty or above 255 makes the text no
// address at all (nullopt): masking it into a byte would send an address
// the user never saw.
std::optional<uint32_t> ParseDottedQuad(const QString& text);
// "%d.%d.%d.%d", most significant byte first; drops leading zeros.
QString FormatDottedQuad(uint32_t address);

} // namespace lulib
