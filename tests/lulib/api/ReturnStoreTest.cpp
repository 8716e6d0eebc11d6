// The per-thread return store behind the texts and arrays of the C API.

#include "CThreadReturnStore.h"
#include "FakeController.h"
#include "LibraryGlobals.h"
#include "LuLibSDK.h"
#include "TReturnArray.h"
#include "interfaces/ILuSignatureBase.h"
#include "lighthead/CLightheadLEDCircuit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace lulib;

namespace {

class FakeSignature : public ILuSignatureBase
{
public:
    int GetFamily() override { return 0x2D; }
    std::vector<unsigned char> GetId() override { return {0x2D, 1, 2, 3, 4, 5, 6, 7}; }
    int GetPagesCount() override { return 1; }
    std::vector<unsigned char> GetPage(int page) override
    {
        if (page != 0)
            return {};
        return std::vector<unsigned char>(32, 0xAB);
    }
    bool ArePagesFull() override { return true; }
};

TEST(ReturnStoreTest, OneEntryServesOneKindOfResultPerThread)
{
    FakeController first(nullptr, QStringLiteral("ENLUX"));
    FakeController second(nullptr, QStringLiteral("LU1"));
    first.SetSerialNumber(QStringLiteral("4711"));

    const char* model = lulib_ILuController_GetControllerModel(&first);
    const char* serial = lulib_ILuController_GetSerialNumber(&first);
    EXPECT_STREQ(model, "ENLUX");

    // The same entry again: the same pointer, now showing the second model.
    const char* again = lulib_ILuController_GetControllerModel(&second);
    EXPECT_EQ(again, model);
    EXPECT_STREQ(model, "LU1");
    // Another entry is untouched.
    EXPECT_STREQ(serial, "4711");
}

TEST(ReturnStoreTest, ThreadsNeverShareTheirResults)
{
    FakeController mine(nullptr, QStringLiteral("MINE"));
    FakeController theirs(nullptr, QStringLiteral("THEIRS"));
    const char* myModel = lulib_ILuController_GetControllerModel(&mine);

    const char* theirModel = nullptr;
    std::string theirTextAfterMyCall;
    std::thread other([&] {
        theirModel = lulib_ILuController_GetControllerModel(&theirs);
    });
    other.join();
    EXPECT_NE(theirModel, myModel);
    EXPECT_STREQ(theirModel, "THEIRS");

    // Calling again in this thread changes nothing the other thread holds.
    lulib_ILuController_GetControllerModel(&mine);
    EXPECT_STREQ(theirModel, "THEIRS");
    EXPECT_STREQ(myModel, "MINE");
}

TEST(ReturnStoreTest, EachNewThreadGetsTheNextSlot)
{
    std::vector<quint32> indices;
    for (int i = 0; i < 3; ++i) {
        std::thread worker([&] { indices.push_back(g_threadReturnStore->GetSlotIndex()); });
        worker.join();
    }
    ASSERT_EQ(indices.size(), 3u);
    EXPECT_LT(indices[0], indices[1]);
    EXPECT_LT(indices[1], indices[2]);
    EXPECT_EQ(g_threadReturnStore->GetSlotCount(), indices[2] + 1);
}

// A host whose calls come from ever new threads holds no more slot records
// than it runs threads at once; each new thread still starts its own slot.
TEST(ReturnStoreTest, AnEndedThreadsSlotServesTheNextThread)
{
    FakeController first(nullptr, QStringLiteral("ENLUX"));
    FakeController second(nullptr, QStringLiteral("HVLUX"));
    lulib_ILuController_GetControllerModel(&first);
    const quint32 records = g_threadReturnStore->GetSlotRecordCount();
    std::vector<quint32> indices;
    for (int i = 0; i < 20; ++i) {
        std::thread host([&] {
            FakeController& controller = i % 2 ? second : first;
            EXPECT_STREQ(lulib_ILuController_GetControllerModel(&controller), i % 2 ? "HVLUX" : "ENLUX");
            indices.push_back(g_threadReturnStore->GetSlotIndex());
        });
        host.join();
    }
    EXPECT_LE(g_threadReturnStore->GetSlotRecordCount(), records + 1);
    ASSERT_EQ(indices.size(), 20u);
    for (size_t i = 1; i < indices.size(); ++i)
        EXPECT_LT(indices[i - 1], indices[i]);

    // Threads that run at once never share one.
    const char* mine = lulib_ILuController_GetControllerModel(&first);
    std::thread other([&] { EXPECT_NE(lulib_ILuController_GetControllerModel(&second), mine); });
    other.join();
    EXPECT_STREQ(mine, "ENLUX");
}

// A signature whose one page holds the given bytes.
class PageSignature : public FakeSignature
{
public:
    explicit PageSignature(std::vector<unsigned char> page) : m_page(std::move(page)) {}
    std::vector<unsigned char> GetPage(int page) override { return page == 0 ? m_page : std::vector<unsigned char>(); }

private:
    std::vector<unsigned char> m_page;
};

// Lets threads wait for steps that another thread announces.
class Steps
{
public:
    void Reach(int step)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_step = step;
        m_changed.notify_all();
    }
    void WaitFor(int step)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        m_changed.wait(lock, [&] { return m_step >= step; });
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    int m_step = 0;
};

// While a thread runs, its results stay as they are, whatever the other
// threads call: one that ran before it and calls again, threads that start
// and end one after another (taking over the slots of ended ones), and
// threads that run at once. Their texts are longer than the room an entry
// starts with, so their entries move to blocks of their own.
TEST(ReturnStoreTest, ALiveThreadsResultsOutlastEveryOtherThreadsCalls)
{
    FakeController holdersController(nullptr, QStringLiteral("HOLDER"));
    holdersController.SetSerialNumber(QStringLiteral("0001"));
    PageSignature holdersSignature(std::vector<unsigned char>(32, 0xAB));
    FakeController othersController(nullptr, QString(1000, QLatin1Char('M')));
    othersController.SetSerialNumber(QString(600, QLatin1Char('9')));
    PageSignature othersSignature(std::vector<unsigned char>(64, 0x11));

    // What every other thread calls, each time it calls.
    auto callAsOthersDo = [&] {
        EXPECT_EQ(std::strlen(lulib_ILuController_GetControllerModel(&othersController)), 1000u);
        EXPECT_EQ(std::strlen(lulib_ILuController_GetSerialNumber(&othersController)), 600u);
        unsigned char* page = nullptr;
        unsigned int count = 0;
        lulib_ILuSignature_GetPage(&othersSignature, 0, &page, &count);
        EXPECT_EQ(count, 64u);
    };

    enum { OLD_THREAD_CALLED = 1, HOLDER_CALLED, OLD_THREAD_MAY_CALL_AGAIN, OLD_THREAD_CALLED_AGAIN, HOLDER_MAY_CHECK };
    Steps steps;
    std::thread oldThread([&] {
        callAsOthersDo();
        steps.Reach(OLD_THREAD_CALLED);
        steps.WaitFor(OLD_THREAD_MAY_CALL_AGAIN);
        callAsOthersDo();
        steps.Reach(OLD_THREAD_CALLED_AGAIN);
    });
    steps.WaitFor(OLD_THREAD_CALLED);
    // Ended before the holder starts: the holder may take over its slot.
    std::thread endedBefore(callAsOthersDo);
    endedBefore.join();

    std::string holderFound;
    std::thread holder([&] {
        const char* model = lulib_ILuController_GetControllerModel(&holdersController);
        const char* serial = lulib_ILuController_GetSerialNumber(&holdersController);
        unsigned char* page = nullptr;
        unsigned int pageCount = 0;
        lulib_ILuSignature_GetPage(&holdersSignature, 0, &page, &pageCount);
        steps.Reach(HOLDER_CALLED);
        steps.WaitFor(HOLDER_MAY_CHECK);
        // Read through the pointers the holder received (the sanitizer build
        // reports a read of freed memory here).
        holderFound = std::string(model) + " " + serial + " " + std::to_string(pageCount) + " "
            + (pageCount == 32 && std::count(page, page + 32, 0xAB) == 32 ? "AB" : "changed");
    });
    steps.WaitFor(HOLDER_CALLED);

    steps.Reach(OLD_THREAD_MAY_CALL_AGAIN);
    steps.WaitFor(OLD_THREAD_CALLED_AGAIN);
    for (int i = 0; i < 20; ++i) {
        std::thread oneAfterAnother(callAsOthersDo);
        oneAfterAnother.join();
    }
    std::vector<std::thread> atOnce;
    for (int i = 0; i < 8; ++i)
        atOnce.emplace_back(callAsOthersDo);
    for (std::thread& thread : atOnce)
        thread.join();
    oldThread.join();

    steps.Reach(HOLDER_MAY_CHECK);
    holder.join();
    EXPECT_EQ(holderFound, "HOLDER 0001 32 AB");
}

// A result lives until its thread ends: the slot of an ended thread serves a
// thread started later, whose calls overwrite what the ended thread received.
// A host that passes a result on to another thread copies it first.
TEST(ReturnStoreTest, AnEndedThreadsResultsBelongToTheThreadThatTakesItsSlot)
{
    FakeController first(nullptr, QStringLiteral("FIRST"));
    FakeController later(nullptr, QStringLiteral("LATER"));
    const char* endedThreadsModel = nullptr;
    std::string copy;
    std::thread ending([&] {
        endedThreadsModel = lulib_ILuController_GetControllerModel(&first);
        copy = endedThreadsModel;
    });
    ending.join();
    const char* laterModel = nullptr;
    std::thread next([&] { laterModel = lulib_ILuController_GetControllerModel(&later); });
    next.join();
    EXPECT_EQ(laterModel, endedThreadsModel);
    EXPECT_STREQ(endedThreadsModel, "LATER");
    EXPECT_EQ(copy, "FIRST");
}

TEST(ReturnStoreTest, ArraysReuseTheirBlockAndAreNullWhenEmpty)
{
    TReturnArray<int> array;
    EXPECT_EQ(array.data, nullptr);
    array.AssignFrom(QList<int>{1, 2, 3});
    int* block = array.data;
    ASSERT_NE(block, nullptr);
    array.AssignFrom(QList<int>{4, 5, 6});
    EXPECT_EQ(array.data, block);
    EXPECT_EQ(array.count, 3u);
    EXPECT_EQ(array.data[2], 6);
    array.AssignFrom(QList<int>{});
    EXPECT_EQ(array.data, nullptr);
    EXPECT_EQ(array.count, 0u);
}

TEST(ReturnStoreTest, SignatureBytesComeThroughTheirOwnEntries)
{
    FakeSignature signature;
    unsigned char* id = nullptr;
    unsigned int idCount = 0;
    lulib_ILuSignature_GetId(&signature, &id, &idCount);
    ASSERT_EQ(idCount, 8u);
    EXPECT_EQ(id[0], 0x2D);

    unsigned char* page = nullptr;
    unsigned int pageCount = 0;
    lulib_ILuSignature_GetPage(&signature, 0, &page, &pageCount);
    ASSERT_EQ(pageCount, 32u);
    EXPECT_EQ(page[31], 0xAB);
    EXPECT_EQ(id[0], 0x2D);

    lulib_ILuSignature_GetPage(&signature, 5, &page, &pageCount);
    EXPECT_EQ(pageCount, 0u);
    EXPECT_EQ(page, nullptr);
}

TEST(ReturnStoreTest, ChangeConnectionParamsPassesExactlyTheGivenTexts)
{
    class ParamsController : public FakeController
    {
    public:
        ParamsController() : FakeController(nullptr) {}
        QStringList received;
        bool ChangeConnectionParams(const QStringList& params) override
        {
            received = params;
            return true;
        }
    } ctrl;

    const char* params[] = {"10.77.0.9", "255.255.255.0", "PERSISTENT", "Line 3"};
    unsigned int count = 4;
    EXPECT_TRUE(lulib_ILuController_ChangeConnectionParams(&ctrl, params, &count));
    EXPECT_EQ(ctrl.received, QStringList({"10.77.0.9", "255.255.255.0", "PERSISTENT", "Line 3"}));
    count = 0;
    EXPECT_TRUE(lulib_ILuController_ChangeConnectionParams(&ctrl, params, &count));
    EXPECT_TRUE(ctrl.received.isEmpty());

    // A null list or a null count is an empty list.
    count = 4;
    ctrl.received = QStringList{"stale"};
    EXPECT_TRUE(lulib_ILuController_ChangeConnectionParams(&ctrl, nullptr, &count));
    EXPECT_TRUE(ctrl.received.isEmpty());
    ctrl.received = QStringList{"stale"};
    EXPECT_TRUE(lulib_ILuController_ChangeConnectionParams(&ctrl, params, nullptr));
    EXPECT_TRUE(ctrl.received.isEmpty());
}

// Every array result with either out-parameter null: the null one is not
// wanted, the other one is still filled.
TEST(ReturnStoreTest, ANullOutParameterIsOneNotWanted)
{
    CLuLibAPI::Init();
    CLuLibAPI* api = CLuLibAPI::Instance();
    ASSERT_NE(api, nullptr);
    FakeController* controller = new FakeController(api);
    AddController(api, controller);
    FakeSignature signature;
    CLightheadLEDData data;
    data.joined_channel_count = 2;
    CLightheadLEDCircuit circuit(data);

    // Calls the function with the out-parameters asked for; tells whether a
    // block came back and stores the count.
    typedef std::function<bool(bool wantData, unsigned int* count)> ArrayCall;
    struct Case
    {
        const char* name;
        unsigned int expectedCount;
        ArrayCall call;
    };
    auto controllers = [](const std::function<void(ILuController***, unsigned int*)>& f) -> ArrayCall {
        return [f](bool wantData, unsigned int* count) {
            ILuController** data = nullptr;
            f(wantData ? &data : nullptr, count);
            return data != nullptr;
        };
    };
    auto bytes = [](const std::function<void(unsigned char**, unsigned int*)>& f) -> ArrayCall {
        return [f](bool wantData, unsigned int* count) {
            unsigned char* data = nullptr;
            f(wantData ? &data : nullptr, count);
            return data != nullptr;
        };
    };
    const Case cases[] = {
        {"GetAllControllers", 1, controllers([&](ILuController*** d, unsigned int* n) {
             lulib_ILuLibAPI_GetAllControllers(api, d, n);
         })},
        {"GetControllers", 1, controllers([&](ILuController*** d, unsigned int* n) {
             lulib_ILuLibAPI_GetControllers(api, LULIB_CONNECTION_TYPE_SERIAL, "", d, n);
         })},
        {"GetJoinedChannels", 2, [&](bool wantData, unsigned int* count) {
             int* data = nullptr;
             lulib_ILuLightheadCircuit_GetJoinedChannels(&circuit, wantData ? &data : nullptr, count);
             return data != nullptr;
         }},
        {"GetId", 8, bytes([&](unsigned char** d, unsigned int* n) { lulib_ILuSignature_GetId(&signature, d, n); })},
        {"GetPage", 32,
         bytes([&](unsigned char** d, unsigned int* n) { lulib_ILuSignature_GetPage(&signature, 0, d, n); })},
    };
    for (const Case& c : cases) {
        unsigned int count = 12345;
        EXPECT_FALSE(c.call(false, nullptr)) << c.name;
        EXPECT_FALSE(c.call(false, &count)) << c.name;
        EXPECT_EQ(count, c.expectedCount) << c.name;
        EXPECT_TRUE(c.call(true, nullptr)) << c.name;
    }
    CLuLibAPI::Exit();
}

} // namespace
