// The firmware updater's check of an update file, over the input as the
// file. Setting byte: bit 0 chooses the serial path (chunk 2 may be empty).
#include "FirmwareFile.h"
#include "FuzzInput.h"

#include <QBuffer>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace lulib;
    fuzz::CFuzzInput input(data, size);
    const bool serialPath = (input.TakeByte() & 1) != 0;
    QByteArray bytes = input.Rest();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const firmware::FirmwareTarget target {QStringLiteral("Brivona"), QStringLiteral("ENLU1"),
                                           QStringLiteral("2.1"), !serialPath};
    const firmware::FirmwareFileCheck check = firmware::CheckFirmwareData(buffer, target);

    // Only a file that holds both chunks whole, the first never empty, passes;
    // nothing of a refused file is kept for sending.
    const firmware::FirmwareImage& image = check.image;
    LULIB_FUZZ_CHECK(image.header.size() <= firmware::kMaxFirmwareHeaderSize);
    LULIB_FUZZ_CHECK(check.messages.size() >= 16);
    if (check.valid) {
        LULIB_FUZZ_CHECK(image.chunk1.size() == image.chunk1Size && image.chunk1Size >= 1);
        LULIB_FUZZ_CHECK(image.chunk2.size() == image.chunk2Size && image.chunk2Size >= (serialPath ? 0 : 1));
        LULIB_FUZZ_CHECK(image.header.size() + 1 + image.chunk1Size + image.chunk2Size <= bytes.size());
        LULIB_FUZZ_CHECK(bytes.at(image.header.size()) == '@');
    } else {
        LULIB_FUZZ_CHECK(image.chunk1.isEmpty() && image.chunk2.isEmpty());
    }
    return 0;
}
