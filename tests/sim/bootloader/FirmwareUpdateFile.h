#pragma once

#include <QByteArray>

namespace lulib::sim {

// The header of a firmware update file (*.fw_update) as the vendor's tools
// write it; the format version, chunk count and chunk sizes follow from
// the chunks.
struct FirmwareFileHeader
{
    QByteArray vendor;
    QByteArray model;
    QByteArray application;
    QByteArray firmwareVersion;
    QByteArray buildDate;
    QByteArray minHardware;
    QByteArray maxHardware;
    QByteArray chunk1Description = "program";
    QByteArray chunk2Description = "eeprom";
};

// The whole file: "key = value" lines ended by CR LF, the separator "@",
// then the program image and the EEPROM image as they are.
QByteArray FirmwareUpdateFileBytes(const FirmwareFileHeader& header, const QByteArray& chunk1,
                                   const QByteArray& chunk2);

} // namespace lulib::sim
