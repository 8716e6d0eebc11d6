#pragma once

#include "CNetworkControllerSim.h"

#include <LuLibSDK.h>

#include <QList>
#include <QString>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace lulib::test {

// One callback event as the host received it (texts copied during the call).
struct RecordedEvent
{
    ILuController* controller = nullptr;
    int event = 0;
    uint32_t priority = 0;
    uint32_t code = 0;
    QString text;
    QString source;
};

// Starts the library through its C API with a recording callback, and the
// simulated controllers a test asks for, inside the private network
// namespace (a case refuses to run anywhere else).
class LibraryFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts a simulator; the test fails when it cannot bind.
    sim::CNetworkControllerSim& AddSim(const sim::NetworkDeviceIdentity& identity,
                                       const sim::CNetworkControllerSim::Options& options = {});

    bool Find(int connectionType = LULIB_CONNECTION_TYPE_ETHERNET, const char* models = "*");
    std::vector<ILuController*> Controllers() const;
    ILuController* BySerial(const QString& serial) const;

    static QList<RecordedEvent> Events();
    static void ClearEvents();
    // Waits (bounded) until count events satisfy the predicate.
    static bool WaitForEvents(const std::function<bool(const RecordedEvent&)>& match, int count, int timeoutMs);

    ILuLibAPI* m_api = nullptr;
    std::vector<std::unique_ptr<sim::CNetworkControllerSim>> m_sims;
};

QString Text(const char* utf8);

} // namespace lulib::test
