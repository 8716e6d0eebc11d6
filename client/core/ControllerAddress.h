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
// makes.
ControllerAddressFault CheckControllerAddress(uint32_t address, uint32_t mask);

} // namespace lulib
