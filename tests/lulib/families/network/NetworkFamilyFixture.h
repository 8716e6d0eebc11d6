#pragma once

#include "CNetworkProtocolSim.h"
#include "lulib/discovery/LibraryFixture.h"

#include <QHash>

namespace lulib::test {

// The library and simulated controllers that speak the whole command
// protocol, inside the private network namespace.
class NetworkFamilyFixture : public LibraryFixture
{
protected:
    void SetUp() override;

    // Starts a simulator with its default state.
    sim::CNetworkProtocolSim& AddDevice(const sim::NetworkDeviceIdentity& identity,
                                        const sim::CNetworkControllerSim::Options& options = {});
    // Finds the device's controller and connects it.
    ILuController* Connected(const sim::CNetworkProtocolSim& device);
    // Connected, then one read-all that worked; null when any step failed.
    ILuController* ConnectedAndRead(const sim::CNetworkProtocolSim& device);
    // Begins a transaction and waits for it; false when either fails.
    static bool Run(ILuController* controller, unsigned int transaction);
    // The lines the device received since the last call.
    QList<QByteArray> TakeLines(const sim::CNetworkProtocolSim& device);
    // Waits until the device has received the line since the last TakeLines
    // (and so answered it: the device answers each line as it logs it).
    bool WaitForNewLine(const sim::CNetworkProtocolSim& device, const QByteArray& line, int timeoutMs) const;
    // Log events of the controller with the source "Controller".
    static QList<RecordedEvent> DeviceMessages(ILuController* controller);

    static double Value(IRangeValue* range) { return lulib_IRangeValue_GetValue(range); }

private:
    QHash<const sim::CNetworkProtocolSim*, int> m_linesSeen;
};

} // namespace lulib::test
