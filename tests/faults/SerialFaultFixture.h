#pragma once

#include "CFaultySerialLuxSim.h"

#include "FaultTiming.h"

#include <QString>

#include <gtest/gtest.h>

#include <memory>

namespace lulib {
class CLuControllerBase;
class CLuLibAPI;
}

namespace lulib::faults {

// The library's API object and worker, with a serial-family controller on a
// pseudo-terminal whose far end is a misbehaving device. The controller is
// set up as the serial search sets up an LU6 it has identified.
class SerialFaultFixture : public ::testing::Test
{
protected:
    // Operation timeout of the cases: ten handshake attempts of 0.1 s.
    static constexpr double kTimeout = 1.0;
    static constexpr int kBudgetMs = int(kTimeout * 1000);

    void SetUp() override;
    void TearDown() override;

    // Runs a blocking call and checks that it kept to its budget (call it
    // through TIMED, which names the call).
    template <class Call> auto Timed(const CallSite& site, Call call, qint64 budgetMs = kBudgetMs)
    {
        return TimedCall(site, call, budgetMs);
    }
    bool RunTransaction(unsigned int transaction);
    // The controller works again on a device that behaves: a read and a
    // write complete. A device still busy with an earlier answer (megabytes)
    // may take one more attempt.
    void ExpectUsable();

    std::unique_ptr<CFaultySerialLuxSim> m_device;
    CLuLibAPI* m_api = nullptr;
    CLuControllerBase* m_controller = nullptr;
};

} // namespace lulib::faults
