#pragma once

#include <QString>

#include <cstdint>

namespace lulib {

// Four decimal numbers, the first the most significant byte. The first three
// end at a "." (other non-digits inside them are skipped), the fourth at the
// first non-digit; a shorter text stops at its end.
uint32_t ParseIpAddress(const QString& text);
QString FormatIpAddress(uint32_t address);
// The directed broadcast address of the network of ip with the given mask.
QString GetDirectedBroadcastAddress(const QString& ip, const QString& mask);

} // namespace lulib
