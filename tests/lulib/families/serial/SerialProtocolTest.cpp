/*
 * Tests the serial protocol helpers: parsing reply lines into SerialParamsData, ResetParams, the
 * write command list, the running mode codes and the seconds-to-ticks conversion. A reply line is
 * a key, '#', one or two values and '\r'. ParseReplyLine returns REPLY_VALUE when a field was
 * stored, REPLY_REPORT_END for the Y line that names the model, and REPLY_IGNORED otherwise.
 * Parsing tolerates bad input: bad numbers become zero, byte fields keep their low 8 bits, and
 * unknown keys or out-of-range indexes change nothing.
 */
#include "families/serial/CSerialProtocol.h"
#include "interfaces/LuTypes.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace lulib;

namespace {

// The six entries give the C lines channels 0 to 5 to write into; the C#6 line in the test below
// is ignored because of this length.
SerialParamsData SixChannels()
{
    SerialParamsData params;
    params.currentCodes = QList<quint8>(6, 0);
    return params;
}

TEST(SerialProtocol, ReportOfSixChannels)
{
    SerialParamsData params = SixChannels();
    // S#3 sets a high-range mask of 3. M#2 means continuous mode and R#1 a negative edge. IC#12.7
    // is stored as 12. ID#1 and ID#2 fill analogId[0] and analogId[1].
    const char* lines[] = {"C#0#12\r", "C#1#40\r", "C#2#60\r", "C#3#80\r", "C#4#100\r", "C#5#200\r",
                           "S#3\r", "U#74\r", "D#100\r", "N#50\r", "F#1000\r", "M#2\r", "R#1\r",
                           "E#7\r", "T#31.5\r", "IVI#490\r", "IVO#300.5\r", "IC#12.7\r", "ID#1#9\r", "ID#2#200\r"};
    for (const char* line : lines)
        EXPECT_EQ(CSerialProtocol::ParseReplyLine(QString::fromLatin1(line), params, nullptr),
                  CSerialProtocol::REPLY_VALUE) << line;
    EXPECT_EQ(params.currentCodes, (QList<quint8>{12, 40, 60, 80, 100, 200}));
    EXPECT_EQ(params.highRangeMask, 3);
    EXPECT_EQ(params.voltageCode, 74);
    EXPECT_EQ(params.delayTime, 100u);
    EXPECT_EQ(params.onTime, 50u);
    EXPECT_EQ(params.offTime, 1000u);
    EXPECT_EQ(params.runningMode, RUNNING_MODE_CONTINUOUS);
    EXPECT_EQ(params.triggerEdge, TRIGGER_EDGE_NEGATIVE);
    EXPECT_EQ(params.faultCode, 7);
    EXPECT_DOUBLE_EQ(params.temperature, 31.5);
    EXPECT_DOUBLE_EQ(params.inputVoltageReading, 490.0);
    EXPECT_DOUBLE_EQ(params.outputVoltageReading, 300.5);
    EXPECT_EQ(params.icValue, 12);
    EXPECT_EQ(params.analogId[0], 9);
    EXPECT_EQ(params.analogId[1], 200);

    QString model;
    // Only the Y line ends a report; it writes the model text through the pointer.
    EXPECT_EQ(CSerialProtocol::ParseReplyLine("Y#LU6\r", params, &model), CSerialProtocol::REPLY_REPORT_END);
    EXPECT_EQ(model, "LU6");
}

struct ModeLine
{
    const char* line;
    quint32 mode;
};

TEST(SerialProtocol, RunningModeAndEdgeLines)
{
    // 257 keeps its low byte 1 and so reads as external trigger, while 7 and the unparsable x both
    // read as off.
    const ModeLine modes[] = {{"M#0\r", RUNNING_MODE_OFF}, {"M#1\r", RUNNING_MODE_EXTERNAL_TRIGGER},
                              {"M#2\r", RUNNING_MODE_CONTINUOUS}, {"M#3\r", RUNNING_MODE_SOFTWARE_TRIGGER},
                              {"M#7\r", RUNNING_MODE_OFF}, {"M#257\r", RUNNING_MODE_EXTERNAL_TRIGGER},
                              {"M#x\r", RUNNING_MODE_OFF}};
    for (const ModeLine& m : modes) {
        SerialParamsData params = SixChannels();
        // Each case starts from the same value, so a line that parses to off is told apart only
        // through the expected mode.
        params.runningMode = 0;
        CSerialProtocol::ParseReplyLine(m.line, params, nullptr);
        EXPECT_EQ(params.runningMode, m.mode) << m.line;
    }
    SerialParamsData params = SixChannels();
    CSerialProtocol::ParseReplyLine("R#0\r", params, nullptr);
    EXPECT_EQ(params.triggerEdge, TRIGGER_EDGE_POSITIVE);
    // Any nonzero value means negative. 256 keeps its low byte 0, so it reads as positive.
    CSerialProtocol::ParseReplyLine("R#5\r", params, nullptr);
    EXPECT_EQ(params.triggerEdge, TRIGGER_EDGE_NEGATIVE);
    CSerialProtocol::ParseReplyLine("R#256\r", params, nullptr);
    EXPECT_EQ(params.triggerEdge, TRIGGER_EDGE_POSITIVE);
}

TEST(SerialProtocol, LinesThatChangeNothing)
{
    // Covers channels outside 0 to 5, analog ids outside 1 and 2, keys without '#', unknown keys,
    // a bare '\r', a line without '\r' and an empty line.
    const char* lines[] = {"C#6#10\r", "C#-1#10\r", "ID#3#5\r", "ID#0#5\r", "CX0#1\r", "DX5\r", "IVX#3\r",
                           "Q#1\r", "\r", "D", "", "Z#5\r", "P#0\r"};
    for (const char* line : lines) {
        SerialParamsData params = SixChannels();
        // Only the currents, delay and analog ids are compared against this copy.
        const SerialParamsData before = params;
        EXPECT_EQ(CSerialProtocol::ParseReplyLine(QString::fromLatin1(line), params, nullptr),
                  CSerialProtocol::REPLY_IGNORED) << line;
        EXPECT_EQ(params.currentCodes, before.currentCodes) << line;
        EXPECT_EQ(params.delayTime, before.delayTime) << line;
        EXPECT_EQ(params.analogId[0], 0) << line;
        EXPECT_EQ(params.analogId[1], 0) << line;
    }
}

TEST(SerialProtocol, BadNumbersCountAsZeroAndBytesKeepTheirLowBits)
{
    SerialParamsData params = SixChannels();
    params.delayTime = 5;
    // The old delay of 5 is overwritten with 0 rather than kept.
    CSerialProtocol::ParseReplyLine("D#abc\r", params, nullptr);
    EXPECT_EQ(params.delayTime, 0u);
    // 330 & 0xFF = 74.
    CSerialProtocol::ParseReplyLine("U#330\r", params, nullptr);
    EXPECT_EQ(params.voltageCode, 330 & 0xFF);
    // Both nan and 1e30 are stored as an IC value of 0.
    CSerialProtocol::ParseReplyLine("IC#nan\r", params, nullptr);
    EXPECT_EQ(params.icValue, 0);
    CSerialProtocol::ParseReplyLine("IC#1e30\r", params, nullptr);
    EXPECT_EQ(params.icValue, 0);
    CSerialProtocol::ParseReplyLine("T# 40 \r", params, nullptr);
    EXPECT_DOUBLE_EQ(params.temperature, 40.0);
}

TEST(SerialProtocol, FirmwareAndModelTextsAreSimplified)
{
    SerialParamsData params = SixChannels();
    // Runs of inner spaces collapse to one, and both ends are trimmed: "  1.2   b " gives "1.2 b".
    CSerialProtocol::ParseReplyLine("V#  1.2   b \r", params, nullptr);
    EXPECT_EQ(params.firmwareVersion, "1.2 b");
    QString model;
    EXPECT_EQ(CSerialProtocol::ParseReplyLine("Y# LU1 \r", params, &model), CSerialProtocol::REPLY_REPORT_END);
    EXPECT_EQ(model, "LU1");
    EXPECT_TRUE(CSerialProtocol::IsFamilyModel(model));
    CSerialProtocol::ParseReplyLine("Y#ENLUX\r", params, &model);
    EXPECT_FALSE(CSerialProtocol::IsFamilyModel(model));
}

TEST(SerialProtocol, ResetKeepsListLengthAndFirmware)
{
    SerialParamsData params = SixChannels();
    params.currentCodes[3] = 9;
    params.firmwareVersion = "2.0";
    params.runningMode = RUNNING_MODE_CONTINUOUS;
    params.triggerEdge = TRIGGER_EDGE_NEGATIVE;
    params.temperature = 30.0;
    // Clears the values but keeps the six-entry list length and the firmware text.
    params.ResetParams();
    EXPECT_EQ(params.currentCodes, QList<quint8>(6, 0));
    EXPECT_EQ(params.firmwareVersion, "2.0");
    EXPECT_EQ(params.runningMode, RUNNING_MODE_OFF);
    EXPECT_EQ(params.triggerEdge, TRIGGER_EDGE_POSITIVE);
    EXPECT_EQ(params.temperature, 0.0);
}

TEST(SerialProtocol, WriteCommandsInDeviceOrder)
{
    SerialParamsData params = SixChannels();
    params.delayTime = 100;
    params.onTime = 0x10032;  // only the low 16 bits travel
    params.offTime = 1000;
    params.highRangeMask = 3;
    params.currentCodes = {12, 40, 60, 80, 100, 200};
    params.voltageCode = 74;
    params.triggerEdge = TRIGGER_EDGE_NEGATIVE;
    params.runningMode = RUNNING_MODE_SOFTWARE_TRIGGER;
    // Order: delay, on and off times, range mask, one C line per channel, voltage, edge, then
    // mode. An on time of 0x10032 keeps 0x0032 = 50.
    const QList<QByteArray> expected = {"D#100\r", "N#50\r", "F#1000\r", "S#3\r", "C#0#12\r", "C#1#40\r",
                                        "C#2#60\r", "C#3#80\r", "C#4#100\r", "C#5#200\r", "U#74\r",
                                        "R#1\r", "M#3\r"};
    EXPECT_EQ(CSerialProtocol::WriteCommands(params), expected);
}

TEST(SerialProtocol, RunningModeCodesSent)
{
    EXPECT_EQ(CSerialProtocol::RunningModeToCode(RUNNING_MODE_OFF), 0u);
    EXPECT_EQ(CSerialProtocol::RunningModeToCode(RUNNING_MODE_EXTERNAL_TRIGGER), 1u);
    EXPECT_EQ(CSerialProtocol::RunningModeToCode(RUNNING_MODE_CONTINUOUS), 2u);
    EXPECT_EQ(CSerialProtocol::RunningModeToCode(RUNNING_MODE_SOFTWARE_TRIGGER), 3u);
    // Internal trigger has no code of its own and is sent as 0, like off.
    EXPECT_EQ(CSerialProtocol::RunningModeToCode(RUNNING_MODE_INTERNAL_TRIGGER), 0u);
    SerialParamsData params;
    params.triggerEdge = TRIGGER_EDGE_POSITIVE;
    // Default params hold no current codes, so there are no C lines and R is the sixth command
    // after D, N, F, S and U.
    EXPECT_EQ(CSerialProtocol::WriteCommands(params).at(5), "R#0\r");
}

TEST(SerialProtocol, EveryTickCountSurvivesTheRoundTrip)
{
    // Every count from 0 to 65000 at 1 µs per tick must come back exactly, even where ticks * 1e-6
    // lands just below the whole number.
    for (quint32 ticks = 0; ticks <= 65000; ++ticks)
        ASSERT_EQ(CSerialProtocol::SecondsToTicks(ticks * 1e-6, 1e-6), ticks);
    // 1.9 ticks truncates to 1 rather than rounding to 2. Negative and NaN seconds give 0.
    EXPECT_EQ(CSerialProtocol::SecondsToTicks(1.9e-6, 1e-6), 1u);
    EXPECT_EQ(CSerialProtocol::SecondsToTicks(-1.0, 1e-6), 0u);
    EXPECT_EQ(CSerialProtocol::SecondsToTicks(std::nan(""), 1e-6), 0u);
}

} // namespace
