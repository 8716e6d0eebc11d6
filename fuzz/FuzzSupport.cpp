/*
 * Holds the helpers the fuzz targets share. Fail ends a run with a report, and ReadLines drives
 * CLuLibAPI::ReadLine over a CFuzzConnection. ExerciseLighthead builds a CDIDLighthead from a
 * decoded description, checks its circuit list against the description, and runs each circuit's
 * ranges and calculations with ordinary, edge and non-finite numbers.
 */
#include "FuzzConnection.h"
#include "FuzzInput.h"
#include "FuzzLighthead.h"

#include "CLuLibAPI.h"
#include "lighthead/CDIDLighthead.h"
#include "lighthead/CDIDLightheadFormat.h"
#include "lighthead/CLightheadLEDCircuit.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace lulib::fuzz {

void Fail(const char* what)
{
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    // abort rather than a normal exit, so the fuzzer records a crash for the input.
    std::abort();
}

QStringList ReadLines(CFuzzConnection& connection, const QString& terminators)
{
    QStringList lines;
    // Each round either takes bytes, lets a chunk arrive, or ends.
    while (!connection.Exhausted()) {
        const qint64 before = connection.BytesAvailable();
        const qsizetype pending = connection.PendingChunks();
        QString line;
        if (CLuLibAPI::ReadLine(&connection, line, terminators)) {
            lines.append(line);
            continue;
        }
        // ReadLine gave no line, took no bytes and let no chunk arrive, so no later round can
        // differ and the loop stops instead of spinning; for example a lone chunk "ab" with
        // terminator "\n" ends here.
        if (connection.BytesAvailable() == before && connection.PendingChunks() == pending)
            break;
    }
    return lines;
}

namespace {

// Currents and times around the circuit's own limits and beyond them.
void ExerciseCircuit(ILuLightheadCircuit* circuit)
{
    IRangeValue* ranges[] = {circuit->GetPulseCurrentRange(), circuit->GetDCCurrentRange(),
                             circuit->GetVoltageRange(), circuit->GetOnTimeRange(), circuit->GetOffTimeRange()};
    for (IRangeValue* range : ranges) {
        LULIB_FUZZ_CHECK(range != nullptr);
        LULIB_FUZZ_CHECK(!(range->GetMin() > range->GetMax()));
        // Each range is moved to half its maximum, then LimitRange is called with a negative
        // bound, outside any ordinary range.
        range->SetValue(range->GetMax() * 0.5);
        range->LimitRange(-1.0);
    }
    const double current = circuit->GetPulseCurrentRange()->GetMax();
    const double onTime = circuit->GetOnTimeRange()->GetMax();
    const double offTime = circuit->GetOffTimeRange()->GetMax();
    // Zero, a tiny value, a half, a negative, a huge number and NaN, each scaled by the circuit's
    // maxima and also passed raw; results are dropped, so only crashes and sanitizer reports
    // count.
    const double points[] = {0.0, 1e-5, 0.5, -1.0, 1e300, NAN};
    for (double x : points) {
        circuit->CalcMaxPulseCurrent(onTime * x, offTime);
        circuit->CalcMaxPulseCurrent(x, x);
        circuit->CalcMaxOnTime(current * x, offTime);
        circuit->CalcMaxOnTime(x, x);
        circuit->CalcMinOffTime(current * x, onTime);
        circuit->CalcMinOffTime(x, x);
        circuit->CalcVoltage(current * x);
        circuit->CalcCurrent(circuit->CalcVoltage(current * x));
        circuit->CalcCurrent(x);
    }
    circuit->GetDescription();
}

} // namespace

void ExerciseLighthead(const CDIDLightheadFormat& format)
{
    CDIDLighthead lighthead;
    LULIB_FUZZ_CHECK(lighthead.SetFromFormat(0, format));
    LULIB_FUZZ_CHECK(lighthead.GetCircuitCount() == format.m_circuits.size());
    // Indexes just outside 0 to count-1 must give null, not a circuit.
    LULIB_FUZZ_CHECK(lighthead.GetCircuit(-1) == nullptr);
    LULIB_FUZZ_CHECK(lighthead.GetCircuit(lighthead.GetCircuitCount()) == nullptr);
    for (int i = 0; i < lighthead.GetCircuitCount(); ++i) {
        ILuLightheadCircuit* circuit = lighthead.GetCircuit(i);
        LULIB_FUZZ_CHECK(circuit != nullptr);
        const CLightheadLEDData& record = format.m_circuits.at(i);
        const QList<int> channels = circuit->GetJoinedChannels();
        // A negative joined count in the record must give no channels.
        LULIB_FUZZ_CHECK(channels.size() == qMax(0, record.joined_channel_count));
        if (!channels.isEmpty())
            LULIB_FUZZ_CHECK(channels.first() == record.first_channel);
        ExerciseCircuit(circuit);
    }
    lighthead.GetVendor();
    lighthead.GetModel();
    lighthead.GetSerialNumber();
    lighthead.GetSignatureIdString();
}

} // namespace lulib::fuzz
