// The library's connection to a controller goes straight to the device:
// a web proxy the host's environment names is for the host's web traffic,
// not for controllers on its own network, and the rows of a parameter write
// leave together instead of each waiting for the device to acknowledge the
// one before (embedded stacks, like Linux, acknowledge small segments late).
#include "NetworkFaultFixture.h"

#include <QByteArray>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace lulib::faults {

namespace {

// Sets environment variables for the life of the object, then puts back
// what was there.
class CScopedEnvironment
{
public:
    CScopedEnvironment(std::initializer_list<std::pair<const char*, const char*>> variables)
    {
        for (const auto& [name, value] : variables) {
            m_saved.push_back({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
            qputenv(name, value);
        }
    }
    ~CScopedEnvironment()
    {
        for (const Saved& saved : m_saved) {
            if (saved.wasSet)
                qputenv(saved.name, saved.value);
            else
                qunsetenv(saved.name);
        }
    }
    CScopedEnvironment(const CScopedEnvironment&) = delete;
    CScopedEnvironment& operator=(const CScopedEnvironment&) = delete;

private:
    struct Saved
    {
        const char* name;
        QByteArray value;
        bool wasSet;
    };
    std::vector<Saved> m_saved;
};

// Where the host's proxy would be: nothing listens there.
const char* const kUnreachableProxy = "http://127.0.0.1:9";

// A parameter write waits one poll pause of the wait between sending its
// rows and reading the device's confirmation; the handshakes wait for
// answers only.
const int kWritePollPauseMs = 20;
const int kWrites = 100;

} // namespace

using DirectConnectionFaultTest = NetworkFaultFixture;

TEST_F(DirectConnectionFaultTest, ProxyOfTheHostIsNotUsed)
{
    const CScopedEnvironment proxy{{"http_proxy", kUnreachableProxy},
                                   {"https_proxy", kUnreachableProxy},
                                   {"all_proxy", kUnreachableProxy}};
    CFaultyNetworkSim& device = AddDevice(0);
    ILuController* controller = FindAndConnect(device);
    ASSERT_NE(controller, nullptr);
    EXPECT_TRUE(RunTransaction(controller, LULIB_TRANSACTION_READ_ALL));
    EXPECT_TRUE(device.ReceivedLines().Entries().contains("+"));
}

// Each write's rows wait for nothing but the device: a write that held its
// later rows back until the device acknowledged the first would add the
// device's acknowledgement delay (40 ms and more) to every write.
TEST_F(DirectConnectionFaultTest, WriteRowsDoNotWaitForTheDevicesAcknowledgement)
{
    CFaultyNetworkSim& device = AddDevice(0);
    ILuController* controller = FindAndConnect(device);
    ASSERT_NE(controller, nullptr);
    ASSERT_TRUE(RunTransaction(controller, LULIB_TRANSACTION_WRITE_PARAMS));

    const qint64 start = NowMs();
    for (int i = 0; i < kWrites; ++i) {
        ASSERT_TRUE(RunTransaction(controller, LULIB_TRANSACTION_WRITE_PARAMS)) << "write " << i + 1;
        device.ClearReceived();
    }
    const test::TimeCheck check = test::CheckWithinBudget(std::to_string(kWrites) + " parameter writes",
                                                          NowMs() - start, qint64(kWrites) * kWritePollPauseMs);
    EXPECT_TRUE(check.ok) << check.message;
}

} // namespace lulib::faults
