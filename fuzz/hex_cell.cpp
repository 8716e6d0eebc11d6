// The raw signature table's cells (ParseHexCell) over any text: every text
// reads as a byte, and a byte's own cell reads back as that byte.
#include "FuzzInput.h"

#include "RawSignatureCells.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace lulib;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const quint8 value = ParseHexCell(text);
    const QString cell = FormatHexCell(value);
    LULIB_FUZZ_CHECK(cell.size() == 2);
    LULIB_FUZZ_CHECK(ParseHexCell(cell) == value);
    if (size > 0)
        LULIB_FUZZ_CHECK(ParseHexCell(FormatHexCell(data[0])) == data[0]);
    return 0;
}
