#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>

namespace lulib::firmware {

// The header texts and the two chunks of a firmware update file (*.fw_update).
// The chunks are encrypted for the device and passed on exactly as stored.
struct FirmwareImage
{
    QByteArray header;
    qint32 numOfChunks = 0;
    qint32 chunk1Size = 0;
    qint32 chunk2Size = 0;
    QByteArray chunk1;   // program memory, for the bootloader
    QByteArray chunk2;   // EEPROM image, for the controller's application
};

// What the file is checked against: the selected controller's identity.
struct FirmwareTarget
{
    QString vendor;
    QString model;
    QString hardwareVersion;
    // A serial controller never gets chunk 2, so only the network path needs it.
    bool needsChunk2 = true;
};

struct FirmwareFileCheck
{
    bool opened = false;
    bool valid = false;
    QStringList messages;   // the status box's paragraphs, in order
    FirmwareImage image;    // complete only when valid
};

// A header larger than this is no firmware header: the file is refused
// rather than read into memory.
inline constexpr int kMaxFirmwareHeaderSize = 64 * 1024;

// The value of a header line "key = value": the key must start a line and be
// followed by " = ", so a key inside another line's value never matches.
// Empty when there is no such line.
QString GetHeaderValue(const QByteArray& header, const QString& key);

// Dotted version comparison, part by part as decimal numbers (missing or
// non-numeric parts count as 0): 1, 0 or -1 as a is greater, equal or less.
int CompareVersions(const QString& a, const QString& b);

// Reads and checks the file against the controller; the messages are those
// the updater shows, the image holds the chunks when the file passed.
FirmwareFileCheck CheckFirmwareFile(const QString& fileName, const FirmwareTarget& target);
// The same over a device opened for reading, from its current position.
FirmwareFileCheck CheckFirmwareData(QIODevice& device, const FirmwareTarget& target);

} // namespace lulib::firmware
