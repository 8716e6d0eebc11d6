/*
 * Runs CParamsCheck over CParamsTestController setups to pin how it corrects parameters: sharing
 * of trigger indices within a circuit, reset of invalid triggers, current limits per running mode,
 * lengthening of off times, and channels outside any circuit. Each test sizes a controller by
 * current outputs, voltage outputs and trigger inputs, then adds LED circuits by first channel and
 * channel count. It sets currents and timings, runs one check and reads back the corrected values.
 */
#include "ParamsTestController.h"

#include "controller/CParamsCheck.h"

#include <gtest/gtest.h>

namespace lulib {
namespace {

using test::CParamsTestController;
using test::LedCircuit;

// Builds a checker on the controller and runs it once; the checker is a temporary, so nothing
// carries over between calls.
void Check(CParamsTestController& controller)
{
    CParamsCheck(controller).Run();
}

// The first channel's trigger index, 1, is copied to every channel of its circuit.
TEST(CParamsCheck, ChannelsOfACircuitShareTheFirstChannelsTrigger)
{
    CParamsTestController controller(2, 1, 2);
    controller.AddCircuit(LedCircuit(0, 2));
    controller.SetTriggerIndex(0, 1);
    controller.SetTriggerIndex(1, 0);
    Check(controller);
    EXPECT_EQ(controller.GetTriggerIndex(0), 1);
    EXPECT_EQ(controller.GetTriggerIndex(1), 1);
}

// A trigger index beyond the two inputs sets every channel of the circuit to -1, and the currents
// are only averaged: 3.0 and 1.0 become 2.0 each.
TEST(CParamsCheck, AnInvalidTriggerOnlyEvensTheCurrentsOut)
{
    CParamsTestController controller(2, 1, 2);
    controller.AddCircuit(LedCircuit(0, 2));
    controller.SetTriggerIndex(0, 5);
    controller.SetCurrent(0, 3.0);
    controller.SetCurrent(1, 1.0);
    Check(controller);
    EXPECT_EQ(controller.GetTriggerIndex(0), -1);
    EXPECT_EQ(controller.GetTriggerIndex(1), -1);
    // Far above the circuit's pulse limit, yet only shared.
    EXPECT_DOUBLE_EQ(controller.Current(0), 2.0);
    EXPECT_DOUBLE_EQ(controller.Current(1), 2.0);
}

// In these three modes, the circuit's summed current is held to its DC maximum and split evenly:
// 0.8 + 0.6 = 1.4 exceeds 1.0, so each channel gets 0.5.
TEST(CParamsCheck, ContinuousModesHoldTheSumToTheDCLimit)
{
    for (quint32 mode : { RUNNING_MODE_CONTINUOUS, RUNNING_MODE_EXTERNAL_SWITCH, RUNNING_MODE_TRIGGER }) {
        CParamsTestController controller(2, 1, 1);
        CLightheadLEDData data = LedCircuit(0, 2);
        data.led_max_dc_current = 1.0;
        controller.AddCircuit(data);
        controller.SetRunningMode(mode);
        controller.SetCurrent(0, 0.8);
        controller.SetCurrent(1, 0.6);
        Check(controller);
        EXPECT_DOUBLE_EQ(controller.Current(0), 0.5) << mode;
        EXPECT_DOUBLE_EQ(controller.Current(1), 0.5) << mode;
    }
}

// The expected current comes from the circuit's own limits: the requested 5.0 is bounded by the
// pulse range and by the maximum pulse current for a 0.002 on time and the longest allowed off
// time.
TEST(CParamsCheck, PulsedModesHoldTheSumToThePulseAndThermalLimits)
{
    for (quint32 mode : { RUNNING_MODE_EXTERNAL_TRIGGER, RUNNING_MODE_SOFTWARE_TRIGGER, RUNNING_MODE_INTERNAL_TRIGGER }) {
        CParamsTestController controller(1, 1, 1);
        ILuLightheadCircuit* circuit = controller.AddCircuit(LedCircuit(0, 1));
        controller.SetRunningMode(mode);
        controller.SetCurrent(0, 5.0);
        controller.GetTriggerOnTime(0)->SetValue(0.002);
        controller.GetTriggerOffTime(0)->SetValue(0.0001);
        controller.GetTriggerDelayTime(0)->SetValue(0.00005);

        // The longest off time used is the circuit's maximum, capped at 1.0.
        const double offMax = std::min(circuit->GetOffTimeRange()->GetMax(), 1.0);
        const double expected = std::min(circuit->GetPulseCurrentRange()->LimitRange(5.0),
                                         circuit->CalcMaxPulseCurrent(0.002, offMax));
        // The minimum off time for that current must exceed off plus delay, which forces the check
        // to lengthen the off time.
        const double minOff = circuit->CalcMinOffTime(expected, 0.002);
        ASSERT_GT(minOff, 0.0001 + 0.00005);
        Check(controller);
        EXPECT_DOUBLE_EQ(controller.Current(0), expected) << mode;
        EXPECT_DOUBLE_EQ(controller.GetTriggerOnTime(0)->GetValue(), 0.002) << mode;
        // The off time is raised to the minimum less the delay, so off plus delay equals the
        // minimum exactly, while the on time is kept.
        EXPECT_DOUBLE_EQ(controller.GetTriggerOffTime(0)->GetValue(), minOff - 0.00005) << mode;
    }
}

// With a small current and a 0.5 off time, nothing needs correcting.
TEST(CParamsCheck, OffTimeStaysWhenItIsLongEnough)
{
    CParamsTestController controller(1, 1, 1);
    controller.AddCircuit(LedCircuit(0, 1));
    controller.SetRunningMode(RUNNING_MODE_SOFTWARE_TRIGGER);
    controller.SetCurrent(0, 0.1);
    controller.GetTriggerOnTime(0)->SetValue(0.001);
    controller.GetTriggerOffTime(0)->SetValue(0.5);
    Check(controller);
    EXPECT_DOUBLE_EQ(controller.Current(0), 0.1);
    EXPECT_DOUBLE_EQ(controller.GetTriggerOffTime(0)->GetValue(), 0.5);
}

// A 0.5 on time is treated like DC, so 0.9 is cut to 0.3 while the on time itself is kept.
TEST(CParamsCheck, AnOnTimeBeyondTheCircuitsPulsesIsHeldLikeDC)
{
    CParamsTestController controller(1, 1, 1);
    controller.AddCircuit(LedCircuit(0, 1));
    controller.SetCurrent(0, 0.9);
    controller.GetTriggerOnTime(0)->SetValue(0.5);
    Check(controller);
    EXPECT_DOUBLE_EQ(controller.Current(0), 0.3);
    EXPECT_DOUBLE_EQ(controller.GetTriggerOnTime(0)->GetValue(), 0.5);
}

// Channels 1 and 2 belong to no circuit and drop to their minimum, 0.0 here, while channel 0 keeps
// 0.2.
TEST(CParamsCheck, ChannelsThatFeedNoCircuitGoToTheirMinimum)
{
    CParamsTestController controller(3, 1, 1);
    controller.AddCircuit(LedCircuit(0, 1));
    controller.SetRunningMode(RUNNING_MODE_CONTINUOUS);
    for (int channel = 0; channel < 3; ++channel)
        controller.SetCurrent(channel, 0.2);
    Check(controller);
    EXPECT_DOUBLE_EQ(controller.Current(0), 0.2);
    EXPECT_DOUBLE_EQ(controller.Current(1), 0.0);
    EXPECT_DOUBLE_EQ(controller.Current(2), 0.0);
}

// With the running mode off, or without any lighthead, the check changes nothing: even a current
// of 7.0, a trigger index of 9 and a 0.9 on time stay.
TEST(CParamsCheck, NothingChangesWhenOffOrWithoutLighthead)
{
    CParamsTestController withLighthead(2, 1, 1);
    withLighthead.AddCircuit(LedCircuit(0, 1));
    withLighthead.SetRunningMode(RUNNING_MODE_OFF);
    CParamsTestController withoutLighthead(2, 1, 1);
    withoutLighthead.SetRunningMode(RUNNING_MODE_CONTINUOUS);
    for (CParamsTestController* controller : { &withLighthead, &withoutLighthead }) {
        controller->SetCurrent(0, 7.0);
        controller->SetCurrent(1, 6.0);
        controller->SetTriggerIndex(1, 9);
        controller->GetTriggerOnTime(0)->SetValue(0.9);
        Check(*controller);
        EXPECT_DOUBLE_EQ(controller->Current(0), 7.0);
        EXPECT_DOUBLE_EQ(controller->Current(1), 6.0);
        EXPECT_EQ(controller->GetTriggerIndex(1), 9);
        EXPECT_DOUBLE_EQ(controller->GetTriggerOnTime(0)->GetValue(), 0.9);
    }
}

TEST(CParamsCheck, TheLimitedShareReachesExactlyTheSummedChannels)
{
    // A circuit that begins before channel 0 (a definition file with a
    // negative channel count in front of it): only channel 0 exists and is
    // summed, and channel 0 must get the limited share.
    CParamsTestController controller(2, 1, 1);
    // Covers channels -1 and 0, but only channel 0 exists.
    controller.AddCircuit(LedCircuit(-1, 2));
    controller.AddCircuit(LedCircuit(1, 1));
    controller.SetRunningMode(RUNNING_MODE_CONTINUOUS);
    controller.SetCurrent(0, 0.9);
    controller.SetCurrent(1, 0.9);
    Check(controller);
    // Both channels end at 0.3, channel 0 from the clipped circuit and channel 1 from its own
    // circuit.
    EXPECT_DOUBLE_EQ(controller.Current(0), 0.3);
    EXPECT_DOUBLE_EQ(controller.Current(1), 0.3);
}

// A circuit starting at channel 4 lies wholly beyond the single output, so it must leave channel 0
// alone.
TEST(CParamsCheck, CircuitBeyondTheOutputsChangesNoCurrent)
{
    CParamsTestController controller(1, 1, 1);
    controller.AddCircuit(LedCircuit(0, 1));
    controller.AddCircuit(LedCircuit(4, 2));
    controller.SetRunningMode(RUNNING_MODE_CONTINUOUS);
    controller.SetCurrent(0, 0.2);
    Check(controller);
    EXPECT_DOUBLE_EQ(controller.Current(0), 0.2);
}

} // namespace
} // namespace lulib
