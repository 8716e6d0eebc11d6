/*
 * Checks the firmware helpers against fixed bytes and strings: the bootloader id taken from a
 * serial number, UDP bootloader frames and how their replies are matched, serial records with
 * their checksums and reply checks, and the texts of application commands on both links, including
 * the EEPROM transfer. Most tests are tables of cases run in a loop, each case under SCOPED_TRACE
 * so that a failure names its case. Reply and BuildSerialReply build answers one field at a time,
 * so each matching case can change a single field and show whether that field is checked.
 */
#include "ApplicationCommands.h"
#include "BootloaderControllerId.h"
#include "SerialBootloaderRecords.h"
#include "UdpBootloaderFrames.h"

#include <gtest/gtest.h>

#include <vector>

namespace lulib::firmware {
namespace {

TEST(BootloaderControllerIdTest, FromTheSerialNumber)
{
    struct Case
    {
        const char* serialNumber;
        quint16 id;
    };
    // The expected ids follow one reading. The low byte is the hex of the last two characters. The
    // high byte is the hex of the last two characters left after positions 10 and 11 are dropped.
    // For example, "0012AB001A2B7" gives low "B7", and without "2B" its high byte is "A7", so the
    // id is 0xA7B7. A lone "7" serves as both bytes, giving 0x0707.
    const std::vector<Case> cases = {
        {"0012AB001A2B", 0x1A2B},
        {"0012ab001a2b", 0x1A2B},
        {"0012AB001A2B7", 0xA7B7},   // 13: positions 10 and 11 ("2B") taken out before the high byte
        {"0012AB001A2", 0x1AA2},     // 11: only position 10 ("2") is taken out
        {"0012AB1A2B", 0x2B2B},      // 10: nothing taken out
        {"0012AB00ZZ2B", 0x002B},    // a pair that is not hexadecimal gives 0
        {"0012AB001AG0", 0x1A00},
        {"", 0x0000},
        {"7", 0x0707},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.serialNumber);
        // Each serial number goes in as a Latin-1 QString. Lower-case hex gives the same id as
        // upper-case.
        EXPECT_EQ(BootloaderControllerId(QString::fromLatin1(c.serialNumber)), c.id);
    }
}

TEST(UdpBootloaderFramesTest, ConnectFrameAndProgramFrame)
{
    // The expected bytes are 5AA5, then the id 1A2B, the sequence as two bytes, one command byte
    // and then the payload, which is empty here.
    EXPECT_EQ(BuildUdpFrame(0x1A2B, 0, kUdpConnect), QByteArray::fromHex("5AA51A2B000003"));
    // This is the same layout with sequence 0102, and the payload 00FF comes after the command
    // byte.
    EXPECT_EQ(BuildUdpFrame(0x1A2B, 0x0102, kUdpProgramData, QByteArray("\x00\xFF", 2)),
              QByteArray::fromHex("5AA51A2B01020400FF"));
}

// Builds a reply of size bytes, all zero except these fields: the marker at 0–1, the sequence at
// 4–5, the command at 6, the id at 10–11 and the status at 16–17, each two-byte field high byte
// first.
QByteArray Reply(quint16 sequence, quint8 command, quint16 id, quint16 status, int size = 18)
{
    QByteArray reply(size, '\0');
    reply[0] = char(0x5A);
    reply[1] = char(0xA5);
    reply[4] = char(sequence >> 8);
    reply[5] = char(sequence);
    reply[6] = char(command);
    reply[10] = char(id >> 8);
    reply[11] = char(id);
    reply[16] = char(status >> 8);
    reply[17] = char(status);
    return reply;
}

TEST(UdpBootloaderFramesTest, ReplyMatching)
{
    // Expects sequence 7 and id 0x1A2B. A matching connect reply carries command 3, and its status
    // must hold bit 0x4000.
    const UdpExpectedReply connect = BuildUdpExpectedReply(0x1A2B, 7, kUdpConnect);
    struct Case
    {
        const char* name;
        UdpExpectedReply expected;
        QByteArray reply;
        bool matches;
    };
    QByteArray wrongMarker = Reply(7, 3, 0x1A2B, 0x4000);
    wrongMarker[1] = char(0xA6);
    QByteArray otherBytesSet = Reply(7, 3, 0x1A2B, 0x4000, 30);
    // A 30-byte reply with bytes set outside the checked fields shows that those bytes are ignored
    // and that a longer reply still matches.
    otherBytesSet[2] = otherBytesSet[8] = otherBytesSet[14] = otherBytesSet[29] = char(0x77);
    // Status is tested under a mask per command. For connect, 0xFFFF passes but 0xBFFF fails
    // because it lacks 0x4000. Program data answers as command 4 and accepts 0x0020 but not
    // 0x0040. Erase answers as 7 with 0x2000, and reset as 9 with 0x4000. 17 bytes fail because
    // the status needs byte 17.
    const std::vector<Case> cases = {
        {"connect", connect, Reply(7, 3, 0x1A2B, 0x4000), true},
        {"other bytes are not checked", connect, otherBytesSet, true},
        {"status with more bits", connect, Reply(7, 3, 0x1A2B, 0xFFFF), true},
        {"status without the mask's bit", connect, Reply(7, 3, 0x1A2B, 0xBFFF), false},
        {"wrong sequence", connect, Reply(8, 3, 0x1A2B, 0x4000), false},
        {"wrong command", connect, Reply(7, 4, 0x1A2B, 0x4000), false},
        {"wrong id", connect, Reply(7, 3, 0x1A2C, 0x4000), false},
        {"wrong marker", connect, wrongMarker, false},
        {"17 bytes", connect, Reply(7, 3, 0x1A2B, 0x4000, 17), false},
        {"empty", connect, QByteArray(), false},
        {"program data, each of its bits",
         BuildUdpExpectedReply(1, 2, kUdpProgramData), Reply(2, 4, 1, 0x0020), true},
        {"program data, a bit outside", BuildUdpExpectedReply(1, 2, kUdpProgramData), Reply(2, 4, 1, 0x0040),
         false},
        {"erase", BuildUdpExpectedReply(1, 2, kUdpEraseProgramMemory), Reply(2, 7, 1, 0x2000), true},
        {"erase with the connect status", BuildUdpExpectedReply(1, 2, kUdpEraseProgramMemory),
         Reply(2, 7, 1, 0x4000), false},
        {"reset", BuildUdpExpectedReply(1, 2, kUdpReset), Reply(2, 9, 1, 0x4000), true},
        {"unknown command never matches", BuildUdpExpectedReply(1, 2, 5), Reply(2, 5, 1, 0xFFFF), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MatchUdpReply(c.expected, c.reply), c.matches);
    }
}

TEST(SerialBootloaderRecordsTest, RecordsAndChecksums)
{
    // The expected checksums agree with the two's complement of the byte sum. For 00 00 01 03 the
    // sum is 4, and 0x100 − 4 = 0xFC. For FF 01 the sum wraps to 0, giving 0.
    EXPECT_EQ(RecordChecksum(QByteArray::fromHex("00000103")), 0xFC);
    EXPECT_EQ(RecordChecksum(QByteArray()), 0x00);
    EXPECT_EQ(RecordChecksum(QByteArray::fromHex("80")), 0x80);
    EXPECT_EQ(RecordChecksum(QByteArray::fromHex("FF01")), 0x00);

    // A command record is ':' followed by the hex of four bytes, the checksum and CR LF, 13
    // characters in all.
    EXPECT_EQ(BuildSerialCommandRecord(kSerialConnect, 0), ":00000103FC\r\n");
    EXPECT_EQ(BuildSerialCommandRecord(kSerialConnect, 0).size(), 13);
    // Reset goes as type 9; only the low 16 bits of the number travel.
    EXPECT_EQ(BuildSerialCommandRecord(kSerialReset, 0x10203), ":02030109F1\r\n");
    // A data record starts with '*'. The bytes 00 01 0A FF sum to 0x10A, whose low byte 0x0A gives
    // checksum 0xF6.
    EXPECT_EQ(BuildSerialDataRecord(1, QByteArray::fromHex("0AFF")), "*00010AFFF6\r\n");
}

TEST(SerialBootloaderRecordsTest, ReplyChecking)
{
    struct Case
    {
        const char* name;
        quint8 command;
        quint32 recordNumber;
        QByteArray answer;
        bool accepted;
    };
    // For "!300000000340008D", 0x30 + 0x03 + 0x40 = 0x73 and 0x100 − 0x73 = 0x8D. The lower-case
    // answer carries a correct checksum, 0x83 for record 0x0A, so it is rejected for its
    // lower-case digits alone. An answer needs 19 bytes even though only 17 characters are
    // compared. Only the low 16 bits of the record number are compared, so 0x10000 matches record
    // 0.
    const std::vector<Case> cases = {
        {"connect", 3, 0, "!300000000340008D\r\n", true},
        {"only 17 characters are checked", 3, 0, "!300000000340008DXY", true},
        {"18 bytes are too few", 3, 0, "!300000000340008D\r", false},
        {"lower-case digits", 3, 0x0A, "!3000000a03400083\r\n", false},
        {"no '!'", 3, 0, "?300000000340008D\r\n", false},
        {"wrong checksum", 3, 0, "!300000000340008E\r\n", false},
        {"record number of another record", 3, 1, "!300000000340008D\r\n", false},
        {"number above 16 bits", 3, 0x10000, "!300000000340008D\r\n", true},
        {"reset goes as type 9", 1, 5, BuildSerialReply(9, 5, 0x4000), true},
        {"reset with the erase status", 1, 5, BuildSerialReply(9, 5, 0xE000), false},
        {"erase", 7, 2, BuildSerialReply(7, 2, 0xE000), true},
        {"erase continue", 9, 3, BuildSerialReply(9, 3, 0xE000), true},
        {"erase continue with the reset status", 9, 3, BuildSerialReply(9, 3, 0x4000), false},
        {"slice", 4, 4, BuildSerialReply(4, 4, 0x4000), true},
        {"slice, other status", 4, 4, BuildSerialReply(4, 4, 0x4010), true},
        {"slice refused", 4, 4, BuildSerialReply(4, 4, 0x4020), false},
        {"last slice answers as type 4", 8, 4, BuildSerialReply(4, 4, 0x4008), true},
        {"last slice as type 8", 8, 4, BuildSerialReply(8, 4, 0x4008), false},
        {"last slice with a slice's status", 8, 4, BuildSerialReply(4, 4, 0x4000), false},
        {"unknown command", 5, 0, BuildSerialReply(5, 0, 0x4000), false},
    };
    // Reset (1) is answered as type 9 with 0x4000. Erase (7) and erase continue (9) expect 0xE000.
    // A slice (4) accepts 0x4010 but not 0x4020. A last slice (8) must come back as type 4 with
    // 0x4008.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CheckSerialReply(c.command, c.recordNumber, c.answer), c.accepted);
    }
    EXPECT_EQ(BuildSerialReply(3, 0, 0x4000), "!300000000340008D\r\n");
}

TEST(ApplicationCommandsTest, TextsOnBothLinks)
{
    const QString serial = QStringLiteral("0012AB001A2B");
    // A UDP request joins the word, the command letter and the serial number with '#'. The serial
    // form adds a leading '&' and a trailing CR.
    EXPECT_EQ(UdpApplicationRequest(ApplicationCommand::EraseEeprom, serial), "Brivona#E#0012AB001A2B");
    EXPECT_EQ(UdpApplicationRequest(ApplicationCommand::ResetToBootloader, serial), "Brivona#B#0012AB001A2B");
    EXPECT_EQ(UdpApplicationAnswer(), "Brivona!");
    EXPECT_EQ(SerialApplicationRequest(ApplicationCommand::EraseEeprom, serial), "&Brivona#E#0012AB001A2B\r");
    EXPECT_EQ(SerialApplicationAnswer(ApplicationCommand::ResetToBootloader, serial),
              "&#1\rBrivona#B#0012AB001A2B\rBrivona!\r");
}

TEST(ApplicationCommandsTest, EepromTransfer)
{
    const QByteArray chunk(300, '\x5A');
    const QByteArray request = EepromTransferRequest(chunk);
    // The header for 300 bytes, "UF#300#\r", is 8 characters long, so the chunk starts at index 8.
    // An empty chunk yields the header alone.
    EXPECT_TRUE(request.startsWith("UF#300#\r"));
    EXPECT_EQ(request.mid(8), chunk);
    EXPECT_EQ(EepromTransferRequest(QByteArray()), "UF#0#\r");

    struct Case
    {
        const char* name;
        QByteArray buffer;
        qsizetype size;
        bool accepted;
    };
    // 252 filler bytes plus "UR#0" make 256 bytes, with the answer at the very end and no NUL
    // anywhere.
    const QByteArray full = QByteArray(252, 'x') + "UR#0";   // no NUL anywhere
    // "UR#0" is accepted wherever it lies within the first size bytes, even after noise or a NUL.
    // Cutting one byte off with the size hides it, and "UR#1" is refused.
    const std::vector<Case> cases = {
        {"answer", "UR#0\rU!", 7, true},
        {"answer after noise", "abcUR#0U!", 9, true},
        {"at the buffer's very end, without NUL", full, full.size(), true},
        {"cut by the size", full, full.size() - 1, false},
        {"other result", "UR#1\rU!", 7, false},
        {"after a NUL", QByteArray("\0UR#0", 5), 5, true},
        {"empty", QByteArray(), 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EepromTransferAccepted(c.buffer.constData(), c.size), c.accepted);
    }
    // A null buffer is refused even with a nonzero size.
    EXPECT_FALSE(EepromTransferAccepted(nullptr, 10));
}

} // namespace
} // namespace lulib::firmware
