// The real libLuLibSDK.so through its C header: lifetime, versions, timeout,
// address conversions, returned texts, callback registration, exports.

#include "LuLibSDK.h"
#include "TimeBound.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <string>
#include <thread>

// Gives, for field index 0 to 6, the same offsets and size of lulib_EventMessage as the next test
// reads in C++, but as computed elsewhere through C.
extern "C" size_t EventRecordOffsetC(int field);

namespace {

class CApiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Searches in this program must not probe the machine's serial ports.
        setenv("LULIB_SERIAL_PORTS", "", 1);
        // Each test starts the API through the C entry points and stops it in TearDown.
        lulib_InitLuLibAPI();
        api = lulib_GetLuLibAPI();
        ASSERT_NE(api, nullptr);
    }

    void TearDown() override { lulib_ExitLuLibAPI(); }

    ILuLibAPI* api = nullptr;
};

TEST(CApiLifetimeTest, TheApiObjectExistsOnlyBetweenInitAndExit)
{
    EXPECT_EQ(lulib_GetLuLibAPI(), nullptr);
    // Exit with no running API must be harmless.
    lulib_ExitLuLibAPI();  // nothing to stop
    for (int cycle = 0; cycle < 3; ++cycle) {
        lulib_InitLuLibAPI();
        ILuLibAPI* api = lulib_GetLuLibAPI();
        ASSERT_NE(api, nullptr);
        // The library made the core application object the host lacked.
        EXPECT_NE(QCoreApplication::instance(), nullptr);
        // A second Init keeps the running object.
        lulib_InitLuLibAPI();
        EXPECT_EQ(lulib_GetLuLibAPI(), api);
        EXPECT_STREQ(lulib_ILuLibAPI_GetAPIVersion(api), "1.3.3.0");
        lulib_ExitLuLibAPI();
        EXPECT_EQ(lulib_GetLuLibAPI(), nullptr);
        EXPECT_EQ(QCoreApplication::instance(), nullptr);
    }
}

TEST(CApiLifetimeTest, AHostApplicationIsNeitherReplacedNorDeleted)
{
    int argc = 1;
    char name[] = "host";
    char* argv[] = {name, nullptr};
    // A host's own application object is used as is: after Init and after Exit it is still the
    // current instance.
    QCoreApplication app(argc, argv);
    for (int cycle = 0; cycle < 2; ++cycle) {
        lulib_InitLuLibAPI();
        ASSERT_NE(lulib_GetLuLibAPI(), nullptr);
        EXPECT_EQ(QCoreApplication::instance(), &app);
        lulib_ExitLuLibAPI();
        EXPECT_EQ(QCoreApplication::instance(), &app);
    }
}

TEST_F(CApiTest, VersionAndSupportedControllers)
{
    EXPECT_STREQ(lulib_ILuLibAPI_GetAPIVersion(api), "1.3.3.0");
    EXPECT_STREQ(lulib_ILuLibAPI_GetSupportedControllers(api), "LU1,LU6,ENLUX,HVLUX,ENLU4");
    // CreateDummyController returns null, and an unknown unique address finds no controller.
    EXPECT_EQ(lulib_ILuLibAPI_CreateDummyController(api, "LU1", "COM1"), nullptr);
    EXPECT_EQ(lulib_ILuLibAPI_GetControllerByUnique(api, "00:11:22:33:44:55"), nullptr);
}

TEST_F(CApiTest, OperationTimeout)
{
    EXPECT_DOUBLE_EQ(lulib_ILuLibAPI_GetOperationTimeout(api), 10.0);
    // 0 is stored as 0; the 3.0 s budget for it is applied per request, not written back.
    lulib_ILuLibAPI_SetOperationTimeout(api, 0.0);
    EXPECT_DOUBLE_EQ(lulib_ILuLibAPI_GetOperationTimeout(api), 0.0);

    // No time at all: the search is refused before it begins.
    lulib_ILuLibAPI_SetOperationTimeout(api, -1.0);
    EXPECT_DOUBLE_EQ(lulib_ILuLibAPI_GetOperationTimeout(api), -1.0);
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(lulib_ILuLibAPI_FindControllers(api, LULIB_CONNECTION_TYPE_SERIAL | LULIB_CONNECTION_TYPE_ETHERNET, "*"));
    EXPECT_WITHIN_BUDGET("FindControllers", timer.elapsed(), 0);

    // A timeout of 0 gives the request 3.0 s, enough to start the search.
    lulib_ILuLibAPI_SetOperationTimeout(api, 0.0);
    EXPECT_TRUE(lulib_ILuLibAPI_FindControllers(api, LULIB_CONNECTION_TYPE_SERIAL | LULIB_CONNECTION_TYPE_ETHERNET, "*"));
}

TEST_F(CApiTest, NoControllersBeforeASearch)
{
    // Both outputs start with junk values, the pointer aimed at itself and count 99, so the checks
    // prove the calls write null and 0 for an empty list.
    ILuController** controllers = reinterpret_cast<ILuController**>(&controllers);
    unsigned int count = 99;
    lulib_ILuLibAPI_GetAllControllers(api, &controllers, &count);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(controllers, nullptr);
    count = 99;
    lulib_ILuLibAPI_GetControllers(api, LULIB_CONNECTION_TYPE_NETWORK_MASK, "", &controllers, &count);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(controllers, nullptr);
}

TEST_F(CApiTest, IPAddressConversions)
{
    struct Case { unsigned int value; const char* text; };
    // The highest byte comes first: 0xC0A8010A gives 0xC0=192, 0xA8=168, 0x01=1, 0x0A=10.
    const Case toText[] = {
        {0xC0A8010Au, "192.168.1.10"},
        {0u, "0.0.0.0"},
        {0xFFFFFFFFu, "255.255.255.255"},
        {0x0A4D0001u, "10.77.0.1"},
    };
    for (const Case& c : toText)
        EXPECT_STREQ(lulib_ILuLibAPI_IPAddressToString(api, c.value), c.text);

    // Parsing keeps only each number's low 8 bits, so 257 gives 0x01 and 260 gives 0x04, which
    // makes 0x01020304.
    const Case fromText[] = {
        {0xC0A8010Au, "192.168.1.10"},
        {0xC0A8010Au, "192,168,1,10"},       // any separator serves
        {0xC0A8010Au, " 192 . 168 . 1 . 10"}, // white space before numbers and separators
        {0x0A4D0001u, "10.77.0.1"},
        {0x01020304u, "257.258.259.260"},     // only the low 8 bits of each number
        {0u, "0.0.0.0"},
    };
    for (const Case& c : fromText)
        EXPECT_EQ(lulib_ILuLibAPI_StringToIPAddress(api, c.text), c.value) << c.text;
}

TEST_F(CApiTest, MACAddressConversions)
{
    struct Case { uint64_t value; const char* text; };
    // Only the low 48 bits are printed, highest byte first, as six two-digit upper-case hex
    // groups.
    const Case cases[] = {
        {0xA1B2C3D4E5F6ull, "A1:B2:C3:D4:E5:F6"},
        {0xFFFFA1B2C3D4E5F6ull, "A1:B2:C3:D4:E5:F6"},  // bits above 47 are ignored
        {0x000102030A0Bull, "00:01:02:03:0A:0B"},      // leading zeros
        {0ull, "00:00:00:00:00:00"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(lulib_ILuLibAPI_MACAddressToString(api, c.value), c.text);
}

TEST_F(CApiTest, ReturnedTextsStayUntilTheSameThreadRefillsTheirEntry)
{
    // Each conversion has its own returned text per thread; the second IP call reuses the first IP
    // call's buffer, so ip now reads the newer address while mac keeps its own text.
    const char* ip = lulib_ILuLibAPI_IPAddressToString(api, 0x0A000001u);
    const char* mac = lulib_ILuLibAPI_MACAddressToString(api, 0x010203040506ull);
    const char* ipAgain = lulib_ILuLibAPI_IPAddressToString(api, 0x0A000002u);
    EXPECT_EQ(ipAgain, ip);
    EXPECT_STREQ(ip, "10.0.0.2");
    EXPECT_STREQ(mac, "01:02:03:04:05:06");

    const char* otherIp = nullptr;
    // Another thread gets its own buffer, which later calls from this thread leave unchanged.
    std::thread other([&] { otherIp = lulib_ILuLibAPI_IPAddressToString(api, 0x0A000003u); });
    other.join();
    EXPECT_NE(otherIp, ip);
    EXPECT_STREQ(otherIp, "10.0.0.3");
    EXPECT_STREQ(ip, "10.0.0.2");
    lulib_ILuLibAPI_IPAddressToString(api, 0x0A000004u);
    EXPECT_STREQ(otherIp, "10.0.0.3");
}

// Empty callbacks; the tests only use them as two different function pointers.
void FirstCallback(ILuLibAPI*, ILuController*, int, const void*) {}
void SecondCallback(ILuLibAPI*, ILuController*, int, const void*) {}

// Only one C callback can be registered at a time: registering again fails even with the same
// function, and unregistering succeeds only for the function that is registered.
TEST_F(CApiTest, OneCCallbackAtATime)
{
    EXPECT_FALSE(lulib_ILuLibAPI_UnregisterCallback(api, FirstCallback));
    EXPECT_TRUE(lulib_ILuLibAPI_RegisterCallback(api, FirstCallback));
    EXPECT_FALSE(lulib_ILuLibAPI_RegisterCallback(api, FirstCallback));
    EXPECT_FALSE(lulib_ILuLibAPI_RegisterCallback(api, SecondCallback));
    EXPECT_FALSE(lulib_ILuLibAPI_UnregisterCallback(api, SecondCallback));
    EXPECT_TRUE(lulib_ILuLibAPI_UnregisterCallback(api, FirstCallback));
    EXPECT_FALSE(lulib_ILuLibAPI_UnregisterCallback(api, FirstCallback));
    EXPECT_TRUE(lulib_ILuLibAPI_RegisterCallback(api, SecondCallback));
    EXPECT_TRUE(lulib_ILuLibAPI_UnregisterCallback(api, SecondCallback));
}

TEST(CApiHeaderTest, EventRecordLayoutIsTheSameInCAndCxx)
{
    const size_t cxx[] = {offsetof(lulib_EventMessage, type),     offsetof(lulib_EventMessage, time),
                          offsetof(lulib_EventMessage, priority), offsetof(lulib_EventMessage, code),
                          offsetof(lulib_EventMessage, text),     offsetof(lulib_EventMessage, source),
                          sizeof(lulib_EventMessage)};
    // On a 64-bit build: type and time take 8 bytes each, priority and code 4 each, then the two
    // text pointers, 40 bytes in all.
    const size_t expected[] = {0, 8, 16, 20, 24, 32, 40};
    for (int field = 0; field < 7; ++field) {
        EXPECT_EQ(cxx[field], expected[field]) << "field " << field;
        EXPECT_EQ(EventRecordOffsetC(field), expected[field]) << "field " << field;
    }
    EXPECT_EQ(LULIB_EVENT_CONNECT, 1);
    EXPECT_EQ(LULIB_EVENT_DISCONNECT, 2);
    EXPECT_EQ(LULIB_EVENT_LOG_MESSAGE, 3);
}

TEST(CApiExportsTest, TheLibraryExportsExactlyTheCApi)
{
    QFile listFile(QStringLiteral(LULIB_EXPORTS_FILE));
    ASSERT_TRUE(listFile.open(QIODevice::ReadOnly | QIODevice::Text));
    QSet<QString> expected;
    // The export list has one symbol per line; blank lines are skipped.
    for (const QByteArray& line : listFile.readAll().split('\n')) {
        if (!line.trimmed().isEmpty())
            expected.insert(QString::fromLatin1(line.trimmed()));
    }
    ASSERT_EQ(expected.size(), 121);

    QProcess nm;
    // nm -D --defined-only lists the library's defined dynamic symbols; each line that splits into
    // three fields is taken as address, type and name, and any other line is skipped.
    nm.start(QStringLiteral("nm"), {QStringLiteral("-D"), QStringLiteral("--defined-only"), QStringLiteral(LULIB_SDK_FILE)});
    ASSERT_TRUE(nm.waitForFinished(30000));
    ASSERT_EQ(nm.exitCode(), 0) << nm.readAllStandardError().toStdString();
    QSet<QString> exported;
    for (const QByteArray& line : nm.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() == 3)
            exported.insert(QString::fromLatin1(fields[2]));
    }
    // Both directions are checked, so a missing export and an extra one each fail the test.
    const QSet<QString> missing = expected - exported;
    const QSet<QString> extra = exported - expected;
    EXPECT_TRUE(missing.isEmpty()) << "missing: " << QStringList(missing.values()).join(' ').toStdString();
    EXPECT_TRUE(extra.isEmpty()) << "extra: " << QStringList(extra.values()).join(' ').toStdString();
}

} // namespace
