/*
 * Reads a firmware update file as a text header up to the first '@', then chunk 1 and chunk 2 back
 * to back with the sizes the header gives, and checks the file against the selected controller.
 * CheckFirmwareData builds the messages the updater shows, the header keys between two rules
 * followed by a verdict. It fills the image only when the format, the chunk sizes, the vendor, the
 * model and the hardware range all pass.
 */
#include "FirmwareFile.h"

#include "platform/RegularFile.h"

#include <QFile>

namespace lulib::firmware {

namespace {

const char kSeparator = '@';
const char* const kHeaderKeys[] = {
    "VENDOR_NAME", "MODEL_NAME", "APPLICATION", "FIRMWARE_VERSION", "BUILD_DATE",
    "MIN_HARDWARE_VERSION", "MAX_HARDWARE_VERSION", "FORMAT_VERSION", "NUM_OF_CHUNKS",
    "CHUNK_1_DESC", "CHUNK_1_SIZE", "CHUNK_2_DESC", "CHUNK_2_SIZE",
};
const QString kFormatVersion = QStringLiteral("1.2");
const qint32 kNumOfChunks = 2;

const QString kRule = QStringLiteral("************************************");
const QString kCouldNotOpen = QStringLiteral("Could not open file!");
const QString kCorrupt = QStringLiteral("Programming file is CORRUPT... Programming is disabled... FAILED");
const QString kNotCompatible =
    QStringLiteral("Programming file is NOT compatible with selected device... Programming is disabled... FAILED");
const QString kCompatible =
    QStringLiteral("Programming file is compatible with selected device... Programming is enabled... PASSED");

bool IsLineEnd(char c)
{
    return c == '\r' || c == '\n';
}

qint32 DecimalValue(const QString& text)
{
    // A missing or non-decimal value gives 0, which chunk 1 then refuses as too small.
    bool ok = false;
    const qint32 value = text.toInt(&ok, 10);
    return ok ? value : 0;
}

// The header up to the first separator, at most kMaxFirmwareHeaderSize bytes;
// false when no separator came within that (the position is then undefined).
bool ReadHeader(QIODevice& file, QByteArray& header)
{
    header.clear();
    char c = 0;
    while (file.getChar(&c)) {
        if (c == kSeparator)
            return true;
        // Checked before appending, so a header of exactly kMaxFirmwareHeaderSize bytes followed
        // by '@' still passes; one byte more fails.
        if (header.size() == kMaxFirmwareHeaderSize)
            return false;
        header.append(c);
    }
    return false;
}

// A chunk must fit into the bytes left, checked before anything is read, so
// a negative or huge size neither passes nor allocates.
bool ReadChunk(QIODevice& file, qint32 size, qint32 minimumSize, QByteArray& chunk)
{
    // With 100 bytes left, a size of 120 fails here rather than returning a short read.
    if (size < minimumSize || size > file.size() - file.pos())
        return false;
    chunk = file.read(size);
    return chunk.size() == size;
}

} // namespace

QString GetHeaderValue(const QByteArray& header, const QString& key)
{
    const QByteArray prefix = key.toLatin1() + " = ";
    // For the key MODEL, a line X_MODEL = a is skipped and a later line MODEL = b gives b; of two
    // lines with the key, the first wins.
    for (qsizetype at = header.indexOf(prefix); at >= 0; at = header.indexOf(prefix, at + 1)) {
        if (at != 0 && !IsLineEnd(header.at(at - 1)))
            continue;
        const qsizetype start = at + prefix.size();
        qsizetype end = start;
        // The value ends at CR or LF, so CRLF headers give no trailing CR.
        while (end < header.size() && !IsLineEnd(header.at(end)))
            ++end;
        return QString::fromLatin1(header.mid(start, end - start));
    }
    return QString();
}

int CompareVersions(const QString& a, const QString& b)
{
    const QStringList partsA = a.split(QLatin1Char('.'));
    const QStringList partsB = b.split(QLatin1Char('.'));
    // Shorter versions are padded with 0: 1.2 equals 1.2.0, and 1.10 is greater than 1.9 since
    // parts compare as numbers.
    const qsizetype count = qMax(partsA.size(), partsB.size());
    for (qsizetype i = 0; i < count; ++i) {
        // toLongLong gives 0 for a non-numeric part, as wanted.
        const qlonglong partA = i < partsA.size() ? partsA.at(i).toLongLong() : 0;
        const qlonglong partB = i < partsB.size() ? partsB.at(i).toLongLong() : 0;
        if (partA > partB)
            return 1;
        if (partA < partB)
            return -1;
    }
    return 0;
}

FirmwareFileCheck CheckFirmwareFile(const QString& fileName, const FirmwareTarget& target)
{
    QFile file;
    // A file that does not open yields opened false, valid false and this one message.
    if (!OpenRegularFile(file, fileName)) {
        FirmwareFileCheck check;
        check.messages.append(kCouldNotOpen);
        return check;
    }
    return CheckFirmwareData(file, target);
}

FirmwareFileCheck CheckFirmwareData(QIODevice& file, const FirmwareTarget& target)
{
    FirmwareFileCheck check;
    check.opened = true;
    FirmwareImage& image = check.image;
    const bool separatorFound = ReadHeader(file, image.header);

    check.messages.append(kRule);
    for (const char* key : kHeaderKeys) {
        const QString name = QString::fromLatin1(key);
        check.messages.append(name + QStringLiteral(" = ") + GetHeaderValue(image.header, name));
    }
    check.messages.append(kRule);

    image.numOfChunks = DecimalValue(GetHeaderValue(image.header, QStringLiteral("NUM_OF_CHUNKS")));
    image.chunk1Size = DecimalValue(GetHeaderValue(image.header, QStringLiteral("CHUNK_1_SIZE")));
    image.chunk2Size = DecimalValue(GetHeaderValue(image.header, QStringLiteral("CHUNK_2_SIZE")));

    // Chunks are read only for format 1.2 with two chunks; another format gets no corrupt message,
    // only the verdict of not compatible.
    bool valid = GetHeaderValue(image.header, QStringLiteral("FORMAT_VERSION")) == kFormatVersion
                 && image.numOfChunks == kNumOfChunks;
    if (valid) {
        // Without a separator or program bytes the device would be erased and
        // left without a program.
        valid = separatorFound && ReadChunk(file, image.chunk1Size, 1, image.chunk1)
                && ReadChunk(file, image.chunk2Size, target.needsChunk2 ? 1 : 0, image.chunk2);
        if (!valid)
            check.messages.append(kCorrupt);
    }

    const QString hardware = target.hardwareVersion;
    const bool compatible =
        GetHeaderValue(image.header, QStringLiteral("VENDOR_NAME")) == target.vendor
        && GetHeaderValue(image.header, QStringLiteral("MODEL_NAME")) == target.model
        && CompareVersions(hardware, GetHeaderValue(image.header, QStringLiteral("MIN_HARDWARE_VERSION"))) != -1
        && CompareVersions(GetHeaderValue(image.header, QStringLiteral("MAX_HARDWARE_VERSION")), hardware) != -1;
    check.valid = valid && compatible;
    check.messages.append(check.valid ? kCompatible : kNotCompatible);
    if (!check.valid) {
        // A failed check keeps the header and sizes but clears the chunks, so no partial program
        // can be sent.
        image.chunk1.clear();
        image.chunk2.clear();
    }
    return check;
}

} // namespace lulib::firmware
