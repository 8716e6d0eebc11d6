// Several host threads issuing blocking calls at once, on real connected
// controllers: every call gets its own answer, none waits longer than the
// calls ahead of it take, and the controllers stay consistent.
#include "NetworkFaultFixture.h"

#include "PrivateNetwork.h"

#include <atomic>
#include <thread>

namespace lulib::faults {

namespace {

const int kDevices = 4;

// Runs each job in its own thread and waits for all of them.
void RunTogether(const std::vector<std::function<void()>>& jobs)
{
    std::vector<std::thread> threads;
    for (const std::function<void()>& job : jobs)
        threads.emplace_back(job);
    for (std::thread& thread : threads)
        thread.join();
}

} // namespace

using ConcurrentCallsFaultTest = NetworkFaultFixture;

TEST_F(ConcurrentCallsFaultTest, TransactionsSearchesAndQueriesAtOnce)
{
    for (int i = 0; i < kDevices; ++i)
        AddDevice(i);
    ASSERT_TRUE(lulib_ILuLibAPI_FindControllers(m_api, LULIB_CONNECTION_TYPE_ETHERNET, "*"));
    const std::vector<ILuController*> controllers = Controllers();
    ASSERT_EQ(int(controllers.size()), kDevices);
    for (ILuController* c : controllers)
        ASSERT_TRUE(lulib_ILuController_Connect(c));

    std::atomic<int> failures {0};
    std::vector<std::function<void()>> jobs;
    // One thread per controller runs its transactions.
    for (ILuController* c : controllers) {
        jobs.push_back([&, c] {
            for (int i = 0; i < 15; ++i) {
                if (!lulib_ILuController_IsConnected(c) || !RunTransaction(c, LULIB_TRANSACTION_READ_ALL))
                    ++failures;
            }
        });
    }
    // One searches again and again: the re-check keeps every connected one.
    jobs.push_back([&] {
        for (int i = 0; i < 3; ++i) {
            if (!Timed([&] { return lulib_ILuLibAPI_FindControllers(m_api, 0, "*"); }, 5000))
                ++failures;
        }
    });
    // One asks every controller whether it is connected.
    jobs.push_back([&] {
        for (int i = 0; i < 50; ++i) {
            for (ILuController* c : controllers) {
                if (!Timed([&] { return lulib_ILuController_IsConnected(c); }))
                    ++failures;
            }
        }
    });
    RunTogether(jobs);

    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(Controllers(), controllers);
    for (ILuController* c : controllers)
        EXPECT_EQ(lulib_ILuController_GetTransaction(c), LULIB_TRANSACTION_NONE);
}

// A call that uses up its whole budget (a connect to an address that never
// answers) holds the other threads' calls up by that budget at most.
TEST_F(ConcurrentCallsFaultTest, StuckCallDelaysOthersByItsBudgetOnly)
{
    ASSERT_TRUE(sim::AddBlackHoleNetwork());
    sim::NetworkDeviceIdentity hidden = sim::MakeNetworkDevice(1);
    hidden.address = sim::BlackHoleAddress();
    sim::CNetworkControllerSim::Options refusing;
    refusing.acceptConnections = false;
    m_devices.push_back(std::make_unique<CFaultyNetworkSim>(hidden, refusing));
    ASSERT_TRUE(m_devices.back()->Start());
    CFaultyNetworkSim& reachable = AddDevice(0);

    ILuController* stuck = Find(*m_devices.front());
    ILuController* fine = Known(reachable);
    ASSERT_NE(stuck, nullptr);
    ASSERT_NE(fine, nullptr);
    ASSERT_TRUE(lulib_ILuController_Connect(fine));

    std::atomic<bool> stuckConnected {true};
    std::atomic<int> fineFailures {0};
    RunTogether({
        [&] { stuckConnected = Timed([&] { return lulib_ILuController_Connect(stuck); }); },
        [&] {
            for (int i = 0; i < 20; ++i) {
                // Each may wait for the stuck connect ahead of it, never longer.
                if (!Timed([&] { return lulib_ILuController_IsConnected(fine); }))
                    ++fineFailures;
            }
        },
    });
    EXPECT_FALSE(stuckConnected.load());
    EXPECT_EQ(fineFailures.load(), 0);
    ExpectUsable(fine, reachable);
}

// Threads connecting and disconnecting one controller at once leave no
// connection half open behind.
TEST_F(ConcurrentCallsFaultTest, ConnectAndDisconnectRaceOnOneController)
{
    CFaultyNetworkSim& device = AddDevice(0);
    ILuController* c = Find(device);
    ASSERT_NE(c, nullptr);
    std::atomic<int> refused {0};
    std::vector<std::function<void()>> jobs;
    for (int t = 0; t < 4; ++t) {
        jobs.push_back([&] {
            for (int i = 0; i < 15; ++i) {
                if (!Timed([&] { return lulib_ILuController_Connect(c); }))
                    ++refused;
                Timed([&] {
                    lulib_ILuController_Disconnect(c);
                    return true;
                });
            }
        });
    }
    RunTogether(jobs);
    EXPECT_EQ(refused.load(), 0);
    EXPECT_FALSE(lulib_ILuController_IsConnected(c));
    EXPECT_TRUE(device.WaitForOpenConnections(0, 3000));
    ExpectUsable(c, device);
}

} // namespace lulib::faults
