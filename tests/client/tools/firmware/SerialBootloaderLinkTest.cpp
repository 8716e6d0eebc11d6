// The serial exchanges of an update against the simulated serial
// controller on a pseudo-terminal: application commands at 9600 bit/s, the
// bootloader at 115200 bit/s, as the updater opens the port for each.
#include "CSerialBootloaderLink.h"
#include "CSerialBootloaderSim.h"
#include "SimulatedBootloaderTarget.h"
#include "transport/CSerialPort.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace lulib::firmware {
namespace {

using sim::BootloaderSimFaults;
using sim::CSerialBootloaderSim;

// One setting for the application commands and one for the bootloader, passed to CSerialPort as
// they stand.
const SerialPortSettings kApplicationSettings {12, 3, 0, 0, 0, 0, 0};
const SerialPortSettings kBootloaderSettings {19, 3, 0, 0, 0, 0, 0};

class SerialBootloaderLinkTest : public ::testing::Test
{
protected:
    void StartDevice(int programSize, const BootloaderSimFaults& faults = BootloaderSimFaults(),
                     bool inBootloader = false)
    {
        m_device = std::make_unique<CSerialBootloaderSim>(kTargetSerialNumber, programSize, faults, inBootloader);
        ASSERT_TRUE(m_device->Start());
    }

    // The port opened at one of the two speeds and handed to the link.
    void OpenPort(const SerialPortSettings& settings)
    {
        // The link is detached before the old port is destroyed, so it never holds a pointer to a
        // closed port.
        m_link.SetConnection(nullptr);
        m_port.reset();
        m_port = std::make_unique<CSerialPort>(m_device->PortName(), settings);
        ASSERT_TRUE(m_port->Open(0.5));
        m_link.SetConnection(m_port.get());
    }

    // The && stops at the first failing step, so a failure leaves the later records unsent.
    bool RunBootloaderSteps(const QByteArray& chunk1)
    {
        return m_link.ConnectBootloader() && m_link.EraseProgramMemory() && m_link.ProgramMemory(chunk1)
               && m_link.ResetBootloader();
    }

    // Keeps the bootloader's ":" and "*" records and drops the "&" application commands.
    QList<QByteArray> RecordsSeen() const
    {
        QList<QByteArray> records;
        for (const QByteArray& line : m_device->ReceivedLines().Entries()) {
            if (line.startsWith(':') || line.startsWith('*'))
                records.append(line);
        }
        return records;
    }

    std::unique_ptr<CSerialBootloaderSim> m_device;
    std::unique_ptr<CSerialPort> m_port;
    CSerialBootloaderLink m_link {kTargetSerialNumber};
};

TEST_F(SerialBootloaderLinkTest, FullUpdateAtBothSpeedsFlashesExactlyChunk1)
{
    const QByteArray chunk1 = ProgramBytes(50);
    StartDevice(chunk1.size());
    m_link.SetTimeScale(kShortBootloaderTimes);
    OpenPort(kApplicationSettings);
    EXPECT_TRUE(m_link.SendApplicationCommand(ApplicationCommand::EraseEeprom, 3));
    EXPECT_TRUE(m_link.SendApplicationCommand(ApplicationCommand::ResetToBootloader, 4));
    OpenPort(kBootloaderSettings);
    EXPECT_TRUE(RunBootloaderSteps(chunk1));

    const sim::BootloaderSimState state = m_device->State();
    EXPECT_EQ(state.programMemory, chunk1);
    EXPECT_EQ(state.eepromErases, 1);
    EXPECT_EQ(state.programErases, 1);
    EXPECT_EQ(state.resets, 1);
    EXPECT_FALSE(state.inBootloader);

    const QList<QByteArray> lines = m_device->ReceivedLines().Entries();
    ASSERT_GE(lines.size(), 2);
    // Each application command goes out as one line carrying the target's serial number.
    EXPECT_EQ(lines[0], "&Brivona#E#0012AB001A2B");
    EXPECT_EQ(lines[1], "&Brivona#B#0012AB001A2B");
    // Connect, erase, erase continue, connect; the program's records count
    // from 0 again; then the reset as type 9.
    const QList<QByteArray> expected = {
        ":00000103FC", ":00010107F7", ":00020109F4", ":00030103F9",
        "*0000" + chunk1.left(24).toHex().toUpper() + "??",
        "*0001" + chunk1.mid(24, 24).toHex().toUpper() + "??",
        "*0002" + chunk1.mid(48).toHex().toUpper() + "??",
        ":00030109F3",
    };
    const QList<QByteArray> records = RecordsSeen();
    ASSERT_EQ(records.size(), expected.size());
    for (int i = 0; i < records.size(); ++i) {
        SCOPED_TRACE(i);
        if (expected[i].endsWith("??"))
            EXPECT_EQ(records[i].chopped(2), expected[i].chopped(2));   // data checksums: the unit test's
        else
            EXPECT_EQ(records[i], expected[i]);
    }
}

TEST_F(SerialBootloaderLinkTest, DeviceAlreadyInItsBootloaderIsUpdated)
{
    const QByteArray chunk1 = ProgramBytes(30);
    StartDevice(chunk1.size(), BootloaderSimFaults(), true);
    m_link.SetTimeScale(kShortBootloaderTimes);
    OpenPort(kApplicationSettings);
    EXPECT_FALSE(m_link.SendApplicationCommand(ApplicationCommand::EraseEeprom, 3));
    EXPECT_FALSE(m_link.SendApplicationCommand(ApplicationCommand::ResetToBootloader, 4));
    OpenPort(kBootloaderSettings);
    EXPECT_TRUE(RunBootloaderSteps(chunk1));
    EXPECT_EQ(m_device->State().programMemory, chunk1);
    // No EEPROM erase, as the application commands went unheard in the bootloader.
    EXPECT_EQ(m_device->State().eepromErases, 0);
}

TEST_F(SerialBootloaderLinkTest, EraseNeedsAnEraseRecordAndTheFinalConnect)
{
    struct Case
    {
        const char* name;
        QSet<int> silentTypes;
        bool erased;
    };
    // The erase succeeds when either erase record is answered and fails only when both are silent.
    const std::vector<Case> cases = {
        {"both erase records answered", {}, true},
        {"only command 7 answered", {9}, true},
        {"only command 9 answered", {7}, true},
        {"no erase record answered, the connect is", {7, 9}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BootloaderSimFaults faults;
        faults.silentRecordTypes = c.silentTypes;
        StartDevice(10, faults, true);
        m_link.SetTimeScale(kShortBootloaderTimes);
        OpenPort(kBootloaderSettings);
        EXPECT_EQ(m_link.EraseProgramMemory(), c.erased);
        // The final connect went out whatever the erase records answered.
        EXPECT_TRUE(RecordsSeen().last().startsWith(":") && RecordsSeen().last().mid(7, 2) == "03");
        // Detach, close and destroy in this order before the next case builds its own device.
        m_link.SetConnection(nullptr);
        m_port.reset();
        m_device.reset();
    }
}

TEST_F(SerialBootloaderLinkTest, RefusedSliceStopsTheProgramming)
{
    BootloaderSimFaults faults;
    faults.failedSlice = 1;
    // 72 bytes are three slices of 24; slice 1 is refused on all three tries, so only the first 24
    // bytes are flashed.
    const QByteArray chunk1 = ProgramBytes(72);
    StartDevice(chunk1.size(), faults, true);
    m_link.SetTimeScale(kShortBootloaderTimes);
    OpenPort(kBootloaderSettings);
    EXPECT_FALSE(m_link.ProgramMemory(chunk1));
    // Slice 0 once and slice 1 three times, each try with its own number;
    // the last slice never goes out.
    const QList<QByteArray> records = RecordsSeen();
    ASSERT_EQ(records.size(), 4);
    EXPECT_TRUE(records[0].startsWith("*0000"));
    EXPECT_TRUE(records[1].startsWith("*0001"));
    EXPECT_TRUE(records[3].startsWith("*0003"));
    EXPECT_EQ(m_device->State().programMemory, chunk1.left(24));
}

TEST_F(SerialBootloaderLinkTest, FaultsEndInFailure)
{
    struct Case
    {
        const char* name;
        BootloaderSimFaults faults;
    };
    BootloaderSimFaults silent;
    silent.silentBootloader = true;
    BootloaderSimFaults bad;
    bad.badReplies = true;
    const std::vector<Case> cases = {{"silent bootloader", silent}, {"bad checksums", bad}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartDevice(10, c.faults, true);
        m_link.SetTimeScale(kShortBootloaderTimes);
        OpenPort(kBootloaderSettings);
        EXPECT_FALSE(m_link.ConnectBootloader());
        // Three connect records before giving up: one per try.
        EXPECT_EQ(RecordsSeen().size(), 3);
        m_link.SetConnection(nullptr);
        m_port.reset();
        m_device.reset();
    }
}

TEST_F(SerialBootloaderLinkTest, EachTryCollectsAFreshAnswer)
{
    // The first answer is damaged and a stray byte follows it: the second
    // try must not see either.
    BootloaderSimFaults faults;
    // The first connect try gets a damaged answer, the second succeeds with a fresh record number.
    faults.damagedAnswers = 1;
    StartDevice(10, faults, true);
    m_link.SetTimeScale(kShortBootloaderTimes);
    OpenPort(kBootloaderSettings);
    EXPECT_TRUE(m_link.ConnectBootloader());
    EXPECT_EQ(RecordsSeen(), (QList<QByteArray> {":00000103FC", ":00010103FB"}));
}

TEST_F(SerialBootloaderLinkTest, ApplicationCommandsNeedTheirExactEchoAtTheirSpeed)
{
    StartDevice(10);
    m_link.SetTimeScale(kShortBootloaderTimes);
    // At the bootloader's speed the application hears noise.
    OpenPort(kBootloaderSettings);
    // At the bootloader settings the echo does not match, so the command fails.
    EXPECT_FALSE(m_link.SendApplicationCommand(ApplicationCommand::EraseEeprom, 1));
    // Another controller's serial number is not obeyed.
    OpenPort(kApplicationSettings);
    // A second link on the same port with another serial number: the device ignores it and erases
    // nothing.
    CSerialBootloaderLink other(QStringLiteral("0012AB001A2C"));
    other.SetTimeScale(kShortBootloaderTimes);
    other.SetConnection(m_port.get());
    EXPECT_FALSE(other.SendApplicationCommand(ApplicationCommand::EraseEeprom, 1));
    EXPECT_EQ(m_device->State().eepromErases, 0);
    EXPECT_TRUE(m_link.SendApplicationCommand(ApplicationCommand::EraseEeprom, 1));
    EXPECT_EQ(m_device->State().eepromErases, 1);
    other.SetConnection(nullptr);
}

} // namespace
} // namespace lulib::firmware
