#pragma once

#include "CFaultyNetworkSim.h"

#include <LuLibSDK.h>

#include <QList>
#include "FaultTiming.h"

#include <QString>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace lulib::faults {

// One callback event as the host received it.
struct HostEvent
{
    ILuController* controller = nullptr;
    int event = 0;
    QString text;
};

// The library through its C API, with a recording callback and misbehaving
// network controllers, inside the private network namespace (a case refuses
// to run anywhere else). Every blocking call a case makes is timed: none may
// take longer than the operation timeout allows.
class NetworkFaultFixture : public ::testing::Test
{
protected:
    // Operation timeout of the cases: short, so that faults end quickly.
    static constexpr double kTimeout = 0.6;
    // The budget of a blocking call: the operation timeout.
    static constexpr int kBudgetMs = int(kTimeout * 1000);

    void SetUp() override;
    void TearDown() override;
    // Unregisters the callback and ends the library (TearDown does it too).
    void ExitLibrary();
    // The C registration outlives the API object: a case that ends the
    // library itself unregisters first, so the next case can register anew.
    void UnregisterHostCallback();

    CFaultyNetworkSim& AddDevice(int index, const QString& classToken = QStringLiteral("ENLUX"),
                                 const sim::CNetworkControllerSim::Options& options = {});
    // Searches the network; the controller of the device, null when not found.
    ILuController* Find(const CFaultyNetworkSim& device);
    // The controller of the device in the list as it is, without a search.
    ILuController* Known(const CFaultyNetworkSim& device) const;
    // Find, then Connect; returns once the device holds the connection.
    ILuController* FindAndConnect(const CFaultyNetworkSim& device);
    std::vector<ILuController*> Controllers() const;

    // Runs a blocking call and checks that it kept to its budget (call it
    // through TIMED, which names the call).
    template <class Call> auto Timed(const CallSite& site, Call call, qint64 budgetMs = kBudgetMs)
    {
        return TimedCall(site, call, budgetMs);
    }
    // Begin and Wait of one transaction, each timed.
    bool RunTransaction(ILuController* controller, unsigned int transaction, int budgetMs = kBudgetMs);
    // The controller works again: connected (reconnected when needed) and a
    // read-all completes.
    void ExpectUsable(ILuController* controller, CFaultyNetworkSim& device);

    // The host callback from now on, in place of the recording one.
    bool ReplaceCallback(lulib_EventCallback callback);

    static QList<HostEvent> Events();
    static bool WaitForEvent(const std::function<bool(const HostEvent&)>& match, int timeoutMs);

    ILuLibAPI* m_api = nullptr;
    lulib_EventCallback m_callback = nullptr;
    std::vector<std::unique_ptr<CFaultyNetworkSim>> m_devices;
};

// One device, found and connected before each case.
class ConnectedDeviceFixture : public NetworkFaultFixture
{
protected:
    void SetUp() override;

    CFaultyNetworkSim* m_device = nullptr;
    ILuController* m_controller = nullptr;
};

} // namespace lulib::faults
