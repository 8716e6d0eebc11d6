#include "ControllerAddress.h"

namespace lulib {

namespace {

constexpr uint32_t kLoopbackNetwork = 0x7F000000u;   // 127.0.0.0/8
constexpr uint32_t kLoopbackMask = 0xFF000000u;
constexpr uint32_t kMulticastNetwork = 0xE0000000u;  // 224.0.0.0/4
constexpr uint32_t kMulticastMask = 0xF0000000u;

// Ones then zeros: inverted, the zeros are a run of ones from the lowest
// bit, and adding one to such a run leaves no bit it shares with it.
bool IsContiguousMask(uint32_t mask)
{
    const uint32_t hostBits = ~mask;
    return (hostBits & (hostBits + 1)) == 0;
}

} // namespace

ControllerAddressFault CheckControllerAddress(uint32_t address, uint32_t mask)
{
    if (address == 0)
        return ControllerAddressFault::Unspecified;
    if (address == 0xFFFFFFFFu)
        return ControllerAddressFault::LimitedBroadcast;
    if ((address & kLoopbackMask) == kLoopbackNetwork)
        return ControllerAddressFault::Loopback;
    if ((address & kMulticastMask) == kMulticastNetwork)
        return ControllerAddressFault::Multicast;
    if (!IsContiguousMask(mask))
        return ControllerAddressFault::MaskNotContiguous;
    if (mask == 0)
        return ControllerAddressFault::MaskWithoutNetwork;
    const uint32_t hostBits = ~mask;
    if (hostBits < 3)
        return ControllerAddressFault::MaskWithoutHosts;
    if ((address & hostBits) == 0)
        return ControllerAddressFault::NetworkAddress;
    if ((address & hostBits) == hostBits)
        return ControllerAddressFault::BroadcastAddress;
    return ControllerAddressFault::None;
}

} // namespace lulib
