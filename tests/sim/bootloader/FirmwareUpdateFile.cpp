/*
 * Builds the bytes of a two-chunk firmware update file. The header's fields become "key = value"
 * lines ended by CR LF in a fixed order. The format version and chunk count are fixed, and each
 * chunk's size is its byte length. Then "@" and the two chunks follow with nothing between them.
 */
#include "FirmwareUpdateFile.h"

namespace lulib::sim {

namespace {

// Key and value are joined as given, with no escaping of the value.
QByteArray Line(const char* key, const QByteArray& value)
{
    return QByteArray(key) + " = " + value + "\r\n";
}

} // namespace

QByteArray FirmwareUpdateFileBytes(const FirmwareFileHeader& header, const QByteArray& chunk1,
                                   const QByteArray& chunk2)
{
    QByteArray file;
    file += Line("VENDOR_NAME", header.vendor);
    file += Line("MODEL_NAME", header.model);
    file += Line("APPLICATION", header.application);
    file += Line("FIRMWARE_VERSION", header.firmwareVersion);
    file += Line("BUILD_DATE", header.buildDate);
    file += Line("MIN_HARDWARE_VERSION", header.minHardware);
    file += Line("MAX_HARDWARE_VERSION", header.maxHardware);
    file += Line("FORMAT_VERSION", "1.2");
    file += Line("NUM_OF_CHUNKS", "2");
    file += Line("CHUNK_1_DESC", header.chunk1Description);
    // A reader can split the bytes after "@" only by these decimal counts, for example 2000 for a
    // SimProgramImage, since the chunks may themselves hold "@", CR or LF.
    file += Line("CHUNK_1_SIZE", QByteArray::number(chunk1.size()));
    file += Line("CHUNK_2_DESC", header.chunk2Description);
    file += Line("CHUNK_2_SIZE", QByteArray::number(chunk2.size()));
    return file + '@' + chunk1 + chunk2;
}

} // namespace lulib::sim
