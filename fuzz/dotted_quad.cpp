// The set-address dialog's and the console's dotted quads (ParseDottedQuad)
// over any text, as a user or an input mask leaves it: an address is either
// refused or four bytes that format back to a text that parses to itself.
#include "FuzzInput.h"

#include "DottedQuad.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace lulib;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<uint32_t> address = ParseDottedQuad(text);
    if (address) {
        const QString formatted = FormatDottedQuad(*address);
        LULIB_FUZZ_CHECK(formatted.size() <= 15);
        LULIB_FUZZ_CHECK(ParseDottedQuad(formatted) == address);
    }
    return 0;
}
