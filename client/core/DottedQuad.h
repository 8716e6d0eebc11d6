#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace lulib {

// An IPv4 address typed into a "000.000.000.000" input mask: four groups of
// one to three decimal digits separated by ".", blanks of the mask ("_" and
// spaces) ignored. A group that is empty or above 255 makes the text no
// address at all: masking it into a byte would send an address the user
// never saw.
struct DottedQuadCheck
{
    enum class Fault { None, NotFourGroups, BlankGroup, NotANumber, AboveRange };
    Fault fault = Fault::None;
    int group = 0;        // the faulty group, counted from 1
    QString groupText;    // what that group holds
    uint32_t address = 0; // valid only without a fault
};
DottedQuadCheck CheckDottedQuad(const QString& text);

// The address, or nullopt when the text is none.
std::optional<uint32_t> ParseDottedQuad(const QString& text);
// "%d.%d.%d.%d", most significant byte first; drops leading zeros.
QString FormatDottedQuad(uint32_t address);

} // namespace lulib
