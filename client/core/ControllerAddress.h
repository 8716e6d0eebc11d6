#pragma once

#include <cstdint>

namespace lulib {

// Why a network controller cannot hold a fixed IPv4 address with a subnet
// mask (both most significant byte first). A controller is given no gateway,
// so it reaches only hosts on its own network, and that network must hold
// it and at least one host beside it.
enum class ControllerAddressFault {
    None,
    // The address, whatever the mask.
    Unspecified,        // 0.0.0.0
    LimitedBroadcast,   // 255.255.255.255
    Loopback,           // 127.0.0.0/8
    Multicast,          // 224.0.0.0/4
    // The mask.
    MaskNotContiguous,  // its ones do not all come before its zeros
    MaskWithoutNetwork, // 0.0.0.0: what a zeroed field reads; no network spans every address
    MaskWithoutHosts,   // 255.255.255.254 and 255.255.255.255: with the network's own and its broadcast
                        // address counted, as a controller's stack counts them, no address is left
    // The address with its mask.
    NetworkAddress,     // its host part is all zeros
    BroadcastAddress,   // its host part is all ones
};

// The address's own faults first, then the mask's, then the two the mask
// makes. In this header alone, so that the simulated controllers, which
// refuse what a controller refuses, build it without the program's code.
constexpr ControllerAddressFault CheckControllerAddress(uint32_t address, uint32_t mask)
{
    constexpr uint32_t loopbackNetwork = 0x7F000000u;  // 127.0.0.0/8
    constexpr uint32_t loopbackMask = 0xFF000000u;
    constexpr uint32_t multicastNetwork = 0xE0000000u; // 224.0.0.0/4
    constexpr uint32_t multicastMask = 0xF0000000u;
    if (address == 0)
        return ControllerAddressFault::Unspecified;
    if (address == 0xFFFFFFFFu)
        return ControllerAddressFault::LimitedBroadcast;
    if ((address & loopbackMask) == loopbackNetwork)
        return ControllerAddressFault::Loopback;
    if ((address & multicastMask) == multicastNetwork)
        return ControllerAddressFault::Multicast;
    // Ones then zeros: the host bits are a run of ones from the lowest bit,
    // and adding one to such a run leaves no bit it shares with it.
    const uint32_t hostBits = ~mask;
    if ((hostBits & (hostBits + 1)) != 0)
        return ControllerAddressFault::MaskNotContiguous;
    if (mask == 0)
        return ControllerAddressFault::MaskWithoutNetwork;
    if (hostBits < 3)
        return ControllerAddressFault::MaskWithoutHosts;
    if ((address & hostBits) == 0)
        return ControllerAddressFault::NetworkAddress;
    if ((address & hostBits) == hostBits)
        return ControllerAddressFault::BroadcastAddress;
    return ControllerAddressFault::None;
}

} // namespace lulib
