// The configured serial port list (LULIB_SERIAL_PORTS) as the search sees it:
// paths that are no serial device are reported, busy ports are not.
#include "lulib/families/serial/SerialLibraryFixture.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <unistd.h>

namespace lulib::test {

namespace {

struct LogEvent
{
    uint32_t priority;
    QString text;
    QString source;
};

std::mutex g_logEventsLock;
QList<LogEvent> g_logEvents;

void RecordLogMessage(ILuLibAPI*, ILuController*, int event, const void* data)
{
    if (event != LULIB_EVENT_LOG_MESSAGE)
        return;
    const auto* message = static_cast<const lulib_EventMessage*>(data);
    std::lock_guard<std::mutex> lock(g_logEventsLock);
    g_logEvents.append({message->priority, QString::fromUtf8(message->text), QString::fromUtf8(message->source)});
}

QList<LogEvent> LogEvents()
{
    std::lock_guard<std::mutex> lock(g_logEventsLock);
    return g_logEvents;
}

class SerialPortListTest : public SerialLibraryFixture
{
protected:
    void SetUp() override
    {
        SerialLibraryFixture::SetUp();
        {
            std::lock_guard<std::mutex> lock(g_logEventsLock);
            g_logEvents.clear();
        }
        ASSERT_TRUE(lulib_ILuLibAPI_RegisterCallback(m_api, RecordLogMessage));
        ASSERT_TRUE(m_files.isValid());
    }

    QTemporaryDir m_files;
};

TEST_F(SerialPortListTest, PathsThatAreNoSerialDeviceGiveAWarningAndTheRestIsSearched)
{
    sim::CSerialDeviceSim& controller = AddLux("LU6");
    sim::CSerialDeviceSim& busy = AddSilent();
    const QString plainFile = m_files.filePath(QStringLiteral("not-a-port"));
    QFile file(plainFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QStringList notSerial = {plainFile, m_files.path(), QStringLiteral("/dev/null"),
                                   m_files.filePath(QStringLiteral("missing"))};

    // Another program holds the second port: skipped, but it is a serial port.
    const int holder = ::open(busy.PortName().toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);

    sim::CScopedSerialPortList ports(QStringList{notSerial[0], notSerial[1], busy.PortName(), notSerial[2],
                                                 controller.PortName(), notSerial[3]});
    EXPECT_TRUE(lulib_ILuLibAPI_FindControllers(m_api, LULIB_CONNECTION_TYPE_SERIAL, "LU6"));
    ::close(holder);

    const std::vector<ILuController*> found = Controllers();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(Text(lulib_ILuController_GetConnectionParam(found.front(), 0)), controller.PortName());
    // One warning per path that is no serial device, in the list's order, and
    // nothing about the busy port or the controller's.
    const QList<LogEvent> events = LogEvents();
    ASSERT_EQ(events.size(), notSerial.size());
    for (int i = 0; i < notSerial.size(); ++i) {
        EXPECT_EQ(events[i].priority, LULIB_EVENT_PRIORITY_WARNING);
        EXPECT_EQ(events[i].source, "LuLibAPI");
        EXPECT_EQ(events[i].text, QStringLiteral("Serial port %1 is not a serial device.").arg(notSerial[i]));
    }
    EXPECT_TRUE(busy.ReceivedBytes().isEmpty());
}

} // namespace

} // namespace lulib::test
