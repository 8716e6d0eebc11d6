// lulib-sim as run.sh and the desktop program's tests run it: one device of
// each kind, found through the library's C API, given new addresses and
// names, then stopped with SIGTERM; and the namespaces it starts in and
// those it refuses, whatever their interfaces are called.
#include "PrivateNetwork.h"
#include "SimProgramProcess.h"
#include "lulib/families/network/ChangeAddress.h"

#include <LuLibSDK.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QNetworkInterface>
#include <QProcess>
#include <QThread>
#include <QTemporaryDir>
#include <QUdpSocket>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <map>
#include <ostream>
#include <string>

namespace lulib::test {

namespace {

QString Text(const char* utf8)
{
    return utf8 ? QString::fromUtf8(utf8) : QString();
}

// Sends one datagram to the port and waits (bounded) for an answer from there.
QByteArray AnswerFrom(QUdpSocket& socket, const QByteArray& datagram, const QHostAddress& address, quint16 port)
{
    if (socket.writeDatagram(datagram, address, port) != datagram.size() || !socket.waitForReadyRead(2000))
        return QByteArray();
    QByteArray answer(int(socket.pendingDatagramSize()), '\0');
    QHostAddress from;
    quint16 fromPort = 0;
    socket.readDatagram(answer.data(), answer.size(), &from, &fromPort);
    return from == address && fromPort == port ? answer : QByteArray();
}

// True when the controller's firmware, then its bootloader, answer at the
// address: the reset into the bootloader, then the bootloader's connect frame.
bool UpdatableAt(const QHostAddress& address, const QString& serialNumber)
{
    QUdpSocket socket;
    if (!socket.bind(QHostAddress::AnyIPv4, 0)
        || AnswerFrom(socket, "Brivona#B#" + serialNumber.toLatin1(), address, 30311) != "Brivona!")
        return false;
    const quint16 id = quint16(serialNumber.right(4).toUInt(nullptr, 16));
    const QByteArray connect = QByteArray::fromHex("5AA5") + char(id >> 8) + char(id & 0xFF) + QByteArray::fromHex("000103");
    return AnswerFrom(socket, connect, address, 16388).size() == 18;
}

bool ReadAll(ILuController* controller)
{
    return lulib_ILuController_Connect(controller)
           && lulib_ILuController_BeginTransaction(controller, LULIB_TRANSACTION_READ_ALL)
           && lulib_ILuController_WaitForTransaction(controller);
}

class LuLibSimProgram : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        for (const char* model : { "LU1", "LU6", "ENLUX", "HVLUX" })
            m_links[model] = m_dir.filePath(QStringLiteral("ports/%1").arg(QLatin1String(model)));
        m_logPath = m_dir.filePath(QStringLiteral("received.log"));
        ASSERT_TRUE(m_sim.Start({ "--network", "ENLUX@10.77.0.11", "--network", "ENLU4@10.77.0.12",
                                  "--network", "HVLUX@10.77.0.13", "--serial", "LU1=" + m_links["LU1"],
                                  "--serial", "LU6=" + m_links["LU6"], "--serial", "ENLUX=" + m_links["ENLUX"],
                                  "--serial", "HVLUX=" + m_links["HVLUX"], "--log", m_logPath }))
            << m_sim.ErrorOutput().toStdString();
    }

    void TearDown() override
    {
        if (m_api)
            lulib_ExitLuLibAPI();
        int exitCode = -1;
        m_sim.Terminate(&exitCode);
    }

    ILuController* ByName(const QString& name) const
    {
        for (ILuController* controller : m_found) {
            const QString key = Text(lulib_ILuController_GetControllerModel(controller)) + "@"
                                + Text(lulib_ILuController_GetConnectionParam(controller, 0));
            if (key == name)
                return controller;
        }
        return nullptr;
    }

    void Search()
    {
        qputenv("LULIB_SERIAL_PORTS", QStringList(m_links.begin(), m_links.end()).join(':').toLocal8Bit());
        if (!m_api) {
            lulib_InitLuLibAPI();
            m_api = lulib_GetLuLibAPI();
        }
        ASSERT_NE(m_api, nullptr);
        ASSERT_TRUE(lulib_ILuLibAPI_FindControllers(m_api, LULIB_CONNECTION_TYPE_SERIAL | LULIB_CONNECTION_TYPE_ETHERNET,
                                                    "*"));
        ILuController** list = nullptr;
        unsigned int count = 0;
        lulib_ILuLibAPI_GetAllControllers(m_api, &list, &count);
        m_found.assign(list, list + count);
    }

    QTemporaryDir m_dir;
    // QMap keeps the links in a fixed order for the port list.
    QMap<QString, QString> m_links;
    QString m_logPath;
    SimProgramProcess m_sim;
    ILuLibAPI* m_api = nullptr;
    std::vector<ILuController*> m_found;
};

TEST_F(LuLibSimProgram, EveryDeviceIsFoundAndReadThroughTheLibrary)
{
    Search();
    ASSERT_EQ(m_found.size(), 7u);

    // Model text @ connection parameter 0, and the user-defined name.
    const std::map<std::string, const char*> expected = {
        { "ENLU1@10.77.0.11", "ENLUX-1" }, { "ENLU4@10.77.0.12", "ENLU4-2" }, { "HVLU1@10.77.0.13", "HVLUX-3" },
    };
    for (const auto& [key, name] : expected) {
        ILuController* controller = ByName(QString::fromStdString(key));
        ASSERT_NE(controller, nullptr) << key;
        EXPECT_EQ(Text(lulib_ILuController_GetUserDefinedName(controller)), name) << key;
        EXPECT_EQ(lulib_ILuController_GetConnectionType(controller), LULIB_CONNECTION_TYPE_ETHERNET) << key;
    }
    for (const char* model : { "LU1", "LU6" })
        EXPECT_NE(ByName(QStringLiteral("%1@%2").arg(QLatin1String(model), m_links[model])), nullptr) << model;

    // The Ethernet and high-power ones carry a lighthead with one circuit an
    // output, on the network and on a serial line alike.
    struct LightheadCase
    {
        QString key;
        int circuits;
    };
    const LightheadCase lightheads[] = {
        { "ENLU1@10.77.0.11", 2 },
        { "HVLU1@10.77.0.13", 1 },
        { "ENLU1@" + m_links["ENLUX"], 2 },
        { "HVLU1@" + m_links["HVLUX"], 1 },
    };
    for (const LightheadCase& c : lightheads) {
        ILuController* controller = ByName(c.key);
        ASSERT_NE(controller, nullptr) << c.key.toStdString();
        ASSERT_TRUE(ReadAll(controller)) << c.key.toStdString();
        ASSERT_EQ(lulib_ILuController_GetLightheadCount(controller), 1) << c.key.toStdString();
        EXPECT_EQ(lulib_ILuLighthead_GetCircuitCount(lulib_ILuController_GetLighthead(controller, 0)), c.circuits)
            << c.key.toStdString();
    }
    EXPECT_TRUE(ReadAll(ByName("LU1@" + m_links["LU1"])));

    // What the devices received, by name: the broadcast, the read-all
    // requests, the serial probe and identifications.
    QFile log(m_logPath);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = log.readAll().split('\n');
    for (const char* line : { "ENLUX-1: Brivona#D", "ENLU4-2: Brivona#D", "HVLUX-3: Brivona#D", "ENLUX-1: RA",
                              "LU1-4: *", "LU1-4: T", "LU1-4: GA", "LU6-5: T", "ENLUX-6: RV", "ENLUX-6: RA",
                              "HVLUX-7: RV" })
        EXPECT_TRUE(lines.contains(line)) << line;
}

// Set Address in the demo: each controller takes the new settings, the
// next search finds it there under its new name, and it answers there. An
// address outside the test network is added to the namespace's loopback
// for as long as the device holds it.
TEST_F(LuLibSimProgram, SetAddressMovesAndRenamesTheControllers)
{
    struct AddressCase
    {
        QString before;                 // model @ connection parameter 0
        QList<QByteArray> texts;        // address, mask, mode, name
        QString after;
    };
    const AddressCase cases[] = {
        { "ENLU1@10.77.0.11", { "10.77.0.50", "255.255.255.0", "PERSISTENT", "lab1" }, "ENLU1@10.77.0.50" },
        { "HVLU1@10.77.0.13", { "192.168.77.20", "255.255.0.0", "PERSISTENT", "far away" }, "HVLU1@192.168.77.20" },
        // Found on its serial line: it keeps the line and takes the name.
        { "HVLU1@" + m_links["HVLUX"], { "10.77.0.60", "255.255.255.0", "PERSISTENT", "bench" },
          "HVLU1@" + m_links["HVLUX"] },
    };
    const QHostAddress outside(QStringLiteral("192.168.77.20"));
    Search();
    ASSERT_EQ(m_found.size(), 7u);
    EXPECT_FALSE(QNetworkInterface::allAddresses().contains(outside));
    for (const AddressCase& c : cases) {
        ILuController* controller = ByName(c.before);
        ASSERT_NE(controller, nullptr) << c.before.toStdString();
        EXPECT_TRUE(ChangeAddress(controller, c.texts)) << c.before.toStdString();
    }

    Search();
    ASSERT_EQ(m_found.size(), 7u);
    for (const AddressCase& c : cases) {
        ILuController* controller = ByName(c.after);
        ASSERT_NE(controller, nullptr) << c.after.toStdString();
        EXPECT_EQ(Text(lulib_ILuController_GetUserDefinedName(controller)), QString::fromLatin1(c.texts[3]))
            << c.after.toStdString();
        EXPECT_TRUE(ReadAll(controller)) << c.after.toStdString();
        lulib_ILuController_Disconnect(controller);
    }
    EXPECT_EQ(Text(lulib_ILuController_GetConnectionParam(ByName("HVLU1@192.168.77.20"), 1)),
              QStringLiteral("255.255.0.0"));
    EXPECT_EQ(ByName("ENLU1@10.77.0.11"), nullptr);
    EXPECT_TRUE(QNetworkInterface::allAddresses().contains(outside));
    // The bootloader of a firmware update moved with them.
    for (const char* key : { "ENLU1@10.77.0.50", "HVLU1@192.168.77.20" }) {
        const QString serialNumber = Text(lulib_ILuController_GetSerialNumber(ByName(key)));
        EXPECT_TRUE(UpdatableAt(QHostAddress(QString::fromLatin1(key).section('@', 1)), serialNumber)) << key;
    }

    int exitCode = -1;
    ASSERT_TRUE(m_sim.Terminate(&exitCode));
    EXPECT_EQ(exitCode, 0) << m_sim.ErrorOutput().toStdString();
    EXPECT_FALSE(QNetworkInterface::allAddresses().contains(outside));
}

TEST_F(LuLibSimProgram, StopsOnSigtermAndRemovesItsLinks)
{
    for (const QString& link : m_links)
        EXPECT_TRUE(QFileInfo(link).isSymLink()) << link.toStdString();
    EXPECT_TRUE(QFileInfo(m_links["LU1"]).symLinkTarget().startsWith("/dev/pts/"));

    int exitCode = -1;
    ASSERT_TRUE(m_sim.Terminate(&exitCode));
    EXPECT_EQ(exitCode, 0) << m_sim.ErrorOutput().toStdString();
    for (const QString& link : m_links)
        EXPECT_FALSE(QFileInfo::exists(link) || QFileInfo(link).isSymLink()) << link.toStdString();
}

// A process in a network namespace of its own, made from the test's one,
// for as long as the object lives: somewhere for a veth's other end that
// is not the namespace lulib-sim runs in.
class COtherNamespace
{
public:
    COtherNamespace()
    {
        m_process.start(QStringLiteral("unshare"), {QStringLiteral("-n"), QStringLiteral("sleep"), QStringLiteral("60")});
        if (!m_process.waitForStarted(5000))
            return;
        // unshare leaves the namespace it started in a moment after its start.
        const ino_t own = NetworkNamespaceInode(QStringLiteral("self"));
        const QString theirs = QString::number(m_process.processId());
        QDeadlineTimer deadline(5000);
        while (!deadline.hasExpired() && NetworkNamespaceInode(theirs) == own)
            QThread::msleep(5);
        m_ready = own != 0 && NetworkNamespaceInode(theirs) != own;
    }
    ~COtherNamespace()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    COtherNamespace(const COtherNamespace&) = delete;
    COtherNamespace& operator=(const COtherNamespace&) = delete;

    bool IsReady() const { return m_ready; }
    QString Pid() const { return QString::number(m_process.processId()); }

private:
    // 0 when it cannot be read.
    static ino_t NetworkNamespaceInode(const QString& pid)
    {
        struct stat status {};
        return stat(QStringLiteral("/proc/%1/ns/net").arg(pid).toLocal8Bit().constData(), &status) == 0
                   ? status.st_ino
                   : 0;
    }

    QProcess m_process;
    bool m_ready = false;
};

struct NamespaceCase
{
    const char* name;
    // What the case adds to the test's private namespace; false when it cannot.
    std::function<bool(COtherNamespace& other)> prepare;
    bool starts;
    const char* message;   // part of the refusal on stderr
};

void PrintTo(const NamespaceCase& c, std::ostream* os)
{
    *os << c.name;
}

class LuLibSimNamespace : public ::testing::TestWithParam<NamespaceCase> {};

TEST_P(LuLibSimNamespace, StartsOnlyWhereNothingLeadsOut)
{
    const NamespaceCase& c = GetParam();
    // Only the test's own namespace is changed.
    QString reason;
    ASSERT_TRUE(sim::InPrivateNetwork(&reason)) << reason.toStdString();
    COtherNamespace other;
    ASSERT_TRUE(other.IsReady());
    ASSERT_TRUE(c.prepare(other));

    SimProgramProcess sim;
    const QStringList arguments = {"--network", "ENLUX@10.77.0.11"};
    if (c.starts) {
        ASSERT_TRUE(sim.Start(arguments)) << sim.ErrorOutput().toStdString();
        int exitCode = -1;
        ASSERT_TRUE(sim.Terminate(&exitCode));
        EXPECT_EQ(exitCode, 0) << sim.ErrorOutput().toStdString();
        return;
    }
    EXPECT_EQ(sim.Unrefused(arguments), "");
    EXPECT_TRUE(sim.ErrorOutput().contains(QLatin1String(c.message))) << sim.ErrorOutput().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Interfaces, LuLibSimNamespace,
    ::testing::Values(
        NamespaceCase {"LoopbackOnly", [](COtherNamespace&) { return true; }, true, ""},
        NamespaceCase {"BlackHole", [](COtherNamespace&) { return sim::AddBlackHoleNetwork(); }, true, ""},
        NamespaceCase {"VethPairInside",
                       [](COtherNamespace&) {
                           return sim::RunIp({"link", "add", "v0", "type", "veth", "peer", "name", "v1"});
                       },
                       true, ""},
        // Named as the black hole is, but its other end lies elsewhere.
        NamespaceCase {"VethNamedAsTheBlackHoleIntoAnotherNamespace",
                       [](COtherNamespace& other) {
                           // The other end is not here.
                           return sim::RunIp({"link", "add", "lulibhole0", "type", "veth", "peer", "name",
                                              "lulibpeer0", "netns", other.Pid()})
                                  && !sim::RunIp({"link", "show", "lulibpeer0"});
                       },
                       false, "interface lulibhole0 (veth) leads into another network namespace"}),
    [](const ::testing::TestParamInfo<NamespaceCase>& info) { return std::string(info.param.name); });

} // namespace

} // namespace lulib::test
