/*
 * Tests the timing and physical-output interfaces of the controller base: bounds checks on
 * trigger, current-output and voltage-output indices, the identity of returned range objects, how
 * the trigger edge is stored, and the lookup from an output channel to the lighthead circuit that
 * claims it. Before each test, the CTimingTest fixture sizes the controller to two current
 * outputs, one voltage output and one trigger input, and sets its ranges. It also keeps references
 * to both interfaces of that one controller. Fake lighthead and circuit classes supply only
 * joined-channel lists for the circuit lookup.
 */
#include "TestController.h"

#include "interfaces/ILuLighthead.h"

#include <gtest/gtest.h>

namespace lulib {
namespace {

using test::CTestController;

class CTimingTest : public ::testing::Test
{
protected:
    // With these counts, the only valid trigger and voltage index is 0, and the valid channels are
    // 0 and 1.
    void SetUp() override
    {
        m_controller.SetIOCounts(2, 1, 1);
        // The upper bound 3.0 is what a delay set to 10.0 comes back as in
        // RangeValuesAreTheRecordsOwn.
        m_controller.SetRanges(1.0, 3.0);
    }
    CTestController m_controller;
    // These references are initialised after m_controller because members are initialised in
    // declaration order.
    ILuTiming& m_timing = *m_controller.GetTiming();
    ILuPhysOutput& m_outputs = *m_controller.GetPhysOutput();
};

// Out-of-range indices give zero, false or null from the getters, and the setters ignore them.
TEST_F(CTimingTest, InvalidIndicesGiveEmptyAnswersAndChangeNothing)
{
    // Non-default values in the valid records let the end of the test detect any write that leaked
    // from an invalid index.
    m_controller.m_triggerInputs[0].eventCount = 9;
    m_controller.m_currentOutputs[1].loadCurrent = 0.5;
    m_controller.m_voltageOutputs[0].measuredVoltage = 24.0;
    // Index 1 is already out of range for the single trigger input and the single voltage output.
    for (int index : {-1, 1, 2, 100}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(m_timing.GetTriggerMode(index), 0u);
        EXPECT_EQ(m_timing.GetTriggerActive(index), 0u);
        EXPECT_EQ(m_timing.GetTriggerEventCount(index), 0u);
        EXPECT_EQ(m_timing.GetTriggerDelayTime(index), nullptr);
        EXPECT_EQ(m_timing.GetTriggerOnTime(index), nullptr);
        EXPECT_EQ(m_timing.GetTriggerOffTime(index), nullptr);
        EXPECT_EQ(m_outputs.GetVoltageOutputParams(index), nullptr);
        EXPECT_FALSE(m_outputs.GetVoltageOutputAutosense(index));
        EXPECT_EQ(m_outputs.GetVoltageOutputOptimal(index), 0.0);
        EXPECT_EQ(m_outputs.GetVoltageOutputMeasure(index), 0.0);
        m_timing.SetTriggerMode(index, 1);
        m_timing.SetTriggerActive(index, 1);
        m_outputs.SetVoltageOutputAutosense(index, true);
    }
    // Channel 1 is valid here, so the out-of-range channels start at 2.
    for (int channel : {-1, 2, 100}) {
        SCOPED_TRACE(channel);
        EXPECT_EQ(m_outputs.GetCurrentOutputParams(channel), nullptr);
        EXPECT_EQ(m_outputs.GetLoadCurrentMeasure(channel), 0.0);
        EXPECT_EQ(m_outputs.GetLoadVoltageMeasure(channel), 0.0);
        // An invalid channel's trigger index reads -1, distinct from the 0 that a valid channel
        // starts with.
        EXPECT_EQ(m_outputs.GetTriggerIndex(channel), -1);
        m_outputs.SetTriggerIndex(channel, 5);
    }
    // The valid records are untouched.
    EXPECT_EQ(m_timing.GetTriggerMode(0), 0u);
    EXPECT_EQ(m_timing.GetTriggerEventCount(0), 9u);
    EXPECT_EQ(m_outputs.GetLoadCurrentMeasure(1), 0.5);
    EXPECT_EQ(m_outputs.GetVoltageOutputMeasure(0), 24.0);
    EXPECT_FALSE(m_outputs.GetVoltageOutputAutosense(0));
    EXPECT_EQ(m_outputs.GetTriggerIndex(0), 0);

    // A controller with no outputs at all gives null even for index 0.
    CTestController empty;
    EXPECT_EQ(empty.GetPhysOutput()->GetVoltageOutputParams(0), nullptr);
}

// The range getters return pointers into the records themselves. Setting through the pointer
// changes the stored delay, which is bounded to 3.0, and the const and non-const overloads return
// the same pointer.
TEST_F(CTimingTest, RangeValuesAreTheRecordsOwn)
{
    IRangeValue* delay = m_timing.GetTriggerDelayTime(0);
    ASSERT_NE(delay, nullptr);
    delay->SetValue(10.0);
    EXPECT_EQ(m_controller.m_triggerInputs[0].delay.GetValue(), 3.0);
    const ILuTiming& constTiming = m_timing;
    EXPECT_EQ(constTiming.GetTriggerDelayTime(0), delay);
    const ILuPhysOutput& constOutputs = m_outputs;
    EXPECT_EQ(constOutputs.GetCurrentOutputParams(1), m_outputs.GetCurrentOutputParams(1));
    EXPECT_EQ(constOutputs.GetVoltageOutputParams(0), m_outputs.GetVoltageOutputParams(0));
}

// While the stored edge is 0, a new edge is not stored. Setting 0 leaves a nonzero edge unchanged.
// Only with a nonzero edge stored does a new nonzero edge replace it.
TEST_F(CTimingTest, TriggerEdgeIsStoredOnlyOnceAFamilySetOne)
{
    m_timing.SetTriggerEdge(TRIGGER_EDGE_NEGATIVE);
    EXPECT_EQ(m_timing.GetTriggerEdge(), 0u);
    // Writes the stored edge directly to get a nonzero starting edge.
    m_controller.m_triggerEdge = TRIGGER_EDGE_POSITIVE;
    m_timing.SetTriggerEdge(0);
    EXPECT_EQ(m_timing.GetTriggerEdge(), TRIGGER_EDGE_POSITIVE);
    m_timing.SetTriggerEdge(TRIGGER_EDGE_NEGATIVE);
    EXPECT_EQ(m_timing.GetTriggerEdge(), TRIGGER_EDGE_NEGATIVE);
}

// Trigger index and trigger mode are stored without any check against the single trigger input, so
// 7 and 5 come back as given.
TEST_F(CTimingTest, TriggerIndexIsNotComparedWithTheInputs)
{
    m_outputs.SetTriggerIndex(0, 7);
    EXPECT_EQ(m_outputs.GetTriggerIndex(0), 7);
    m_timing.SetTriggerMode(0, 5);
    EXPECT_EQ(m_timing.GetTriggerMode(0), 5u);
}

// A circuit that claims the channels it is given, and its lighthead.
class CFakeCircuit : public ILuLightheadCircuit
{
public:
    // Only GetJoinedChannels carries data; every range getter returns null and every calculation
    // returns 0.
    explicit CFakeCircuit(QList<int> channels)
        : m_channels(std::move(channels))
    {
    }
    QString GetDescription() override { return {}; }
    QList<int> GetJoinedChannels() override { return m_channels; }
    IRangeValue* GetPulseCurrentRange() override { return nullptr; }
    IRangeValue* GetDCCurrentRange() override { return nullptr; }
    IRangeValue* GetVoltageRange() override { return nullptr; }
    IRangeValue* GetOnTimeRange() override { return nullptr; }
    IRangeValue* GetOffTimeRange() override { return nullptr; }
    double CalcMaxPulseCurrent(double, double) override { return 0; }
    double CalcMaxOnTime(double, double) override { return 0; }
    double CalcMinOffTime(double, double) override { return 0; }
    double CalcVoltage(double) override { return 0; }
    double CalcCurrent(double) override { return 0; }

private:
    QList<int> m_channels;
};

class CFakeLighthead : public ILuLighthead
{
public:
    // Creates one fake circuit per channel list and owns them; the destructor deletes them.
    explicit CFakeLighthead(const QList<QList<int>>& circuits)
    {
        for (const QList<int>& channels : circuits)
            m_circuits.append(new CFakeCircuit(channels));
    }
    ~CFakeLighthead() override { qDeleteAll(m_circuits); }
    QString GetVendor() override { return {}; }
    QString GetModel() override { return {}; }
    QString GetSerialNumber() override { return {}; }
    quint32 GetSignatureIndex() override { return 0; }
    QString GetSignatureIdString() override { return {}; }
    bool IsTemperatureSupported() override { return false; }
    double GetTemperature() override { return 0; }
    int GetCircuitCount() override { return m_circuits.size(); }
    // QList::value gives a null pointer for an out-of-range index, so bad circuit indices return
    // null.
    const ILuLightheadCircuit* GetCircuit(int index) const override { return m_circuits.value(index); }
    ILuLightheadCircuit* GetCircuit(int index) override { return m_circuits.value(index); }

private:
    QList<CFakeCircuit*> m_circuits;
};

// GetCircuitIndex searches lightheads and their circuits in order and reports the first circuit
// whose joined channels include the channel, only for channels within the outputs; a miss writes
// -1 to both outputs.
TEST(CircuitIndexTest, ChannelsFindTheirFirstCircuit)
{
    CTestController controller;
    controller.SetIOCounts(4, 0, 1);
    // Lighthead 0 claims channels 0, 1 and 2; lighthead 1 claims 2 again, and 5.
    controller.m_lightheads.append(new CFakeLighthead({{0}, {1, 2}}));
    controller.m_lightheads.append(new CFakeLighthead({{2}, {5}}));
    struct Case {
        int channel;
        bool found;
        int lighthead;
        int circuit;
    };
    // Channel 2 is claimed twice; channel 5 is claimed but beyond the outputs.
    const Case cases[] = {{0, true, 0, 0}, {1, true, 0, 1}, {2, true, 0, 1}, {3, false, -1, -1},
                          {5, false, -1, -1}, {-1, false, -1, -1}};
    for (const Case& c : cases) {
        // Both outputs start at 99 so the test can see that a miss writes -1 rather than leaving
        // them untouched.
        int lighthead = 99;
        int circuit = 99;
        EXPECT_EQ(controller.GetCircuitIndex(c.channel, &lighthead, &circuit), c.found) << c.channel;
        EXPECT_EQ(lighthead, c.lighthead) << c.channel;
        EXPECT_EQ(circuit, c.circuit) << c.channel;
    }

    // Without any lighthead, even a valid channel misses and both outputs become -1.
    CTestController withoutLighthead;
    withoutLighthead.SetIOCounts(1, 0, 1);
    int lighthead = 0;
    int circuit = 0;
    EXPECT_FALSE(withoutLighthead.GetCircuitIndex(0, &lighthead, &circuit));
    EXPECT_EQ(lighthead, -1);
    EXPECT_EQ(circuit, -1);
}

} // namespace
} // namespace lulib
