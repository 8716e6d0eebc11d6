#include "ChangeAddress.h"
#include "TimeBound.h"
#include "NetworkFamilyFixture.h"
#include "lulib/families/serial/SerialLibraryFixture.h"

#include <QElapsedTimer>

namespace lulib::test {

namespace {

using sim::MakeNetworkDevice;

// Texts that would shift the command's "#"-separated fields or, on a serial
// line, end the command early so that the rest reads as a new command.
const char* const kInjectingTexts[] = {"lab#1", "#", "10.77.0.50#F", "lab\r", "lab\rRV", "\r", "lab\n", "lab\r\n"};
const QByteArray kGoodParams[] = {"10.77.0.50", "255.255.255.0", "PERSISTENT", "lab1"};
// The texts the host chooses freely: address, mask and name.
const int kFreeTextIndexes[] = {0, 1, 3};

// Every injecting text in each free field is refused; the device sees none.
template <class SeenNothing>
void ExpectInjectingTextsRefused(ILuController* c, SeenNothing seenNothing)
{
    for (int index : kFreeTextIndexes) {
        for (const char* text : kInjectingTexts) {
            QList<QByteArray> params(std::begin(kGoodParams), std::end(kGoodParams));
            params[index] = text;
            EXPECT_FALSE(ChangeAddress(c, params)) << "field " << index << ": " << text;
            EXPECT_TRUE(seenNothing()) << "field " << index << ": " << text;
        }
    }
}

} // namespace

class NetworkSetAddressTest : public NetworkFamilyFixture
{
protected:
    // A found, unconnected controller; its device obeys the set-address
    // command unless told to only hear it.
    ILuController* Prepare(const QString& classToken, bool confirm = true)
    {
        sim::CNetworkControllerSim::Options options;
        options.takeNewSettings = confirm;
        m_device = &AddDevice(MakeNetworkDevice(0, classToken), options);
        EXPECT_TRUE(Find());
        return BySerial(m_device->Identity().serialNumber);
    }

    const sim::ReceivedLog& Commands() const { return m_device->SetAddressCommands(); }

    void CheckModeLetterAndIncompleteLists(const QString& family)
    {
        lulib_ILuLibAPI_SetOperationTimeout(m_api, 0.3);
        ILuController* c = Prepare(family, false);
        ASSERT_NE(c, nullptr);
        // Without the name (an empty one would erase the device's) and with
        // fewer texts nothing is sent.
        EXPECT_FALSE(ChangeAddress(c, { "10.77.0.50", "255.255.255.0", "DHCP" }));
        EXPECT_FALSE(ChangeAddress(c, { "10.77.0.50", "255.255.255.0" }));
        EXPECT_EQ(Commands().Count(), 0);

        // Unconfirmed: three attempts, then false without the pause.
        QElapsedTimer clock;
        clock.start();
        EXPECT_FALSE(ChangeAddress(c, { "10.77.0.51", "255.255.0.0", "DHCP", "" }));
        EXPECT_WITHIN_BUDGET("ChangeConnectionParams", clock.elapsed(), 3 * 300);
        const QList<QByteArray> sent = Commands().Entries();
        ASSERT_EQ(sent.size(), 3);
        EXPECT_EQ(sent.first(), QByteArray("Brivona#I#0012AB000000#D#10.77.0.51#255.255.0.0#"));

        EXPECT_FALSE(ChangeAddress(c, { "10.77.0.51", "255.255.0.0", "dhcp", "x" }));
        EXPECT_TRUE(Commands().Entries().last().contains("#F#"));
    }

    void CheckInjectingTextsRefused(const QString& family)
    {
        lulib_ILuLibAPI_SetOperationTimeout(m_api, 0.3);
        ILuController* c = Prepare(family, false);
        ASSERT_NE(c, nullptr);
        ExpectInjectingTextsRefused(c, [&] { return Commands().Count() == 0; });
        // The mode text is not sent, only turned into a letter.
        EXPECT_FALSE(ChangeAddress(c, { "10.77.0.50", "255.255.255.0", "PER#SISTENT", "lab1" }));
        ASSERT_EQ(Commands().Count(), 3);
        EXPECT_EQ(Commands().Entries().first(),
                  QByteArray("Brivona#I#0012AB000000#F#10.77.0.50#255.255.255.0#lab1"));
    }

    sim::CNetworkProtocolSim* m_device = nullptr;
};

TEST_F(NetworkSetAddressTest, TheCommandIsBroadcastAndConfirmed)
{
    ILuController* c = Prepare(QStringLiteral("ENLUX"));
    ASSERT_NE(c, nullptr);
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(ChangeAddress(c, { "10.77.0.50", "255.255.255.0", "PERSISTENT", "lab1" }));
    // The device is given time to take its new settings.
    EXPECT_GE(clock.elapsed(), 10000);
    EXPECT_EQ(Commands().Entries(),
              (QList<QByteArray>{ "Brivona#I#0012AB000000#F#10.77.0.50#255.255.255.0#lab1" }));
    // The controller keeps its old parameters until it is found again.
    EXPECT_EQ(Text(lulib_ILuController_GetConnectionParam(c, 0)), QStringLiteral("10.77.0.10"));

    // Found again, the device is there under its new name, and answers there.
    ASSERT_TRUE(Find());
    c = BySerial(m_device->Identity().serialNumber);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(Text(lulib_ILuController_GetConnectionParam(c, 0)), QStringLiteral("10.77.0.50"));
    EXPECT_EQ(Text(lulib_ILuController_GetUserDefinedName(c)), QStringLiteral("lab1"));
    EXPECT_TRUE(lulib_ILuController_Connect(c));
}

// A device takes only settings it can hold: it ignores the command (the
// call fails after its attempts) and stays where it was, under its name.
TEST_F(NetworkSetAddressTest, TheDeviceIgnoresSettingsItCannotTake)
{
    lulib_ILuLibAPI_SetOperationTimeout(m_api, 0.3);
    ILuController* c = Prepare(QStringLiteral("ENLUX"));
    ASSERT_NE(c, nullptr);
    // Another device holds 10.77.0.11.
    AddDevice(MakeNetworkDevice(1));
    const QList<QByteArray> refused[] = {
        { "0.0.0.0", "255.255.255.0", "PERSISTENT", "lab1" },
        { "255.255.255.255", "255.255.255.0", "PERSISTENT", "lab1" },
        { "224.0.0.1", "255.255.255.0", "PERSISTENT", "lab1" },
        { "127.0.0.2", "255.0.0.0", "PERSISTENT", "lab1" },
        { "10.77.0.11", "255.255.255.0", "PERSISTENT", "lab1" },
        // The network's own address and its broadcast, and a mask that is
        // not ones then zeros: TCP could not reach it there.
        { "10.77.0.0", "255.255.255.0", "PERSISTENT", "lab1" },
        { "10.77.0.255", "255.255.255.0", "PERSISTENT", "lab1" },
        { "10.77.0.50", "255.0.255.0", "PERSISTENT", "lab1" },
        { "10.77.50", "255.255.255.0", "PERSISTENT", "lab1" },
        { "10.77.0.50", "255.255.255", "PERSISTENT", "lab1" },
    };
    for (const QList<QByteArray>& texts : refused)
        EXPECT_FALSE(ChangeAddress(c, texts)) << texts[0].toStdString() << " " << texts[1].toStdString();
    EXPECT_EQ(Commands().Count(), 3 * int(std::size(refused)));

    ASSERT_TRUE(Find());
    c = BySerial(m_device->Identity().serialNumber);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(Text(lulib_ILuController_GetConnectionParam(c, 0)), QStringLiteral("10.77.0.10"));
    EXPECT_EQ(Text(lulib_ILuController_GetUserDefinedName(c)), QStringLiteral("Sim 0"));
}

TEST_F(NetworkSetAddressTest, EthernetModeLetterAndIncompleteLists)
{
    CheckModeLetterAndIncompleteLists(QStringLiteral("ENLUX"));
}

TEST_F(NetworkSetAddressTest, HighPowerModeLetterAndIncompleteLists)
{
    CheckModeLetterAndIncompleteLists(QStringLiteral("HVLUX"));
}

TEST_F(NetworkSetAddressTest, AConnectedControllerIsRefused)
{
    ILuController* c = Prepare(QStringLiteral("ENLUX"));
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(lulib_ILuController_Connect(c));
    EXPECT_FALSE(ChangeAddress(c, { "10.77.0.50", "255.255.255.0", "PERSISTENT", "lab1" }));
    EXPECT_EQ(Commands().Count(), 0);
}

TEST_F(NetworkSetAddressTest, EthernetRefusesTextThatWouldInjectFields)
{
    CheckInjectingTextsRefused(QStringLiteral("ENLUX"));
}

TEST_F(NetworkSetAddressTest, HighPowerRefusesTextThatWouldInjectFields)
{
    CheckInjectingTextsRefused(QStringLiteral("HVLUX"));
}

// Controllers that the serial probe found.
class NetworkSerialSetAddressTest : public SerialLibraryFixture
{
protected:
    // A high-power controller found on its serial line, the device's log cleared.
    ILuController* PrepareHighPowerOnSerialLine()
    {
        m_device = &AddNetwork(MakeNetworkDevice(1, QStringLiteral("HVLUX")));
        ILuController* c = FindOne("HVLUX");
        if (c) {
            EXPECT_EQ(lulib_ILuController_GetConnectionType(c), LULIB_CONNECTION_TYPE_SERIAL);
        }
        m_device->ClearReceived();
        return c;
    }

    sim::CSerialNetworkDeviceSim* m_device = nullptr;
};

TEST_F(NetworkSerialSetAddressTest, HighPowerControllerTakesTheCommandOnItsSerialLine)
{
    ILuController* c = PrepareHighPowerOnSerialLine();
    ASSERT_NE(c, nullptr);
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(ChangeAddress(c, { "10.77.0.50", "255.255.255.0", "PERSISTENT", "lab1" }));
    EXPECT_GE(clock.elapsed(), 10000);
    EXPECT_EQ(m_device->ReceivedBytes(), QByteArray("&Brivona#I#0012AB000001#F#10.77.0.50#255.255.255.0#lab1\r"));
}

TEST_F(NetworkSerialSetAddressTest, EthernetControllerAlwaysBroadcasts)
{
    sim::CSerialNetworkDeviceSim& device = AddNetwork(MakeNetworkDevice(1, QStringLiteral("ENLUX")));
    ILuController* c = FindOne("ENLUX");
    ASSERT_NE(c, nullptr);
    lulib_ILuLibAPI_SetOperationTimeout(m_api, 0.3);
    device.ClearReceived();
    // Nobody on the network confirms it.
    EXPECT_FALSE(ChangeAddress(c, { "10.77.0.50", "255.255.255.0", "PERSISTENT", "lab1" }));
    EXPECT_TRUE(device.ReceivedBytes().isEmpty());
}

TEST_F(NetworkSerialSetAddressTest, TextThatWouldEndTheLineEarlyIsRefused)
{
    ILuController* c = PrepareHighPowerOnSerialLine();
    ASSERT_NE(c, nullptr);
    ExpectInjectingTextsRefused(c, [&] { return m_device->ReceivedBytes().isEmpty(); });
}

} // namespace lulib::test
