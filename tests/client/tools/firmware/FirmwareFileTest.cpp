/*
 * Tests that CheckFirmwareFile reads a file of "KEY = value" header lines, an "@" separator and
 * two binary chunks, and judges it against a FirmwareTarget. FileBytes builds each file from a
 * FileLayout, changed per case through With. Check writes the bytes to a temporary file and
 * returns the check's opened flag, validity, messages and image. A table of cases covers line
 * endings, hardware ranges, format, vendor, model and corrupt sizes. GetHeaderValue and
 * CompareVersions, the helpers the check depends on, get their own tables.
 */
#include "FirmwareFile.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <vector>

namespace lulib::firmware {
namespace {

// The last message of every opened file: a valid one ends with kCompatible, a refused one with
// kNotCompatible, and a corrupt one carries kCorrupt as well.
const QString kCompatible =
    QStringLiteral("Programming file is compatible with selected device... Programming is enabled... PASSED");
const QString kNotCompatible =
    QStringLiteral("Programming file is NOT compatible with selected device... Programming is disabled... FAILED");
const QString kCorrupt = QStringLiteral("Programming file is CORRUPT... Programming is disabled... FAILED");

// The parts of a firmware file a case changes; the rest is a file that fits
// the controller below.
struct FileLayout
{
    // The defaults match Controller(): same vendor and model, and the controller's hardware 2.1
    // lies inside the 2.0 to 2.1 range.
    QByteArray vendor = "Brivona";
    QByteArray model = "ENLU1";
    QByteArray minHardware = "2.0";
    QByteArray maxHardware = "2.1";
    QByteArray formatVersion = "1.2";
    // The count and sizes are kept as text so cases can write negatives, overflowing numbers or
    // words such as "fifty".
    QByteArray numOfChunks = "2";
    QByteArray chunk1Size = "50";
    QByteArray chunk2Size = "30";
    QByteArray lineEnd = "\n";
    bool separator = true;
    // The declared sizes and the bytes written are set apart so truncated or over-long files can
    // be built; for example chunk2Bytes 40 under CHUNK_2_SIZE 30 leaves 10 extra bytes after chunk
    // 2.
    int chunk1Bytes = 50;   // bytes actually present
    int chunk2Bytes = 30;
};

// Byte i is seed + 7 * i wrapped into a char, so Chunk(3, 1) gives 1, 8, 15; the seeds 1 and 64
// let a test tell chunk 1 from chunk 2.
QByteArray Chunk(int size, char seed)
{
    QByteArray chunk;
    for (int i = 0; i < size; ++i)
        chunk.append(char(seed + i * 7));   // binary, with CR, LF and "@" among them
    return chunk;
}

// The header lines come in the order the good-file test expects them echoed, each as "KEY = value"
// plus the layout's line end, then the optional "@" and the two chunks.
QByteArray FileBytes(const FileLayout& layout)
{
    const std::vector<std::pair<QByteArray, QByteArray>> lines = {
        {"VENDOR_NAME", layout.vendor}, {"MODEL_NAME", layout.model}, {"APPLICATION", "Strobe"},
        {"FIRMWARE_VERSION", "1.4.0"}, {"BUILD_DATE", "2026-11-02"},
        {"MIN_HARDWARE_VERSION", layout.minHardware}, {"MAX_HARDWARE_VERSION", layout.maxHardware},
        {"FORMAT_VERSION", layout.formatVersion}, {"NUM_OF_CHUNKS", layout.numOfChunks},
        {"CHUNK_1_DESC", "Program memory"}, {"CHUNK_1_SIZE", layout.chunk1Size},
        {"CHUNK_2_DESC", "EEPROM"}, {"CHUNK_2_SIZE", layout.chunk2Size},
    };
    QByteArray bytes;
    for (const auto& line : lines)
        bytes += line.first + " = " + line.second + layout.lineEnd;
    // Without the separator the first chunk follows the last header line directly; every such case
    // expects a corrupt file.
    if (layout.separator)
        bytes += '@';
    return bytes + Chunk(layout.chunk1Bytes, 1) + Chunk(layout.chunk2Bytes, 64);
}

// needsChunk2 false is the serial path, where an empty chunk 2 is accepted; the same file is
// corrupt when the network target needs chunk 2.
FirmwareTarget Controller(bool needsChunk2 = true)
{
    return FirmwareTarget {QStringLiteral("Brivona"), QStringLiteral("ENLU1"), QStringLiteral("2.1"), needsChunk2};
}

class FirmwareFileTest : public ::testing::Test
{
protected:
    // Each call overwrites the same file, truncating it, so the cases in one loop never see each
    // other's bytes; EXPECT_TRUE is used because gtest's ASSERT macros need a void function.
    FirmwareFileCheck Check(const QByteArray& bytes, const FirmwareTarget& target = Controller())
    {
        const QString name = m_dir.filePath(QStringLiteral("update.fw_update"));
        QFile file(name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        return CheckFirmwareFile(name, target);
    }

    // QTemporaryDir removes its directory and files when the fixture is destroyed.
    QTemporaryDir m_dir;
};

TEST_F(FirmwareFileTest, GoodFileShowsItsHeaderAndPasses)
{
    const FirmwareFileCheck check = Check(FileBytes(FileLayout()));
    // The header is echoed line by line, without its line ends, between two rows of asterisks, and
    // the verdict follows.
    const QStringList expected = {
        QStringLiteral("************************************"),
        QStringLiteral("VENDOR_NAME = Brivona"), QStringLiteral("MODEL_NAME = ENLU1"),
        QStringLiteral("APPLICATION = Strobe"), QStringLiteral("FIRMWARE_VERSION = 1.4.0"),
        QStringLiteral("BUILD_DATE = 2026-11-02"), QStringLiteral("MIN_HARDWARE_VERSION = 2.0"),
        QStringLiteral("MAX_HARDWARE_VERSION = 2.1"), QStringLiteral("FORMAT_VERSION = 1.2"),
        QStringLiteral("NUM_OF_CHUNKS = 2"), QStringLiteral("CHUNK_1_DESC = Program memory"),
        QStringLiteral("CHUNK_1_SIZE = 50"), QStringLiteral("CHUNK_2_DESC = EEPROM"),
        QStringLiteral("CHUNK_2_SIZE = 30"),
        QStringLiteral("************************************"),
        kCompatible,
    };
    EXPECT_TRUE(check.opened);
    EXPECT_TRUE(check.valid);
    EXPECT_EQ(check.messages, expected);
    // Chunk 1 is exactly its declared 50 bytes and chunk 2 exactly 30, so the separator is not
    // part of either.
    EXPECT_EQ(check.image.chunk1, Chunk(50, 1));
    EXPECT_EQ(check.image.chunk2, Chunk(30, 64));
    EXPECT_EQ(check.image.numOfChunks, 2);
}

// name feeds SCOPED_TRACE; valid and corrupt are the verdict the check must give against
// Controller(needsChunk2).
struct FileCase
{
    const char* name;
    FileLayout layout;
    bool needsChunk2;
    bool valid;
    bool corrupt;
};

// A captureless lambda converts to this function pointer, so each case writes only the fields it
// changes on a default layout.
FileLayout With(void (*change)(FileLayout&))
{
    FileLayout layout;
    change(layout);
    return layout;
}

TEST_F(FirmwareFileTest, FilesAgainstTheController)
{
    // The hardware range is inclusive at both ends, and "2.1.0" counts as equal to "2.1", as
    // CompareVersions treats missing parts as 0.
    const std::vector<FileCase> cases = {
        // Good files.
        {"LF lines", FileLayout(), true, true, false},
        {"CR LF lines", With([](FileLayout& s) { s.lineEnd = "\r\n"; }), true, true, false},
        {"CR lines", With([](FileLayout& s) { s.lineEnd = "\r"; }), true, true, false},
        {"hardware at the minimum", With([](FileLayout& s) { s.minHardware = "2.1"; s.maxHardware = "3"; }), true,
         true, false},
        {"hardware at the maximum written longer", With([](FileLayout& s) { s.maxHardware = "2.1.0"; }), true, true,
         false},
        {"bytes after chunk 2 are not read", With([](FileLayout& s) { s.chunk2Bytes = 40; }), true, true, false},
        {"serial path takes an empty chunk 2",
         With([](FileLayout& s) { s.chunk2Size = "0"; s.chunk2Bytes = 0; }), false, true, false},
        // Not compatible.
        {"format version 1.20", With([](FileLayout& s) { s.formatVersion = "1.20"; }), true, false, false},
        {"three chunks", With([](FileLayout& s) { s.numOfChunks = "3"; }), true, false, false},
        {"hardware below the minimum", With([](FileLayout& s) { s.minHardware = "2.2"; s.maxHardware = "3"; }), true,
         false, false},
        {"hardware above the maximum", With([](FileLayout& s) { s.minHardware = "1"; s.maxHardware = "1.9.9"; }),
         true, false, false},
        {"vendor in other case", With([](FileLayout& s) { s.vendor = "BRIVONA"; }), true, false, false},
        {"other model", With([](FileLayout& s) { s.model = "ENLU4"; }), true, false, false},
        // Corrupt.
        {"chunk 1 truncated", With([](FileLayout& s) { s.chunk1Bytes = 20; s.chunk2Bytes = 0; }), true, false, true},
        {"chunk 2 truncated", With([](FileLayout& s) { s.chunk2Bytes = 29; }), true, false, true},
        {"negative chunk 1", With([](FileLayout& s) { s.chunk1Size = "-5"; }), true, false, true},
        {"negative chunk 2", With([](FileLayout& s) { s.chunk2Size = "-5"; }), false, false, true},
        {"zero chunk 1", With([](FileLayout& s) { s.chunk1Size = "0"; s.chunk1Bytes = 0; }), true, false, true},
        {"zero chunk 2 on the network", With([](FileLayout& s) { s.chunk2Size = "0"; s.chunk2Bytes = 0; }), true,
         false, true},
        {"huge chunk 1", With([](FileLayout& s) { s.chunk1Size = "2000000000"; }), true, false, true},
        {"chunk size beyond 32 bits", With([](FileLayout& s) { s.chunk1Size = "99999999999"; }), true, false, true},
        {"chunk size not a number", With([](FileLayout& s) { s.chunk1Size = "fifty"; }), true, false, true},
        {"no separator", With([](FileLayout& s) { s.separator = false; }), true, false, true},
        {"no separator and no chunks",
         With([](FileLayout& s) {
             // Even with no chunks expected, the missing separator makes the file corrupt.
             s.separator = false;
             s.chunk1Size = s.chunk2Size = "0";
             s.chunk1Bytes = s.chunk2Bytes = 0;
         }),
         false, false, true},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.name);
        const FirmwareFileCheck check = Check(FileBytes(c.layout), Controller(c.needsChunk2));
        EXPECT_TRUE(check.opened);
        EXPECT_EQ(check.valid, c.valid);
        // contains() must match the flag exactly, so the merely not-compatible cases must not
        // report corruption.
        EXPECT_EQ(check.messages.contains(kCorrupt), c.corrupt);
        // Corrupt files end with kNotCompatible too, never with a separate verdict.
        EXPECT_EQ(check.messages.last(), c.valid ? kCompatible : kNotCompatible);
        if (!c.valid) {
            // Nothing of a refused file is left to be sent.
            EXPECT_TRUE(check.image.chunk1.isEmpty());
            EXPECT_TRUE(check.image.chunk2.isEmpty());
        }
    }
}

TEST_F(FirmwareFileTest, UnopenableFileSaysSoOnly)
{
    // A missing file and the directory itself: neither opens as a file.
    for (const QString& name : {m_dir.filePath(QStringLiteral("missing.fw_update")), m_dir.path()}) {
        SCOPED_TRACE(qPrintable(name));
        const FirmwareFileCheck check = CheckFirmwareFile(name, Controller());
        EXPECT_FALSE(check.opened);
        EXPECT_FALSE(check.valid);
        // Only this one message: no header echo and no verdict.
        EXPECT_EQ(check.messages, QStringList {QStringLiteral("Could not open file!")});
    }
}

TEST_F(FirmwareFileTest, HeaderWithoutSeparatorWithinItsCapIsCorrupt)
{
    // A huge header is not kept in memory: with no "@" in its first 64 KiB
    // the file is no firmware file, even when a separator follows later.
    FileLayout layout;
    // No separator and no chunk bytes, so the first "@" is the one placed after the padding.
    layout.separator = false;
    layout.chunk1Bytes = layout.chunk2Bytes = 0;
    // With header size h, the "@" sits at offset h + kMaxFirmwareHeaderSize, past the cap.
    const QByteArray bytes = FileBytes(layout) + QByteArray(kMaxFirmwareHeaderSize, 'x') + '@' + Chunk(50, 1)
                             + Chunk(30, 64);
    const FirmwareFileCheck check = Check(bytes);
    EXPECT_FALSE(check.valid);
    // The header lines before the cap are still echoed, though the file is corrupt.
    EXPECT_TRUE(check.messages.contains(QStringLiteral("CHUNK_1_SIZE = 50")));
    EXPECT_TRUE(check.messages.contains(kCorrupt));
    // The kept header is cut to exactly the cap.
    EXPECT_EQ(check.image.header.size(), kMaxFirmwareHeaderSize);

    // Just within the cap it is read.
    const QByteArray header = FileBytes(layout);
    // The padding fills the header to exactly the cap, so the "@" is the byte at offset
    // kMaxFirmwareHeaderSize and is still found.
    const QByteArray fits = header + QByteArray(kMaxFirmwareHeaderSize - header.size(), '\n') + '@' + Chunk(50, 1)
                            + Chunk(30, 64);
    EXPECT_TRUE(Check(fits).valid);
}

// The cases expect a key to be found only at the start of the header or right after a CR or LF,
// followed by " = "; the first match wins, and a missing key or empty value gives "".
TEST(GetHeaderValueTest, KeysOnlyAtALineStartFollowedByEquals)
{
    struct Case
    {
        QByteArray header;
        const char* key;
        const char* value;
    };
    const std::vector<Case> cases = {
        {"A = 1\nB = 2", "B", "2"},
        {"A = 1\r\nB = 2\r\n", "B", "2"},
        {"A = 1\rB = 2\r", "A", "1"},
        {"B = \nA = 1", "B", ""},
        {"A = 1", "C", ""},
        // A key inside another line's value, or a key that only ends another key.
        {"APPLICATION = set MODEL_NAME = fake\nMODEL_NAME = ENLU1", "MODEL_NAME", "ENLU1"},
        {"XCHUNK_1_SIZE = 9\nCHUNK_1_SIZE = 50", "CHUNK_1_SIZE", "50"},
        {"CHUNK_1_SIZE=50\n", "CHUNK_1_SIZE", ""},
        {"CHUNK_1_SIZE_MAX = 9\n", "CHUNK_1_SIZE", ""},
        {"A = 1\nA = 2", "A", "1"},
        {"A = ", "A", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header.constData());
        EXPECT_EQ(GetHeaderValue(c.header, QString::fromLatin1(c.key)), QString::fromLatin1(c.value));
    }
}

// The cases expect a comparison of dotted parts as numbers, with a missing, empty or non-numeric
// part as 0, and a result of -1, 0 or 1; "1.10" against "1.9" compares 10 with 9 and gives 1,
// unlike a text comparison.
TEST(CompareVersionsTest, DottedNumbers)
{
    struct Case
    {
        const char* a;
        const char* b;
        int result;
    };
    const std::vector<Case> cases = {
        {"1.2", "1.2", 0},      {"1.2", "1.2.0", 0},   {"1.10", "1.9", 1},   {"1.9", "1.10", -1},
        {"2.0", "1.9.9", 1},    {"1.9.9", "2.0", -1},  {"", "0", 0},         {"", "0.1", -1},
        {"1..2", "1.0.2", 0},   {"a.1", "0.1", 0},     {"1.x", "1", 0},      {"3", "2.99", 1},
        {"1.2.3.4", "1.2.3.5", -1},
        {"99999999999999999999", "0", 0},   // not a number of any size: 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(CompareVersions(QString::fromLatin1(c.a), QString::fromLatin1(c.b)), c.result);
    }
}

} // namespace
} // namespace lulib::firmware
