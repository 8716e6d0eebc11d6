#pragma once

namespace lulib {

class ILuController;
class ILuLightheadCircuit;
class ILuPhysOutput;
class ILuTiming;

// Brings a controller's parameter set inside what its lightheads can take:
// the channels of one LED circuit share one trigger input, the circuit's
// summed current is held to its DC or pulse limits by the running mode, the
// on time to the circuit's on-time range and the off time stretched so the
// LEDs do not overheat; the limited sum is shared evenly by the channels that
// were summed. Channels that feed no circuit are set to their minimum.
// Works on the host interfaces only; changes values silently.
class CParamsCheck
{
public:
    explicit CParamsCheck(ILuController& controller);

    void Run();

private:
    void CheckCircuit(ILuLightheadCircuit& circuit);
    double LimitTriggeredCurrent(ILuLightheadCircuit& circuit, int trigger, double sum);
    void SetUnfedChannelsToMinimum();

    ILuController& m_controller;
    ILuTiming& m_timing;
    ILuPhysOutput& m_outputs;
};

} // namespace lulib
