// lulib-sim as run.sh and the desktop program's tests run it: one device of
// each kind, found through the library's C API, then stopped with SIGTERM.
#include "SimProgramProcess.h"

#include <LuLibSDK.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace lulib::test {

namespace {

QString Text(const char* utf8)
{
    return utf8 ? QString::fromUtf8(utf8) : QString();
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
        lulib_InitLuLibAPI();
        m_api = lulib_GetLuLibAPI();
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

} // namespace

} // namespace lulib::test
