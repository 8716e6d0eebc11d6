// The main window's dotted quads (ParseIpAddress, as the console's address
// is built from a controller's address and mask) over any text: every text
// gives four bytes, a formatted address parses back to itself, and the
// directed broadcast address is a dotted quad of the network.
#include "FuzzInput.h"

#include "IpAddress.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace lulib;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    // The first line is the address, the rest the mask.
    const qsizetype split = bytes.indexOf('\n');
    const QString ip = QString::fromUtf8(split < 0 ? bytes : bytes.left(split));
    const QString mask = split < 0 ? QString() : QString::fromUtf8(bytes.mid(split + 1));

    const uint32_t address = ParseIpAddress(ip);
    const QString formatted = FormatIpAddress(address);
    LULIB_FUZZ_CHECK(formatted.size() >= 7 && formatted.size() <= 15);
    LULIB_FUZZ_CHECK(ParseIpAddress(formatted) == address);

    const QString broadcast = GetDirectedBroadcastAddress(ip, mask);
    const uint32_t broadcastAddress = ParseIpAddress(broadcast);
    const uint32_t netmask = ParseIpAddress(mask);
    LULIB_FUZZ_CHECK(FormatIpAddress(broadcastAddress) == broadcast);
    LULIB_FUZZ_CHECK((broadcastAddress & netmask) == (address & netmask));
    LULIB_FUZZ_CHECK((broadcastAddress | netmask) == 0xFFFFFFFFu);
    return 0;
}
