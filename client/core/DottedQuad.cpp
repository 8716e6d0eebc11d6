/*
 * Reads an IPv4 address from masked input text and writes one back. CheckDottedQuad strips the
 * mask's blanks, splits at ".", checks the four groups in order and stops at the first fault,
 * recording which group failed and what it held. ParseDottedQuad reduces that check to an optional
 * address, and FormatDottedQuad prints the four bytes back.
 */
#include "DottedQuad.h"

#include <QStringList>

namespace lulib {

namespace {

bool IsAsciiDigits(const QString& text)
{
    for (const QChar c : text) {
        // Only '0' to '9' pass, so toUInt below is given nothing but ASCII digits.
        if (c.unicode() < '0' || c.unicode() > '9')
            return false;
    }
    return true;
}

} // namespace

DottedQuadCheck CheckDottedQuad(const QString& text)
{
    QString compact;
    for (const QChar c : text) {
        if (c != QLatin1Char('_') && !c.isSpace())
            compact.append(c);
    }
    DottedQuadCheck check;
    const QStringList groups = compact.split(QLatin1Char('.'));
    if (groups.size() != 4) {
        check.fault = DottedQuadCheck::Fault::NotFourGroups;
        return check;
    }
    uint32_t address = 0;
    for (int i = 0; i < groups.size(); ++i) {
        const QString& group = groups[i];
        check.group = i + 1;
        check.groupText = group;
        if (group.isEmpty()) {
            check.fault = DottedQuadCheck::Fault::BlankGroup;
            return check;
        }
        if (!IsAsciiDigits(group)) {
            check.fault = DottedQuadCheck::Fault::NotANumber;
            return check;
        }
        // More than three digits is above 255 whatever they are.
        const uint32_t value = group.size() > 3 ? 256u : group.toUInt();
        if (value > 255) {
            check.fault = DottedQuadCheck::Fault::AboveRange;
            return check;
        }
        address = (address << 8) | value;
    }
    // With no fault, group 0 and an empty text say that no group is to blame.
    check.group = 0;
    check.groupText.clear();
    check.address = address;
    return check;
}

std::optional<uint32_t> ParseDottedQuad(const QString& text)
{
    const DottedQuadCheck check = CheckDottedQuad(text);
    if (check.fault != DottedQuadCheck::Fault::None)
        return std::nullopt;
    return check.address;
}

QString FormatDottedQuad(uint32_t address)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg((address >> 24) & 0xFFu)
        .arg((address >> 16) & 0xFFu)
        .arg((address >> 8) & 0xFFu)
        .arg(address & 0xFFu);
}

} // namespace lulib
