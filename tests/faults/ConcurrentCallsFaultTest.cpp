// Several host threads issuing blocking calls at once, on real connected
// controllers: every call gets its own answer, none waits longer than the
// calls ahead of it take, and the controllers stay consistent.
#include "NetworkFaultFixture.h"

#include "CCallTally.h"

#include "PrivateNetwork.h"

#include <QDeadlineTimer>
#include <QSet>
#include <QStringList>
#include <QThread>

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

// A device that, once armed, holds back its answer to the next opening
// handshake for a while: a search's re-check then keeps the read it begins on
// this controller open that long.
class CSlowOpeningSim : public CFaultyNetworkSim
{
public:
    // Shorter than the re-check's 1 s, so the re-check's begin succeeds.
    static constexpr int kHoldMs = 300;

    using CFaultyNetworkSim::CFaultyNetworkSim;

    void Arm()
    {
        m_held = false;
        m_armed = true;
    }
    // Waits until an armed handshake has arrived and is being held back.
    bool WaitUntilHeld(int timeoutMs) const
    {
        const QDeadlineTimer deadline(timeoutMs);
        while (!m_held) {
            if (deadline.hasExpired())
                return false;
            QThread::msleep(1);
        }
        return true;
    }

protected:
    QByteArray AnswerLine(const QByteArray& line) override
    {
        if (line == "+" && m_armed.exchange(false)) {
            m_held = true;
            QThread::msleep(kHoldMs);
        }
        return CFaultyNetworkSim::AnswerLine(line);
    }

private:
    std::atomic<bool> m_armed {false};
    std::atomic<bool> m_held {false};
};

} // namespace

class ConcurrentCallsFaultTest : public NetworkFaultFixture
{
protected:
    // A device found by the search whose address never answers a connect:
    // a Connect to it uses its whole budget.
    CFaultyNetworkSim& AddUnreachableDevice(int index)
    {
        EXPECT_TRUE(sim::AddBlackHoleNetwork());
        sim::NetworkDeviceIdentity hidden = sim::MakeNetworkDevice(index);
        hidden.address = sim::BlackHoleAddress();
        sim::CNetworkControllerSim::Options refusing;
        refusing.acceptConnections = false;
        m_devices.push_back(std::make_unique<CFaultyNetworkSim>(hidden, refusing));
        EXPECT_TRUE(m_devices.back()->Start());
        return *m_devices.back();
    }

    // An unreachable device's controller and a reachable one's, connected;
    // the reachable device is the last one added.
    void FindStuckAndConnected(ILuController*& stuck, ILuController*& fine)
    {
        CFaultyNetworkSim& unreachable = AddUnreachableDevice(1);
        CFaultyNetworkSim& reachable = AddDevice(0);
        stuck = Find(unreachable);
        fine = Known(reachable);
        ASSERT_NE(stuck, nullptr);
        ASSERT_NE(fine, nullptr);
        ASSERT_TRUE(lulib_ILuController_Connect(fine));
    }
};

TEST_F(ConcurrentCallsFaultTest, TransactionsSearchesAndQueriesAtOnce)
{
    for (int i = 0; i < kDevices; ++i)
        AddDevice(i);
    ASSERT_TRUE(lulib_ILuLibAPI_FindControllers(m_api, LULIB_CONNECTION_TYPE_ETHERNET, "*"));
    const std::vector<ILuController*> controllers = Controllers();
    ASSERT_EQ(int(controllers.size()), kDevices);
    for (ILuController* c : controllers)
        ASSERT_TRUE(lulib_ILuController_Connect(c));

    // A search of no connection type re-checks the connected controllers
    // within 1 s and pauses 50 ms; each call of the others may wait for a
    // search ahead of it.
    const int searchBudgetMs = 1000 + 50;
    const int queryBudgetMs = searchBudgetMs + kBudgetMs;
    const int readAllBudgetMs = searchBudgetMs + 3 * kBudgetMs;
    CCallTally tally;
    std::vector<std::function<void()>> jobs;
    // One thread per controller runs its transactions.
    for (ILuController* c : controllers) {
        jobs.push_back([&, c] {
            for (int i = 0; i < 15; ++i) {
                tally.Run("read-all", readAllBudgetMs, [&] {
                    return lulib_ILuController_IsConnected(c)
                           && lulib_ILuController_BeginTransaction(c, LULIB_TRANSACTION_READ_ALL)
                           && lulib_ILuController_WaitForTransaction(c);
                });
            }
        });
    }
    // One searches again and again: the re-check keeps every connected one.
    jobs.push_back([&] {
        for (int i = 0; i < 3; ++i)
            tally.Run("search", searchBudgetMs, [&] { return lulib_ILuLibAPI_FindControllers(m_api, 0, "*"); });
    });
    // One asks every controller whether it is connected.
    jobs.push_back([&] {
        for (int i = 0; i < 50; ++i) {
            for (ILuController* c : controllers)
                tally.Run("is-connected", queryBudgetMs, [&] { return lulib_ILuController_IsConnected(c); });
        }
    });
    RunTogether(jobs);

    EXPECT_TRUE(tally.AllGood()) << tally.Report();
    EXPECT_EQ(Controllers(), controllers);
    for (ILuController* c : controllers)
        EXPECT_EQ(lulib_ILuController_GetTransaction(c), LULIB_TRANSACTION_NONE);
}

// A search re-checks a connected controller by beginning a read on it and
// aborting it. A call another thread makes on that controller meanwhile
// waits for the search and is judged on the controller as the host left it:
// with no transaction of the host's open, a begin or a software trigger
// goes ahead.
TEST_F(ConcurrentCallsFaultTest, CallsDuringASearchSeeTheControllerAsTheHostLeftIt)
{
    m_devices.push_back(std::make_unique<CSlowOpeningSim>(sim::MakeNetworkDevice(0)));
    auto& device = static_cast<CSlowOpeningSim&>(*m_devices.back());
    ASSERT_TRUE(device.Start());
    ILuController* c = FindAndConnect(device);
    ASSERT_NE(c, nullptr);

    struct Case
    {
        const char* name;
        std::function<bool()> call;
    };
    const Case cases[] = {
        {"begin", [&] { return lulib_ILuController_BeginTransaction(c, LULIB_TRANSACTION_READ_ALL); }},
        {"software trigger", [&] { return lulib_ILuController_SendSoftwareTrigger(c, 0); }},
    };
    // The search's re-check (1 s) runs ahead of the call.
    const int callBudgetMs = 1000 + 50 + kBudgetMs;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        device.Arm();
        std::atomic<bool> searched {false};
        std::thread search([&] { searched = lulib_ILuLibAPI_FindControllers(m_api, 0, "*"); });
        const bool held = device.WaitUntilHeld(test::TimeBoundMs(1000));
        EXPECT_TRUE(held) << "the search's re-check sent no opening handshake";
        EXPECT_TRUE(TIMED(k.call, callBudgetMs));
        search.join();
        EXPECT_TRUE(searched.load());
        EXPECT_EQ(Controllers(), std::vector<ILuController*> {c});
        if (lulib_ILuController_GetTransaction(c) != LULIB_TRANSACTION_NONE) {
            EXPECT_TRUE(TIMED([&] { return lulib_ILuController_WaitForTransaction(c); }));
        }
    }
}

// A call that uses up its whole budget (a connect to an address that never
// answers) holds the other threads' calls up by that budget at most.
TEST_F(ConcurrentCallsFaultTest, StuckCallDelaysOthersByItsBudgetOnly)
{
    ILuController* stuck = nullptr;
    ILuController* fine = nullptr;
    ASSERT_NO_FATAL_FAILURE(FindStuckAndConnected(stuck, fine));
    CFaultyNetworkSim& reachable = *m_devices.back();

    std::atomic<bool> stuckConnected {true};
    std::atomic<int> fineFailures {0};
    RunTogether({
        [&] { stuckConnected = TIMED([&] { return lulib_ILuController_Connect(stuck); }); },
        [&] {
            for (int i = 0; i < 20; ++i) {
                // Each may wait for the stuck connect ahead of it, never longer.
                if (!TIMED([&] { return lulib_ILuController_IsConnected(fine); }))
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
                if (!TIMED([&] { return lulib_ILuController_Connect(c); }))
                    ++refused;
                TIMED([&] {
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

// The library ended by one thread while another waits in a blocking call:
// the exit waits for that call, which returns its result, and nothing of
// the ended library is touched afterwards.
TEST_F(ConcurrentCallsFaultTest, ExitWhileAnotherThreadWaits)
{
    ILuController* stuck = Find(AddUnreachableDevice(1));
    ASSERT_NE(stuck, nullptr);

    std::atomic<bool> connected {true};
    std::atomic<bool> calling {false};
    RunTogether({
        [&] {
            calling = true;
            connected = TIMED([&] { return lulib_ILuController_Connect(stuck); });
        },
        [&] {
            while (!calling)
                QThread::msleep(1);
            QThread::msleep(100);
            TIMED([&] {
                ExitLibrary();
                return true;
            });
        },
    });
    EXPECT_FALSE(connected.load());
    EXPECT_EQ(lulib_GetLuLibAPI(), nullptr);
}

// Calls queued behind a long one when the library is ended: the long one
// gets its answer, the queued ones return false, and Exit frees nothing
// before every one of them has returned (AddressSanitizer sees no access to
// a deleted controller or API object).
TEST_F(ConcurrentCallsFaultTest, CallsQueuedBehindALongOneWhenExitBegins)
{
    ILuController* stuck = nullptr;
    ILuController* fine = nullptr;
    ASSERT_NO_FATAL_FAILURE(FindStuckAndConnected(stuck, fine));
    UnregisterHostCallback();

    std::atomic<bool> calling {false};
    std::atomic<int> answered {0};
    std::atomic<int> succeeded {0};
    auto queued = [&](const std::function<bool()>& call) {
        return [&, call] {
            while (!calling)
                QThread::msleep(1);
            QThread::msleep(100);
            if (TIMED(call))
                ++succeeded;
            ++answered;
        };
    };
    RunTogether({
        [&] {
            calling = true;
            if (TIMED([&] { return lulib_ILuController_Connect(stuck); }))
                ++succeeded;
        },
        queued([&] { return lulib_ILuController_IsConnected(fine); }),
        queued([&] { return lulib_ILuController_BeginTransaction(fine, LULIB_TRANSACTION_READ_ALL); }),
        queued([&] { return lulib_ILuLibAPI_FindControllers(m_api, LULIB_CONNECTION_TYPE_ETHERNET, "*"); }),
        queued([&] {
            lulib_ILuController_Disconnect(fine);
            return false;
        }),
        [&] {
            while (!calling)
                QThread::msleep(1);
            QThread::msleep(250);
            TIMED([&] {
                lulib_ExitLuLibAPI();
                return true;
            });
        },
    });
    m_api = nullptr;
    EXPECT_EQ(answered.load(), 4);
    EXPECT_EQ(succeeded.load(), 0);
    EXPECT_EQ(lulib_GetLuLibAPI(), nullptr);
}

// Threads changing a controller's address one after another: each request
// carries its own parameters, so the device hears every list once, never
// one thread's list in another's request.
TEST_F(ConcurrentCallsFaultTest, EachAddressChangeSendsItsOwnParameters)
{
    // Unconfirmed, each change uses its whole budget: the later ones wait.
    sim::CNetworkControllerSim::Options onlyHears;
    onlyHears.takeNewSettings = false;
    CFaultyNetworkSim& device = AddDevice(0, QStringLiteral("ENLUX"), onlyHears);
    ILuController* c = Find(device);
    ASSERT_NE(c, nullptr);

    const QList<QByteArray> names {"first", "second", "third"};
    std::vector<std::function<void()>> jobs;
    for (int i = 0; i < names.size(); ++i) {
        jobs.push_back([&, i] {
            QThread::msleep(150 * i);
            const QByteArray address = "10.77.0." + QByteArray::number(60 + i);
            const char* params[] = {address.constData(), "255.255.255.0", "PERSISTENT", names.at(i).constData()};
            const unsigned int count = 4;
            // Three attempts of one budget each, behind the two changes ahead at most.
            TIMED([&] { return lulib_ILuController_ChangeConnectionParams(c, params, &count); }, 3 * 3 * kBudgetMs);
        });
    }
    RunTogether(jobs);

    // The name is the command's last field.
    QSet<QString> heard;
    for (const QByteArray& command : device.SetAddressCommands().Entries())
        heard.insert(QString::fromLatin1(command.mid(command.lastIndexOf('#') + 1)));
    QStringList heardNames = heard.values();
    heardNames.sort();
    EXPECT_EQ(heardNames.join(' ').toStdString(), "first second third");
}

} // namespace lulib::faults
