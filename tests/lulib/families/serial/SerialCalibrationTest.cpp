/*
 * Checks the serial family's current and voltage conversions, built from a table of model
 * constants, against worked values for LU1 and LU6. CurrentToRaw and RawToCurrent work on
 * unrounded milliamperes, while CurrentToCode and CodeToCurrent work on the byte sent to the
 * device in steps of STEP amperes and choose the low or high range.
 */
#include "families/serial/CSerialCalibration.h"
#include "interfaces/LuTypes.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <string>

using namespace lulib;

namespace {

const double LU1_CONSTANTS[CSerialCalibration::COUNT] = {3.85, -7.0, 17.16, 100.0, 13.0, 244.0, 0.0489, 0.0, 0.2289, -44.716};
const double LU6_CONSTANTS[CSerialCalibration::COUNT] = {1.95, -3.0, 17.204, 100.0, 13.0, 240.0, 0.0489, 0.0, 0.2289, -44.716};
const double STEP = 0.001;

// One current: the code and range it must encode to, and what that code reads back as after
// rounding to STEP.
struct CurrentVector
{
    const char* model;
    double amperes;
    int code;
    bool highRange;
    double readBack;
};

void PrintTo(const CurrentVector& c, std::ostream* os)
{
    *os << c.model << " " << c.amperes << " A";
}

class SerialCurrentVectors : public ::testing::TestWithParam<CurrentVector> {};

TEST_P(SerialCurrentVectors, CodeAndReadBack)
{
    const CurrentVector& v = GetParam();
    const CSerialCalibration cal(std::string(v.model) == "LU1" ? LU1_CONSTANTS : LU6_CONSTANTS);
    // Starts the flag opposite to the expected range, so the test fails unless CurrentToCode sets
    // it.
    bool high = !v.highRange;
    const quint8 code = cal.CurrentToCode(v.amperes, STEP, &high);
    EXPECT_EQ(code, v.code);
    EXPECT_EQ(high, v.highRange);
    EXPECT_NEAR(cal.CodeToCurrent(code, high, STEP), v.readBack, 1e-9);
}

// Worked: LU1 at 0.379 A is above the low range's 378 mA at code 100, so it goes high. (379 /
// 17.16 + 7) / 3.85 = 7.555 rounds to code 8, and 17.16 x (8 x 3.85 - 7) = 408.4 mA reads back as
// 0.408 A.
INSTANTIATE_TEST_SUITE_P(Calibration, SerialCurrentVectors, ::testing::Values(
    CurrentVector{"LU1", 0.1, 28, false, 0.101},
    CurrentVector{"LU1", 0.378, 100, false, 0.378},
    CurrentVector{"LU1", 0.379, 8, true, 0.408},
    CurrentVector{"LU1", 16.0, 244, true, 16.0},
    CurrentVector{"LU1", 0.0, 0, false, 0.0},
    CurrentVector{"LU6", 0.1, 53, false, 0.1},
    CurrentVector{"LU6", 1.0, 31, true, 0.988},
    CurrentVector{"LU6", 8.0, 240, true, 8.0},
    CurrentVector{"LU6", 0.0, 0, false, 0.0}));

TEST(SerialCalibration, UnroundedCodeAndSwitchPoint)
{
    const CSerialCalibration lu1(LU1_CONSTANTS);
    double high = 0.0;
    EXPECT_NEAR(lu1.CurrentToRaw(379.0, &high), 7.555, 0.001);
    EXPECT_EQ(high, 1.0);
    EXPECT_NEAR(lu1.RawToCurrent(100.0, 0.0), 378.0, 1e-9);
    const CSerialCalibration lu6(LU6_CONSTANTS);
    // LU6's low range reaches 100 x 1.95 - 3 = 192 mA at raw 100, and 192 mA stays in it.
    EXPECT_NEAR(lu6.RawToCurrent(100.0, 0.0), 192.0, 1e-9);
    EXPECT_EQ(lu6.CurrentToRaw(192.0, &high) > 0.0, true);
    EXPECT_EQ(high, 0.0);
}

TEST(SerialCalibration, LowCodesReadAsZero)
{
    // Codes 0 and 1 give negative low-range values, for example 1 x 3.85 - 7 for LU1, and these
    // read as zero.
    for (const auto* constants : {&LU1_CONSTANTS, &LU6_CONSTANTS}) {
        const CSerialCalibration cal(*constants);
        EXPECT_EQ(cal.CodeToCurrent(0, false, STEP), 0.0);
        EXPECT_EQ(cal.CodeToCurrent(1, false, STEP), 0.0);
    }
}

TEST(SerialCalibration, CodesOutsideAByteNeverReachTheLine)
{
    const CSerialCalibration cal(LU1_CONSTANTS);
    bool high = false;
    EXPECT_EQ(cal.CurrentToCode(1000.0, STEP, &high), 255);
    EXPECT_EQ(cal.CurrentToCode(-1.0, STEP, &high), 0);
    EXPECT_EQ(cal.CurrentToCode(std::nan(""), STEP, &high), 0);
}

TEST(SerialCalibration, MaximumCurrentPerRunningMode)
{
    const CSerialCalibration lu1(LU1_CONSTANTS);
    const CSerialCalibration lu6(LU6_CONSTANTS);
    for (quint32 mode : {RUNNING_MODE_OFF, RUNNING_MODE_EXTERNAL_TRIGGER, RUNNING_MODE_SOFTWARE_TRIGGER}) {
        EXPECT_NEAR(lu1.MaxCurrent(mode, STEP), 16.0, 1e-9);
        EXPECT_NEAR(lu6.MaxCurrent(mode, STEP), 8.0, 1e-9);
    }
    // In continuous mode the maximum is the high-range reading of code 13: 17.16 x (13 x 3.85 - 7)
    // = 738.7 mA for LU1 and 17.204 x (13 x 1.95 - 3) = 384.5 mA for LU6, each rounded to STEP.
    EXPECT_NEAR(lu1.MaxCurrent(RUNNING_MODE_CONTINUOUS, STEP), 0.739, 1e-9);
    EXPECT_NEAR(lu6.MaxCurrent(RUNNING_MODE_CONTINUOUS, STEP), 0.385, 1e-9);
}

TEST(SerialCalibration, VoltageReadings)
{
    const CSerialCalibration cal(LU1_CONSTANTS);
    // 500 x 0.0489 = 24.45 V.
    EXPECT_NEAR(cal.InputVoltage(500.0), 24.45, 1e-9);
    EXPECT_NEAR(cal.OutputVoltage(300.0), 0.2289 * 300.0 - 44.716, 1e-9);
}

} // namespace
