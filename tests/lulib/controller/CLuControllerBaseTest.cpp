/*
 * Exercises the controller base through CTestController: the defaults of a new controller,
 * identity setters, connection parameters and their index bounds, status lists, resizing of I/O
 * counts, ownership of the connection, and loading lighthead definition documents. Most tests
 * build their own controller and share no state. The LightheadFileTest fixture adds a temporary
 * directory that holds the files it writes. The definition tests rely on one lighthead object
 * being refilled in place on each accepted load, and on refused input leaving that object as it
 * was.
 */
#include "TestController.h"

#include "interfaces/ILuLighthead.h"
#include "transport/IConnection.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace lulib {
namespace {

using test::CTestController;

// A transport that only tells when it is destroyed.
class CProbeConnection : public IConnection
{
public:
    // Keeps a pointer to a flag owned by the test, so the flag must outlive this object because
    // the destructor writes through it.
    explicit CProbeConnection(bool* destroyed)
        : m_destroyed(destroyed)
    {
    }
    // Setting the flag here is how DestructionDestroysTheConnection sees that the controller
    // deleted its transport.
    ~CProbeConnection() override { *m_destroyed = true; }
    // Every I/O call below either succeeds without doing anything or returns nothing, so this
    // connection never delivers data.
    bool Open(double) override { return true; }
    void Close(double) override {}
    bool IsOpen() override { return true; }
    qint64 BytesAvailable() override { return 0; }
    bool WaitForReadyRead(double) override { return false; }
    bool WaitForBytesWritten(double) override { return true; }
    QByteArray Peek(qint64) override { return {}; }
    QByteArray Read(qint64) override { return {}; }
    QByteArray ReadAll() override { return {}; }
    // Reports the whole buffer as written.
    qint64 Write(const QByteArray data) override { return data.size(); }
    bool Flush() override { return true; }

private:
    bool* m_destroyed;
};

// A controller built without a connection is a dummy with every counter, measurement and text at
// zero or empty.
TEST(CLuControllerBaseTest, NewControllerHoldsTheDefaults)
{
    CTestController controller;
    ILuController& host = controller;
    EXPECT_TRUE(host.IsDummy());
    EXPECT_FALSE(host.IsConnectable());
    EXPECT_EQ(host.GetRunningMode(), RUNNING_MODE_OFF);
    EXPECT_EQ(host.GetTiming()->GetTriggerEdge(), 0u);
    EXPECT_EQ(host.GetTransaction(), TRANSACTION_NONE);
    EXPECT_FALSE(host.IsTransactionDone());
    // Pins the default mask of transaction types exactly, so any change to the defaults fails
    // here.
    EXPECT_EQ(host.GetAvailableTransactionTypes(), 0x13u);
    EXPECT_EQ(host.GetFaultText(), "");
    EXPECT_EQ(host.GetFaultCode(), 0u);
    EXPECT_EQ(host.GetTemperature(), 0.0);
    EXPECT_EQ(host.GetInputVoltage(), 0.0);
    EXPECT_EQ(host.GetMaxInputPower(), 0.0);
    EXPECT_EQ(host.GetStatusInfoCount(), 0);
    EXPECT_EQ(host.GetSignatureCount(), 0);
    EXPECT_EQ(host.GetLightheadCount(), 0);
    EXPECT_FALSE(host.IsLightheadAutoDetectable());
    EXPECT_FALSE(host.GetTiming()->IsTriggerActiveAvailable());
    EXPECT_EQ(controller.GetTransactionStep(), 0u);
    // The same object under its three host interfaces.
    EXPECT_EQ(dynamic_cast<CLuControllerBase*>(host.GetTiming()), &controller);
    // The cast returns the controller's own address only when the interface is implemented by the
    // controller itself, not by a member object.
    EXPECT_EQ(dynamic_cast<CLuControllerBase*>(host.GetPhysOutput()), &controller);
}

// Each setter's value comes back unchanged from its getter; SetVersions takes the firmware version
// first, then the hardware version.
TEST(CLuControllerBaseTest, SetUpOperationsFillTheIdentity)
{
    CTestController controller;
    controller.SetControllerModel("ENLU4");
    controller.SetUniqueAddress("00:11:22:33:44:55");
    controller.SetSerialNumber("1234");
    controller.SetVersions("2.1", "B");
    controller.SetUserDefinedName("line 3");
    EXPECT_EQ(controller.GetControllerModel(), "ENLU4");
    EXPECT_EQ(controller.GetUniqueAddress(), "00:11:22:33:44:55");
    EXPECT_EQ(controller.GetSerialNumber(), "1234");
    EXPECT_EQ(controller.GetFirmwareVersion(), "2.1");
    EXPECT_EQ(controller.GetHardwareVersion(), "B");
    EXPECT_EQ(controller.GetUserDefinedName(), "line 3");
    // The connected flag is a plain stored bool.
    controller.SetConnectedFlag(true);
    EXPECT_TRUE(controller.GetConnectedFlag());
}

// For each case, every index from -1 to two past the expected list must read the expected entry or
// an empty string.
TEST(CLuControllerBaseTest, ConnectionParamsAndTheirIndexRules)
{
    struct Case {
        quint32 type;
        QStringList params;
        QStringList expected;
    };
    // A network controller always has an address mask entry.
    const Case cases[] = {
        {CONNECTION_TYPE_ETHERNET, {"10.77.0.30"}, {"10.77.0.30", ""}},
        {CONNECTION_TYPE_ETHERNET, {"10.77.0.30", "255.255.255.0", "DHCP"}, {"10.77.0.30", "255.255.255.0", "DHCP"}},
        {CONNECTION_TYPE_SERIAL, {"/dev/ttyUSB0"}, {"/dev/ttyUSB0"}},
        {CONNECTION_TYPE_ETHERNET, {}, {}},
    };
    // The last case shows that the mask entry is added only when some parameter was given: an
    // empty Ethernet list stays empty.
    for (const Case& c : cases) {
        CTestController controller;
        controller.SetConnection(c.type, c.params);
        EXPECT_EQ(controller.GetConnectionType(), c.type);
        // The loop runs past both ends, so -1, size and size+1 check that out-of-range indices
        // give an empty string.
        for (int i = -1; i <= c.expected.size() + 1; ++i) {
            // With two expected entries, for example, i = -1, 2 and 3 all expect "".
            const QString expected = i >= 0 && i < c.expected.size() ? c.expected.at(i) : QString("");
            EXPECT_EQ(controller.GetConnectionParam(i), expected) << i;
        }
    }
}

// ChangeConnectionParams fails without an API object, and neither the pending list nor the current
// parameters change.
TEST(CLuControllerBaseTest, ChangeConnectionParamsKeepsTheFoundOnes)
{
    CTestController controller;
    controller.SetConnection(CONNECTION_TYPE_ETHERNET, {"10.77.0.30", "255.255.255.0", "DHCP"});
    const QStringList changed{"10.77.0.31", "255.255.0.0", "PERSISTENT", "name"};
    // Without an API object there is no worker to do it; the list travels
    // with the request, so none is kept.
    EXPECT_FALSE(controller.ChangeConnectionParams(changed));
    EXPECT_TRUE(controller.m_newConnectionParams.isEmpty());
    // The stored parameters are still the ones given to SetConnection.
    EXPECT_EQ(controller.GetConnectionParam(0), "10.77.0.30");
}

// Status entries are indexed in insertion order, out-of-range indices give empty strings, and
// signature and lighthead lookups on empty lists give null.
TEST(CLuControllerBaseTest, StatusEntriesKeepTheirOrder)
{
    CTestController controller;
    controller.AddStatusInfo("IP Address", "10.77.0.30");
    controller.AddStatusInfo("DHCP", "PERSISTENT");
    ASSERT_EQ(controller.GetStatusInfoCount(), 2);
    EXPECT_EQ(controller.GetStatusInfoName(1), "DHCP");
    EXPECT_EQ(controller.GetStatusInfoValue(0), "10.77.0.30");
    // Index 2 equals the count, so it is the first index past the end.
    for (int index : {-1, 2, 5}) {
        EXPECT_TRUE(controller.GetStatusInfoName(index).isEmpty());
        EXPECT_TRUE(controller.GetStatusInfoValue(index).isEmpty());
    }
    EXPECT_EQ(controller.GetSignature(0), nullptr);
    EXPECT_EQ(controller.GetSignature(-1), nullptr);
    EXPECT_EQ(controller.GetLighthead(0), nullptr);
}

// SetRunningMode does no validation: any quint32 is stored and returned as given.
TEST(CLuControllerBaseTest, RunningModeIsStoredUnchecked)
{
    CTestController controller;
    controller.SetRunningMode(RUNNING_MODE_TRIGGER);
    // Also pins the numeric value of RUNNING_MODE_TRIGGER.
    EXPECT_EQ(controller.GetRunningMode(), 32u);
    controller.SetRunningMode(0x12345);
    EXPECT_EQ(controller.GetRunningMode(), 0x12345u);
}

// Resizing keeps the records at indices that survive and adds default records for new ones.
TEST(CLuControllerBaseTest, IOCountsResizeAndKeepRecords)
{
    CTestController controller;
    controller.SetIOCounts(2, 1, 3);
    EXPECT_EQ(controller.GetCurrentOutputsCount(), 2);
    EXPECT_EQ(controller.GetVoltageOutputsCount(), 1);
    EXPECT_EQ(controller.GetTriggerInputCount(), 3);
    controller.SetTriggerMode(0, 1);
    controller.SetTriggerIndex(1, 4);
    // Shrinking triggers from 3 to 2 keeps indices 0 and 1, and growing outputs from 2 to 4 adds
    // channels 2 and 3 with trigger index 0 and a zero maximum.
    controller.SetIOCounts(4, 0, 2);
    EXPECT_EQ(controller.GetTriggerMode(0), 1u);
    EXPECT_EQ(controller.GetTriggerIndex(1), 4);
    EXPECT_EQ(controller.GetTriggerIndex(3), 0);
    // Channel 3 is a record added by the resize, so its range maximum is 0.
    EXPECT_EQ(controller.GetCurrentOutputParams(3)->GetMax(), 0.0);
    EXPECT_EQ(controller.GetVoltageOutputsCount(), 0);
    // Counts below zero make empty lists.
    controller.SetIOCounts(-1, -5, -2);
    EXPECT_EQ(controller.GetCurrentOutputsCount(), 0);
    EXPECT_EQ(controller.GetTriggerInputCount(), 0);
}

// The controller owns the connection passed to it, and leaving the scope deletes it.
TEST(CLuControllerBaseTest, DestructionDestroysTheConnection)
{
    bool destroyed = false;
    {
        // The test never deletes the connection it allocates; handing one over also makes the
        // controller non-dummy.
        CTestController controller(nullptr, new CProbeConnection(&destroyed));
        EXPECT_FALSE(controller.IsDummy());
    }
    // The flag can only be true if the controller's destructor deleted the probe.
    EXPECT_TRUE(destroyed);
}

// --- lighthead definition files ---

QByteArray DefinitionFile(int circuits, const char* model = "RL-120")
{
    // Builds the minimal body: vendor, model and serial, then one circuit per count with
    // consecutive indices from 0, each joining one channel.
    QByteArray body = QByteArray("<vendor>Brivona</vendor><model>") + model + "</model><serial_number>7</serial_number>";
    for (int i = 0; i < circuits; ++i)
        body += "<circuit><circuit_index>" + QByteArray::number(i) +
                "</circuit_index><joined_channel_count>1</joined_channel_count></circuit>";
    // Wraps the body in a version 1.0 lulib_did root with its doctype; the refusal test renames
    // this root to check that other roots are rejected.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE lulib_did>\n<lulib_did version=\"1.0\">" + body +
           "</lulib_did>\n";
}

// Gives each test a fresh temporary directory and controller; the directory and its files are
// removed when the fixture is destroyed.
class LightheadFileTest : public ::testing::Test
{
protected:
    // Writes the content to a file in the temporary directory and returns its path. A failed open
    // is only reported through EXPECT, and the path is still returned, so a later load of it
    // fails.
    QString Write(const QString& name, const QByteArray& content)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }

    QTemporaryDir m_dir;
    CTestController m_controller;
};

// Each accepted load leaves exactly one lighthead and refills the same object, so the pointer from
// the first load stays valid and shows each new circuit count and model.
TEST_F(LightheadFileTest, FileGivesOneLightheadThatANewFileRefillsInPlace)
{
    ASSERT_TRUE(m_controller.LoadLightheadDefFromFile(Write("three.did", DefinitionFile(3))));
    ASSERT_EQ(m_controller.GetLightheadCount(), 1);
    ILuLighthead* lighthead = m_controller.GetLighthead(0);
    EXPECT_EQ(lighthead->GetCircuitCount(), 3);
    // A lighthead read from a file has signature index 0 and no signature id.
    EXPECT_EQ(lighthead->GetSignatureIndex(), 0u);
    EXPECT_TRUE(lighthead->GetSignatureIdString().isEmpty());
    EXPECT_EQ(lighthead->GetModel(), "RL-120");

    ASSERT_TRUE(m_controller.LoadLightheadDefFromFile(Write("one.did", DefinitionFile(1, "RL-60"))));
    ASSERT_EQ(m_controller.GetLightheadCount(), 1);
    // The pointer is compared with the one from the first load, not only checked for null.
    EXPECT_EQ(m_controller.GetLighthead(0), lighthead);
    EXPECT_EQ(lighthead->GetCircuitCount(), 1);
    EXPECT_EQ(lighthead->GetModel(), "RL-60");

    // A document read already fills it the same way.
    ASSERT_TRUE(m_controller.LoadLightheadDef(DefinitionFile(2, "RL-90")));
    ASSERT_EQ(m_controller.GetLightheadCount(), 1);
    EXPECT_EQ(m_controller.GetLighthead(0), lighthead);
    EXPECT_EQ(lighthead->GetCircuitCount(), 2);
    EXPECT_EQ(lighthead->GetModel(), "RL-90");
}

// A wrong root, a missing file and a wrong-root document in memory all fail and leave the
// two-circuit lighthead in place.
TEST_F(LightheadFileTest, RefusedFilesLeaveTheLightheadAsItWas)
{
    ASSERT_TRUE(m_controller.LoadLightheadDefFromFile(Write("two.did", DefinitionFile(2))));
    ILuLighthead* lighthead = m_controller.GetLighthead(0);
    QByteArray wrongRoot = DefinitionFile(1);
    // replace changes every occurrence, so the doctype and both tags say lulib_params and the
    // document stays well formed.
    wrongRoot.replace("lulib_did", "lulib_params");
    EXPECT_FALSE(m_controller.LoadLightheadDefFromFile(Write("wrong.did", wrongRoot)));
    EXPECT_FALSE(m_controller.LoadLightheadDefFromFile(m_dir.filePath("missing.did")));
    EXPECT_FALSE(m_controller.LoadLightheadDef(wrongRoot));
    ASSERT_EQ(m_controller.GetLightheadCount(), 1);
    EXPECT_EQ(m_controller.GetLighthead(0), lighthead);
    EXPECT_EQ(lighthead->GetCircuitCount(), 2);
}

// With auto-detection enabled, both load paths refuse and no lighthead is created.
TEST_F(LightheadFileTest, AutoDetectingControllerRefusesEveryFile)
{
    // The test sets the flag directly on the controller's member.
    m_controller.m_lightheadAutoDetectable = true;
    EXPECT_FALSE(m_controller.LoadLightheadDefFromFile(Write("three.did", DefinitionFile(3))));
    EXPECT_FALSE(m_controller.LoadLightheadDef(DefinitionFile(3)));
    EXPECT_EQ(m_controller.GetLightheadCount(), 0);
}

} // namespace
} // namespace lulib
