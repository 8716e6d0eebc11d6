#include "lighthead/CLightheadLEDCircuit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using lulib::CLightheadLEDCircuit;
using lulib::CLightheadLEDData;
using lulib::IRangeValue;

namespace {

// s = 3, p = 2, Uf = 3 V, Rf = 1 ohm, Pdc = 1.5 W, tau = 10 ms.
CLightheadLEDData Example()
{
    CLightheadLEDData d;
    d.description = "WHITE";
    d.first_channel = 2;
    d.joined_channel_count = 3;
    d.serial_count = 3;
    d.parallel_count = 2;
    d.led_uf = 3.0;
    d.led_rf = 1.0;
    d.led_max_dc_current = 0.5;
    d.led_max_pulse_current = 2.0;
    d.led_max_dc_power = 1.5;
    d.led_rc_thermal = 0.01;
    d.led_max_on_time = 0.005;
    return d;
}

void ExpectRange(IRangeValue* range, double min, double max)
{
    ASSERT_NE(range, nullptr);
    EXPECT_DOUBLE_EQ(range->GetMin(), min);
    EXPECT_NEAR(range->GetMax(), max, 1e-9 * std::fabs(max));
    EXPECT_DOUBLE_EQ(range->GetValue(), min);
}

const double kTolerance = 1e-9;

} // namespace

TEST(CLightheadLEDCircuit, RangesOfTheExample)
{
    CLightheadLEDCircuit c(Example());
    EXPECT_EQ(c.GetDescription(), QStringLiteral("WHITE"));
    EXPECT_EQ(c.GetJoinedChannels(), (QList<int>{2, 3, 4}));
    ExpectRange(c.GetPulseCurrentRange(), 0.0, 4.0);  // p * 2 A, below the thermal limit
    ExpectRange(c.GetDCCurrentRange(), 0.0, 1.0);
    ExpectRange(c.GetOnTimeRange(), 0.0, 0.005);
    ExpectRange(c.GetOffTimeRange(), 0.0, 0.03);      // 3 tau
    ExpectRange(c.GetVoltageRange(), 0.0, 15.0);      // (4 / 2 * 1 + 3) * 3
}

TEST(CLightheadLEDCircuit, ThermalLimitLowersThePulseRange)
{
    CLightheadLEDData d = Example();
    d.led_max_pulse_current = 50.0;
    CLightheadLEDCircuit c(d);
    // For 10 us pulses and 30 ms pauses:
    // P = 1.5 * (1 - exp(-3.001)) / (1 - exp(-0.001)), i = (sqrt(4 P + 9) - 3) / 2, times p.
    ExpectRange(c.GetPulseCurrentRange(), 0.0, 72.587217346);
    // The voltage range comes from the pulse maximum before the thermal limit.
    ExpectRange(c.GetVoltageRange(), 0.0, (100.0 / 2 + 3.0) * 3);
}

TEST(CLightheadLEDCircuit, VoltageAndCurrent)
{
    CLightheadLEDCircuit c(Example());
    EXPECT_DOUBLE_EQ(c.CalcVoltage(0.5), 9.75);
    EXPECT_DOUBLE_EQ(c.CalcCurrent(9.75), 0.5);
    EXPECT_DOUBLE_EQ(c.CalcVoltage(0.0), 9.0);
    EXPECT_DOUBLE_EQ(c.CalcCurrent(9.0), 0.0);
}

TEST(CLightheadLEDCircuit, MaxPulseCurrent)
{
    CLightheadLEDCircuit c(Example());
    // P = 1.5 * (1 - e^-1) / (1 - e^-0.1) = 9.9637 W, i = 1.9948 A per string.
    EXPECT_NEAR(c.CalcMaxPulseCurrent(0.001, 0.009), 3.98964920205, kTolerance);
    // Long pauses allow more than the pulse range: limited to it.
    EXPECT_DOUBLE_EQ(c.CalcMaxPulseCurrent(0.001, 1.0), 4.0);
    // An on time of 0 or above the maximum on time gives the lower bound.
    EXPECT_DOUBLE_EQ(c.CalcMaxPulseCurrent(0.0, 0.009), 0.0);
    EXPECT_DOUBLE_EQ(c.CalcMaxPulseCurrent(0.006, 0.009), 0.0);
    EXPECT_GT(c.CalcMaxPulseCurrent(0.005, 0.009), 0.0);
}

TEST(CLightheadLEDCircuit, MaxOnTime)
{
    CLightheadLEDCircuit c(Example());
    // I = 3 A: i = 1.5 A, P = 6.75 W, q = 4.5;
    // t = -0.01 * ln((1 - 4.5) / (exp(-0.9) - 4.5)).
    EXPECT_NEAR(c.CalcMaxOnTime(3.0, 0.009), 0.00156620364035, kTolerance);
    // The pause is limited to the off time range (30 ms) first.
    EXPECT_DOUBLE_EQ(c.CalcMaxOnTime(3.0, 1.0), c.CalcMaxOnTime(3.0, 0.03));
    // q <= 1: the LED never exceeds its DC power, any pulse length goes.
    EXPECT_DOUBLE_EQ(c.CalcMaxOnTime(0.6, 0.0), 0.005);
    // Inverse of the maximum pulse current.
    EXPECT_NEAR(c.CalcMaxOnTime(3.98964920205, 0.009), 0.001, 1e-9);
}

TEST(CLightheadLEDCircuit, MinOffTime)
{
    CLightheadLEDCircuit c(Example());
    // I = 3 A, q = 4.5: t = -0.01 * ln((1 - 4.5) / exp(-0.1) + 4.5).
    EXPECT_NEAR(c.CalcMinOffTime(3.0, 0.001), 0.00459021297647, kTolerance);
    // Inverse of the maximum on time.
    EXPECT_NEAR(c.CalcMinOffTime(3.0, 0.00156620364035), 0.009, 1e-9);
    // The current is limited to the pulse range (4 A: q = 10 / 1.5).
    EXPECT_NEAR(c.CalcMinOffTime(10.0, 0.001), 0.00906262522276, kTolerance);
    // q <= 1: no pause needed.
    EXPECT_DOUBLE_EQ(c.CalcMinOffTime(0.6, 0.005), 0.0);
    EXPECT_DOUBLE_EQ(c.CalcMinOffTime(0.0, 0.005), 0.0);
    // A pulse of 4 ms at q = 4.5 is more than any pause can make up for:
    // the longest pause allowed, not NaN.
    const double tooLong = c.CalcMinOffTime(3.0, 0.004);
    EXPECT_FALSE(std::isnan(tooLong));
    EXPECT_DOUBLE_EQ(tooLong, 0.03);
}

TEST(CLightheadLEDCircuit, DegenerateDescriptions)
{
    // Rf = 0: no current from a voltage and a pulse range of [0, 0].
    CLightheadLEDData d = Example();
    d.led_rf = 0.0;
    CLightheadLEDCircuit noRf(d);
    EXPECT_DOUBLE_EQ(noRf.CalcCurrent(12.0), 0.0);
    EXPECT_DOUBLE_EQ(noRf.GetPulseCurrentRange()->GetMax(), 0.0);
    EXPECT_DOUBLE_EQ(noRf.GetDCCurrentRange()->GetMax(), 1.0);

    // Pdc = 0, tau = 0 or a maximum on time below 10 us: pulse range [0, 0].
    for (int variant = 0; variant < 3; ++variant) {
        CLightheadLEDData e = Example();
        if (variant == 0)
            e.led_max_dc_power = 0.0;
        else if (variant == 1)
            e.led_rc_thermal = 0.0;
        else
            e.led_max_on_time = 0.000009;
        CLightheadLEDCircuit circuit(e);
        EXPECT_DOUBLE_EQ(circuit.GetPulseCurrentRange()->GetMax(), 0.0) << "variant " << variant;
    }

    // Pdc = 0 leaves the thermal calculations at 0.
    CLightheadLEDData noPower = Example();
    noPower.led_max_dc_power = 0.0;
    CLightheadLEDCircuit cold(noPower);
    EXPECT_DOUBLE_EQ(cold.CalcMaxOnTime(1.0, 0.01), 0.0);
    EXPECT_DOUBLE_EQ(cold.CalcMinOffTime(1.0, 0.001), 0.0);

    // p = 0: no current at all.
    CLightheadLEDData noStrings = Example();
    noStrings.parallel_count = 0;
    CLightheadLEDCircuit empty(noStrings);
    EXPECT_DOUBLE_EQ(empty.GetPulseCurrentRange()->GetMax(), 0.0);
    EXPECT_DOUBLE_EQ(empty.GetDCCurrentRange()->GetMax(), 0.0);
}

TEST(CLightheadLEDCircuit, JoinedChannels)
{
    struct Case
    {
        int first;
        int count;
        qsizetype size;
        int front;
        int back;
    };
    const Case cases[] = {
        {2, 3, 3, 2, 4},
        {0, 1, 1, 0, 0},
        {5, 0, 0, 0, 0},
        {5, -4, 0, 0, 0},
        {0, 100000, 256, 0, 255},  // never more than a lighthead can have
        {std::numeric_limits<int>::max() - 1, 5, 2, std::numeric_limits<int>::max() - 1,
         std::numeric_limits<int>::max()},
    };
    for (const Case& k : cases) {
        CLightheadLEDData d = Example();
        d.first_channel = k.first;
        d.joined_channel_count = k.count;
        CLightheadLEDCircuit c(d);
        const QList<int> channels = c.GetJoinedChannels();
        ASSERT_EQ(channels.size(), k.size) << k.first << " + " << k.count;
        if (k.size > 0) {
            EXPECT_EQ(channels.front(), k.front);
            EXPECT_EQ(channels.back(), k.back);
        }
    }
}

TEST(CLightheadLEDCircuit, RangesBelongToTheCircuit)
{
    CLightheadLEDCircuit c(Example());
    c.GetDCCurrentRange()->SetValue(0.7);
    EXPECT_DOUBLE_EQ(c.GetDCCurrentRange()->GetValue(), 0.7);
    c.GetDCCurrentRange()->SetValue(5.0);
    EXPECT_DOUBLE_EQ(c.GetDCCurrentRange()->GetValue(), 1.0);
    EXPECT_EQ(c.GetDCCurrentRange(), c.GetDCCurrentRange());
    EXPECT_NE(static_cast<void*>(c.GetOnTimeRange()), static_cast<void*>(c.GetOffTimeRange()));
}
