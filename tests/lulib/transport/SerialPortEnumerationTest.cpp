/*
 * Tests EnumerateSerialPorts against lists installed by CScopedSerialPortList, given either as
 * path lists or as started CSerialDeviceSim objects. It also tests the machine's own list, read
 * with LULIB_SERIAL_PORTS unset. The tests expect the given order to be kept, empty entries to be
 * dropped and at most 255 ports to be listed.
 */
#include "platform/SerialPortEnumeration.h"

#include "CSerialDeviceSim.h"

#include <gtest/gtest.h>

#include <QSet>

using lulib::EnumerateSerialPorts;
using lulib::sim::CScopedSerialPortList;
using lulib::sim::CSerialDeviceSim;

namespace {

TEST(SerialPortEnumerationTest, VariableReplacesTheListInItsOrder)
{
    struct Case
    {
        const char* value;
        QStringList expected;
    };
    const Case cases[] = {
        {"/dev/pts/7:/dev/pts/3:/dev/ttyUSB0", {"/dev/pts/7", "/dev/pts/3", "/dev/ttyUSB0"}},
        {"/dev/pts/9", {"/dev/pts/9"}},
        {"", {}},
        {":/dev/pts/2::", {"/dev/pts/2"}},
    };
    for (const Case& c : cases) {
        // Each case's list lives for one loop pass only.
        CScopedSerialPortList list(QString::fromLatin1(c.value).split(QLatin1Char(':')));
        EXPECT_EQ(EnumerateSerialPorts(), c.expected) << c.value;
    }
}

TEST(SerialPortEnumerationTest, ListsSimulatedDevicesInTheOrderGiven)
{
    CSerialDeviceSim first, second;
    ASSERT_TRUE(first.Start());
    ASSERT_TRUE(second.Start());
    // Given second first, and the result is expected in that order, not in the order the devices
    // started.
    CScopedSerialPortList list {&second, &first};
    EXPECT_EQ(EnumerateSerialPorts(), (QStringList{second.PortName(), first.PortName()}));
}

TEST(SerialPortEnumerationTest, AtMost255Ports)
{
    QStringList many;
    for (int i = 0; i < 300; ++i)
        many.append(QStringLiteral("/dev/pts/%1").arg(i));
    CScopedSerialPortList list(many);
    const QStringList ports = EnumerateSerialPorts();
    ASSERT_EQ(ports.size(), 255);
    EXPECT_EQ(ports.first(), many.first());
    // Of 300 paths the first 255 are expected in order, so the last one kept is index 254.
    EXPECT_EQ(ports.last(), many.at(254));
}

// The machine's own ports are listed but never opened here.
TEST(SerialPortEnumerationTest, SystemListHoldsDevicePathsOnly)
{
    const bool wasSet = qEnvironmentVariableIsSet("LULIB_SERIAL_PORTS");
    const QByteArray previous = qgetenv("LULIB_SERIAL_PORTS");
    // Unset so that the system list is read; the old value is put back right after the two calls.
    qunsetenv("LULIB_SERIAL_PORTS");
    const QStringList ports = EnumerateSerialPorts();
    const QStringList again = EnumerateSerialPorts();
    if (wasSet)
        qputenv("LULIB_SERIAL_PORTS", previous);

    EXPECT_LE(ports.size(), 255);
    EXPECT_EQ(ports, again);
    EXPECT_EQ(QSet<QString>(ports.begin(), ports.end()).size(), ports.size());
    for (const QString& port : ports) {
        EXPECT_TRUE(port.startsWith(QLatin1String("/dev/"))) << port.toStdString();
        // Pseudo-terminals are expected to be left out of the system list.
        EXPECT_FALSE(port.startsWith(QLatin1String("/dev/pts/"))) << port.toStdString();
    }
}

} // namespace
