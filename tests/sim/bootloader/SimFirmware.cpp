/*
 * Makes and reads the simulated controllers' firmware. A program image is a marker line naming the
 * version, then pseudo-random filler up to a fixed size; an EEPROM image is filler alone.
 * SimFirmwareUpdateFile wraps both into an update file for a model that one of the simulated
 * device classes reports. SimProgramVersion reads the version back from flashed memory with the
 * same rule IsSimFirmwareVersion applies.
 */
#include "SimFirmware.h"

#include "FirmwareUpdateFile.h"
#include "NetworkDeviceIdentity.h"

#include <QRegularExpression>

namespace lulib::sim {

namespace {

const QByteArray kProgramMark = QByteArrayLiteral("LULIB-SIM PROGRAM ");
// Not a multiple of the 24-byte slices, so that a serial bootloader sees
// the last record as the short one.
constexpr int kProgramSize = 2000;
constexpr int kEepromSize = 256;

// Bytes that look encrypted: CR, LF and "@" among them.
QByteArray Filler(int size, quint32 seed)
{
    QByteArray bytes;
    bytes.reserve(size);
    quint32 state = seed;
    for (int i = 0; i < size; ++i) {
        // A linear congruential step; each byte is bits 16 to 23 of the state, so one seed always
        // gives the same bytes.
        state = state * 1103515245u + 12345u;
        bytes.append(char(state >> 16));
    }
    return bytes;
}

} // namespace

bool IsSimFirmwareVersion(const QString& text)
{
    static const QRegularExpression versionText(QStringLiteral("^[0-9A-Za-z.]{1,16}$"));
    return versionText.match(text).hasMatch();
}

QByteArray SimProgramImage(const QString& version)
{
    QByteArray image = kProgramMark + version.toLatin1() + '\n';
    // The filler pads the image to kProgramSize: version "1.2" makes an 18 + 3 + 1 = 22-byte line
    // and 1978 filler bytes.
    return image + Filler(kProgramSize - image.size(), 5);
}

QByteArray SimEepromImage()
{
    return Filler(kEepromSize, 7);
}

QString SimProgramVersion(const QByteArray& programMemory)
{
    if (!programMemory.startsWith(kProgramMark))
        return QString();
    // The search starts after the marker, so the first newline ends the version; memory without a
    // newline there names no version.
    const qsizetype end = programMemory.indexOf('\n', kProgramMark.size());
    if (end < 0)
        return QString();
    const QString version = QString::fromLatin1(programMemory.mid(kProgramMark.size(), end - kProgramMark.size()));
    return IsSimFirmwareVersion(version) ? version : QString();
}

QByteArray SimFirmwareUpdateFile(const QString& model, const QString& version)
{
    for (const QString& classToken : {QStringLiteral("ENLUX"), QStringLiteral("ENLU4"), QStringLiteral("HVLUX")}) {
        // Device number 1 serves only to learn the class's model, vendor and hardware texts; the
        // comparison uses the model the identity reports, not the class token.
        const NetworkDeviceIdentity identity = MakeNetworkDevice(1, classToken);
        if (identity.model != model)
            continue;
        FirmwareFileHeader header;
        header.vendor = identity.vendor.toLatin1();
        header.model = identity.model.toLatin1();
        header.application = "LuLib simulated controller";
        header.firmwareVersion = version.toLatin1();
        header.buildDate = "2026-12-01";
        header.minHardware = identity.hardwareVersion.toLatin1();
        header.maxHardware = identity.hardwareVersion.toLatin1();
        return FirmwareUpdateFileBytes(header, SimProgramImage(version), SimEepromImage());
    }
    return QByteArray();
}

} // namespace lulib::sim
