/*
 * Unit tests for NetworkProtocol's text lines, with no device involved. ParseReadReply fills a
 * NetworkParamsData record from one reply line and reports the line as Value, Ignored, GroupEnd,
 * ReadAllEnd or DeviceMessage. ParseWriteReply only recognises the end marker of its own group and
 * device messages. FormatParamsWrite and ToCounts turn model values into scaled integer counts in
 * a fixed line order. Every record is sized with Resize and then Reset before use, so every index
 * a test touches exists and starts from known defaults.
 */
#include "families/network/NetworkProtocol.h"
#include "interfaces/LuTypes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace lulib;

namespace {

// Hex text of an 8-byte signature id; an "LS#" line carries it as 16 hex digits.
const QByteArray SIGNATURE_ID = "2301020304050607";

// By default the record has 4 triggers, 4 current outputs and 1 voltage output. Resize comes
// before Reset so that Reset covers every entry.
NetworkParamsData Record(int triggers = 4, int currents = 4, int voltages = 1)
{
    NetworkParamsData record;
    record.Resize(triggers, currents, voltages);
    record.Reset();
    return record;
}

// Only analogIdValid is set; every other unit field keeps its default.
NetworkLineUnits Units(bool analogIdValid = true)
{
    NetworkLineUnits units;
    units.analogIdValid = analogIdValid;
    return units;
}

// The optional message pointer is filled only for device message lines.
NetworkReplyKind Read(NetworkParamsData& record, const QByteArray& line, bool analogIdValid = true,
                      NetworkDeviceMessage* message = nullptr)
{
    return NetworkProtocol::ParseReadReply(line, record, Units(analogIdValid), message);
}

// Pairs one reply line with a predicate on the record it should produce.
struct ValueCase
{
    const char* line;
    std::function<bool(const NetworkParamsData&)> check;
};

TEST(NetworkProtocol, ReadReplyLinesFillTheRecord)
{
    // Scaling traced by these cases: PC counts are multiplied by 0.001 (1235 becomes 1.235 A) and
    // PT times by 1e-6 (1500 becomes 0.0015 s). PE gives negative only for 1; both 0 and 256 give
    // positive. PM takes its mode from the last field, whatever the first field is: 257 gives
    // external trigger and 9 gives off. Padded numbers parse, "abc" gives 0 and still counts as a
    // Value, and a missing carriage return is accepted.
    const ValueCase cases[] = {
        { "PC#2#1235\r", [](const NetworkParamsData& r) { return r.currents[2].current == 1235 * 0.001; } },
        { "PE#1\r", [](const NetworkParamsData& r) { return r.triggerEdge == TRIGGER_EDGE_NEGATIVE; } },
        { "PE#0\r", [](const NetworkParamsData& r) { return r.triggerEdge == TRIGGER_EDGE_POSITIVE; } },
        { "PE#256\r", [](const NetworkParamsData& r) { return r.triggerEdge == TRIGGER_EDGE_POSITIVE; } },
        { "PI#1#255\r", [](const NetworkParamsData& r) { return r.currents[1].triggerIndex == 255u; } },
        { "PM#0#5\r", [](const NetworkParamsData& r) { return r.runningMode == RUNNING_MODE_INTERNAL_TRIGGER; } },
        { "PM#0#9\r", [](const NetworkParamsData& r) { return r.runningMode == RUNNING_MODE_OFF; } },
        { "PM#7#1\r", [](const NetworkParamsData& r) { return r.runningMode == RUNNING_MODE_EXTERNAL_TRIGGER; } },
        { "PM#0#2\r", [](const NetworkParamsData& r) { return r.runningMode == RUNNING_MODE_CONTINUOUS; } },
        { "PM#0#3\r", [](const NetworkParamsData& r) { return r.runningMode == RUNNING_MODE_SOFTWARE_TRIGGER; } },
        { "PM#0#4\r", [](const NetworkParamsData& r) { return r.runningMode == RUNNING_MODE_EXTERNAL_SWITCH; } },
        { "PM#0#257\r", [](const NetworkParamsData& r) { return r.runningMode == RUNNING_MODE_EXTERNAL_TRIGGER; } },
        { "PN#3#0\r", [](const NetworkParamsData& r) { return r.triggers[3].mode == 0 && r.triggers[3].active == 0; } },
        { "PO#0#48#1\r", [](const NetworkParamsData& r) { return r.voltages[0].voltage == 48.0 && r.voltages[0].autosense == 1; } },
        { "PT#1#2#10#1500\r", [](const NetworkParamsData& r) {
              // Exact comparisons work because the parser's product must equal these same
              // expressions.
              return r.triggers[1].delayTime == 2 * 1e-6 && r.triggers[1].onTime == 10 * 1e-6
                     && r.triggers[1].offTime == 1500 * 1e-6; } },
        { "NN#0#3\r", [](const NetworkParamsData& r) { return r.triggers[0].active == 2u; } },
        { "NN#1#1\r", [](const NetworkParamsData& r) { return r.triggers[1].active == 0u; } },
        { "TC#0#250\r", [](const NetworkParamsData& r) { return r.currents[0].loadCurrent == 250.0 * 0.001; } },
        { "TE#7\r", [](const NetworkParamsData& r) { return r.faultCode == 7u; } },
        { "TH#31.5\r", [](const NetworkParamsData& r) { return r.temperature == 31.5; } },
        { "TI#23.9\r", [](const NetworkParamsData& r) { return r.inputVoltage == double(23.9f); } },
        { "TL#120.25\r", [](const NetworkParamsData& r) { return r.maxInputPower == 120.25; } },
        { "TO#0#47.5#46.25\r", [](const NetworkParamsData& r) {
              return r.voltages[0].optimalVoltage == 47.5 && r.voltages[0].measuredVoltage == 46.25; } },
        { "TR#2#123456\r", [](const NetworkParamsData& r) { return r.triggers[2].eventCount == 123456u; } },
        { "TV#3#12.5\r", [](const NetworkParamsData& r) { return r.currents[3].loadVoltage == 12.5; } },
        { "PC#0# 12 \r", [](const NetworkParamsData& r) { return r.currents[0].current == 12 * 0.001; } },
        { "PC#0#abc\r", [](const NetworkParamsData& r) { return r.currents[0].current == 0.0; } },
        { "PC#1#7", [](const NetworkParamsData& r) { return r.currents[1].current == 7 * 0.001; } },
    };
    // Each line gets a fresh record, so a predicate sees only what its own line changed.
    for (const ValueCase& c : cases) {
        NetworkParamsData record = Record();
        EXPECT_EQ(Read(record, c.line), NetworkReplyKind::Value) << c.line;
        EXPECT_TRUE(c.check(record)) << c.line;
    }
}

TEST(NetworkProtocol, TextOfALineEndsAtAZeroByte)
{
    NetworkParamsData record = Record();
    // The length 10 keeps the embedded zero byte in the array. The parse stops there, so "#9" is
    // never seen and the value is 5 counts, which is 0.005 A.
    EXPECT_EQ(Read(record, QByteArray("PC#1#5\0#9\r", 10)), NetworkReplyKind::Value);
    EXPECT_DOUBLE_EQ(record.currents[1].current, 0.005);
}

// Lines with an out-of-range index, too few fields or an unknown item must come back as Ignored.
TEST(NetworkProtocol, LinesThatAreIgnoredDuringARead)
{
    const char* lines[] = {
        "PT#4#1#1#1\r",   // index beyond the trigger inputs
        "PT#-1#1#1#1\r",
        "PC#0\r",         // value field missing
        "PT#0#1#1\r",
        "PO#0#24\r",
        "PM#0\r",
        "TO#0#1\r",
        "PX#0#1\r",       // unknown item
        "S!\r",
        "QQ#1\r",
        "XT#1\r",
        "XL#1#2#3\r",     // too few fields
        "\r",
        "",
        "A#1\r",
    };
    for (const char* line : lines) {
        NetworkParamsData record = Record();
        // Snapshot taken to prove that an ignored line writes nothing to the record.
        const NetworkParamsData before = record;
        EXPECT_EQ(Read(record, line), NetworkReplyKind::Ignored) << line;
        EXPECT_EQ(record.triggers[0].delayTime, before.triggers[0].delayTime) << line;
        EXPECT_EQ(record.currents[0].current, before.currents[0].current) << line;
        EXPECT_EQ(record.voltages[0].voltage, before.voltages[0].voltage) << line;
        EXPECT_EQ(record.runningMode, before.runningMode) << line;
    }
}

TEST(NetworkProtocol, GroupEndsOfARead)
{
    NetworkParamsData record = Record();
    for (const char* line : { "P!\r", "T!\r", "N!\r", "L!\r" })
        EXPECT_EQ(Read(record, line), NetworkReplyKind::GroupEnd) << line;
    // The end of a whole read-all has its own kind, apart from the four group ends.
    EXPECT_EQ(Read(record, "A!\r"), NetworkReplyKind::ReadAllEnd);
}

// LA stores its number either way; only the units' analogIdValid flag decides whether the record
// marks it valid.
TEST(NetworkProtocol, AnalogIdIsValidOnlyWhereTheFamilySaysSo)
{
    NetworkParamsData record = Record();
    EXPECT_EQ(Read(record, "LA#17\r", true), NetworkReplyKind::Value);
    EXPECT_EQ(record.analogId, 17);
    EXPECT_TRUE(record.analogIdValid);
    EXPECT_EQ(Read(record, "LA#-3\r", false), NetworkReplyKind::Value);
    EXPECT_EQ(record.analogId, -3);
    EXPECT_FALSE(record.analogIdValid);
}

// 32 bytes, each equal to page+1, as 64 hex digits; page 5 therefore holds bytes of 6.
QByteArray PageHex(int page)
{
    return QByteArray(32, char(page + 1)).toHex();
}

TEST(NetworkProtocol, SignatureFromIdentifierAndPages)
{
    NetworkParamsData record = Record();
    EXPECT_EQ(Read(record, "LS#" + SIGNATURE_ID + "\r"), NetworkReplyKind::Value);
    EXPECT_EQ(record.signature.GetFamily(), 0x23);
    EXPECT_EQ(record.signature.GetIdQ(), QByteArray::fromHex(SIGNATURE_ID));
    for (int page = 0; page < 16; ++page)
        EXPECT_EQ(Read(record, "LM#" + QByteArray::number(page) + "#" + PageHex(page) + "\r"), NetworkReplyKind::Value);
    // Pages 0 to 15 fill the signature; the "L!" that follows keeps it, because it is complete.
    EXPECT_TRUE(record.signature.ArePagesFull());
    EXPECT_EQ(Read(record, "L!\r"), NetworkReplyKind::GroupEnd);
    EXPECT_TRUE(record.signature.ArePagesFull());
    EXPECT_EQ(record.signature.GetPage(5), std::vector<unsigned char>(32, 6));
}

TEST(NetworkProtocol, BadSignatureLinesAreIgnored)
{
    NetworkParamsData record = Record();
    ASSERT_EQ(Read(record, "LS#" + SIGNATURE_ID + "\r"), NetworkReplyKind::Value);
    // After one good "LS#", each malformed id or page line must be ignored without touching the
    // stored id or pages.
    const QByteArray bad[] = {
        "LS#23010203040506\r",            // 14 digits
        "LS#230102030405060708\r",        // 18 digits
        "LS#23010203040506XY\r",          // not hexadecimal
        "LM#16#" + PageHex(0) + "\r",     // beyond the 16 pages
        "LM#-1#" + PageHex(0) + "\r",
        "LM#0#" + PageHex(0).left(62) + "\r",
        "LM#0\r",
    };
    for (const QByteArray& line : bad)
        EXPECT_EQ(Read(record, line), NetworkReplyKind::Ignored) << line.constData();
    EXPECT_EQ(record.signature.GetFamily(), 0x23);
    EXPECT_TRUE(record.signature.GetPage(0).empty());
}

// With page 7 never sent, the lighthead group end clears the whole signature: family 0, no pages,
// and an id of 8 zero bytes.
TEST(NetworkProtocol, LightheadEndClearsAnIncompleteSignature)
{
    NetworkParamsData record = Record();
    Read(record, "LS#" + SIGNATURE_ID + "\r");
    for (int page = 0; page < 16; ++page) {
        if (page != 7)
            Read(record, "LM#" + QByteArray::number(page) + "#" + PageHex(page) + "\r");
    }
    EXPECT_EQ(Read(record, "L!\r"), NetworkReplyKind::GroupEnd);
    EXPECT_EQ(record.signature.GetFamily(), 0);
    EXPECT_EQ(record.signature.GetPagesCount(), 0);
    EXPECT_EQ(record.signature.GetIdQ(), QByteArray(8, '\0'));
}

TEST(NetworkProtocol, DeviceMessageFields)
{
    NetworkParamsData record = Record();
    NetworkDeviceMessage message;
    // The four fields after XL are level, code, p1 and p2; p1 and p2 are signed.
    EXPECT_EQ(Read(record, "XL#1#1016#2#3\r", true, &message), NetworkReplyKind::DeviceMessage);
    EXPECT_EQ(message.level, 1u);
    EXPECT_EQ(message.code, 1016u);
    EXPECT_EQ(message.p1, 2);
    EXPECT_EQ(message.p2, 3);
    EXPECT_EQ(Read(record, "XL#5#9#-1#0\r", true, &message), NetworkReplyKind::DeviceMessage);
    EXPECT_EQ(message.level, 5u);
    EXPECT_EQ(message.p1, -1);
    // A device message is returned to the caller and does not set the record's faultCode.
    EXPECT_EQ(record.faultCode, 0u);
}

// A write reply ends only on the end marker whose letter matches the expected group. Other group
// ends and value lines are ignored, while XL messages are reported whatever the group.
TEST(NetworkProtocol, WriteRepliesCountOnlyTheirEndAndMessages)
{
    NetworkDeviceMessage message;
    EXPECT_EQ(NetworkProtocol::ParseWriteReply("S!\r", 'S', &message), NetworkReplyKind::GroupEnd);
    EXPECT_EQ(NetworkProtocol::ParseWriteReply("N!\r", 'S', &message), NetworkReplyKind::Ignored);
    EXPECT_EQ(NetworkProtocol::ParseWriteReply("N!\r", 'N', &message), NetworkReplyKind::GroupEnd);
    EXPECT_EQ(NetworkProtocol::ParseWriteReply("P!\r", 'S', &message), NetworkReplyKind::Ignored);
    EXPECT_EQ(NetworkProtocol::ParseWriteReply("PC#0#12\r", 'S', &message), NetworkReplyKind::Ignored);
    EXPECT_EQ(NetworkProtocol::ParseWriteReply("XL#2#1008#1#0\r", 'N', &message), NetworkReplyKind::DeviceMessage);
    EXPECT_EQ(message.code, 1008u);
}

// Reset restores defaults but keeps eventCount. Each trigger gets mode 1 and active 1, and each
// current output's triggerIndex is set to its own index, so output 2 gets 2. Analog id and
// signature family are cleared, while the id keeps its 8-byte size.
TEST(NetworkProtocol, ResetKeepsEventCountsAndGivesEachOutputItsOwnTrigger)
{
    NetworkParamsData record = Record(2, 3, 1);
    record.runningMode = RUNNING_MODE_CONTINUOUS;
    record.triggers[1].eventCount = 42;
    record.triggers[1].mode = 0;
    record.triggers[1].onTime = 0.1;
    record.currents[2].triggerIndex = 255;
    record.currents[2].loadCurrent = 1.0;
    record.voltages[0].autosense = 1;
    record.analogIdValid = true;
    record.analogId = 17;
    record.signature.Create(0x23);
    record.Reset();
    EXPECT_EQ(record.runningMode, RUNNING_MODE_OFF);
    EXPECT_EQ(record.triggerEdge, TRIGGER_EDGE_POSITIVE);
    EXPECT_EQ(record.triggers[1].eventCount, 42u);
    EXPECT_EQ(record.triggers[1].mode, 1u);
    EXPECT_EQ(record.triggers[1].active, 1u);
    EXPECT_EQ(record.triggers[1].onTime, 0.0);
    EXPECT_EQ(record.currents[2].triggerIndex, 2u);
    EXPECT_EQ(record.currents[2].loadCurrent, 0.0);
    EXPECT_EQ(record.voltages[0].autosense, 0u);
    EXPECT_FALSE(record.analogIdValid);
    EXPECT_EQ(record.analogId, 0);
    EXPECT_EQ(record.signature.GetFamily(), 0);
    EXPECT_EQ(record.signature.GetIdSize(), 8);
}

TEST(NetworkProtocol, ParameterSetWritesWithTheirScaling)
{
    NetworkParamsData record = Record(2, 2, 1);
    record.triggerEdge = TRIGGER_EDGE_NEGATIVE;
    record.triggers[0] = { 1, 1, 2e-6, 1e-6, 0.0015, 0 };
    record.triggers[1] = { 0, 0, 0.5, 0.0001, 0.0002, 0 };
    record.voltages[0] = { 1, 24.9, 0.0, 0.0 };
    record.currents[0] = { 1, 1.2345, 0.0, 0.0 };
    record.currents[1] = { 255, 0.0004, 0.0, 0.0 };
    record.runningMode = RUNNING_MODE_SOFTWARE_TRIGGER;

    // The order is: edge; then each trigger's PT and PN; each voltage's PO; each current's PC and
    // PI; then the running mode; then "SP". A voltage of 24.9 is sent as 24. A current of 1.2345 A
    // is sent as 1235, and 0.0004 A as 0. A 0.5 s delay is sent as 500000.
    const QList<QByteArray> expected = {
        "PE#1\r",
        "PT#0#2#1#1500\rPN#0#1\r",
        "PT#1#500000#100#200\rPN#1#0\r",
        "PO#0#24#1\r",
        "PC#0#1235\rPI#0#1\r",
        "PC#1#0\rPI#1#255\r",
        "PM#0#3\r",
        "SP\r",
    };
    EXPECT_EQ(NetworkProtocol::FormatParamsWrite(record, Units()), expected);
}

TEST(NetworkProtocol, RunningModeCodes)
{
    // RUNNING_MODE_TRIGGER has no code of its own and is written as 0, the same as off.
    const struct { quint32 mode; const char* line; } cases[] = {
        { RUNNING_MODE_OFF, "PM#0#0\r" },
        { RUNNING_MODE_EXTERNAL_TRIGGER, "PM#0#1\r" },
        { RUNNING_MODE_CONTINUOUS, "PM#0#2\r" },
        { RUNNING_MODE_SOFTWARE_TRIGGER, "PM#0#3\r" },
        { RUNNING_MODE_EXTERNAL_SWITCH, "PM#0#4\r" },
        { RUNNING_MODE_INTERNAL_TRIGGER, "PM#0#5\r" },
        { RUNNING_MODE_TRIGGER, "PM#0#0\r" },
    };
    for (const auto& c : cases) {
        // With no triggers or outputs, only three lines remain: edge, running mode and "SP".
        NetworkParamsData record = Record(0, 0, 0);
        record.runningMode = c.mode;
        const QList<QByteArray> writes = NetworkProtocol::FormatParamsWrite(record, Units());
        ASSERT_EQ(writes.size(), 3);
        EXPECT_EQ(writes[0], QByteArray("PE#0\r"));
        EXPECT_EQ(writes[1], QByteArray(c.line)) << c.mode;
    }
}

TEST(NetworkProtocol, CountsAreRoundedAndHeldInRange)
{
    // 1.2345 / 0.001 is 1234.5, which rounds to 1235. Negative input and NaN give 0, and 1e12 s at
    // 1e-6 is clamped to the 32-bit maximum.
    EXPECT_EQ(NetworkProtocol::ToCounts(1.2345, 0.001), 1235u);
    EXPECT_EQ(NetworkProtocol::ToCounts(0.0004, 0.001), 0u);
    EXPECT_EQ(NetworkProtocol::ToCounts(0.0015, 1e-6), 1500u);
    EXPECT_EQ(NetworkProtocol::ToCounts(-1.0, 0.001), 0u);
    EXPECT_EQ(NetworkProtocol::ToCounts(1e12, 1e-6), 0xFFFFFFFFu);
    EXPECT_EQ(NetworkProtocol::ToCounts(std::nan(""), 1e-6), 0u);
}

// One "N#" line per trigger, with its active flag. A software trigger is "XT#" plus the index.
// Read transactions map to request lines, while a write transaction has none and gives an empty
// array.
TEST(NetworkProtocol, TriggerActiveAndSoftwareTriggerWrites)
{
    NetworkParamsData record = Record(3, 0, 0);
    record.triggers[0].active = 1;
    record.triggers[1].active = 0;
    record.triggers[2].active = 1;
    const QList<QByteArray> expected = { "N#0#1\r", "N#1#0\r", "N#2#1\r" };
    EXPECT_EQ(NetworkProtocol::FormatTriggerActiveWrite(record), expected);
    EXPECT_EQ(NetworkProtocol::FormatSoftwareTrigger(7), QByteArray("XT#7\r"));
    EXPECT_EQ(NetworkProtocol::ReadRequest(TRANSACTION_READ_ALL), QByteArray("RA\r"));
    EXPECT_EQ(NetworkProtocol::ReadRequest(TRANSACTION_READ_TRIGGER_ACTIVE), QByteArray("RN\r"));
    EXPECT_TRUE(NetworkProtocol::ReadRequest(TRANSACTION_WRITE_PARAMS).isEmpty());
}

} // namespace
