/*
 * Implements the network test fixture. Devices are started and kept for the whole test, and
 * controllers are found by serial number, connected and read. Transactions run synchronously
 * through Run. Each device's received lines are consumed step by step through a per-device count:
 * TakeLines moves it forward, and WaitForNewLine only reads it, so a wait looks at lines since the
 * last TakeLines.
 */
#include "NetworkFamilyFixture.h"

#include <QDeadlineTimer>
#include <QThread>

namespace lulib::test {

void NetworkFamilyFixture::SetUp()
{
    LibraryFixture::SetUp();
    // Short enough for the cases that wait for a silent device.
    lulib_ILuLibAPI_SetOperationTimeout(m_api, 1.0);
}

sim::CNetworkProtocolSim& NetworkFamilyFixture::AddDevice(const sim::NetworkDeviceIdentity& identity,
                                                          const sim::CNetworkControllerSim::Options& options)
{
    // The simulator lives on the heap and m_sims owns it, so the returned reference stays valid
    // after the unique_ptr is moved. A failed Start is reported, but the device is still returned.
    auto device = std::make_unique<sim::CNetworkProtocolSim>(identity, options);
    sim::CNetworkProtocolSim& started = *device;
    EXPECT_TRUE(device->Start()) << "simulator " << identity.serialNumber.toStdString();
    m_sims.push_back(std::move(device));
    return started;
}

ILuController* NetworkFamilyFixture::Connected(const sim::CNetworkProtocolSim& device)
{
    // Returns the controller even when Connect failed; it is null only when the search did not
    // list the device's serial number.
    EXPECT_TRUE(Find());
    ILuController* controller = BySerial(device.Identity().serialNumber);
    EXPECT_NE(controller, nullptr);
    if (controller) {
        EXPECT_TRUE(lulib_ILuController_Connect(controller));
    }
    return controller;
}

ILuController* NetworkFamilyFixture::ConnectedAndRead(const sim::CNetworkProtocolSim& device)
{
    ILuController* controller = Connected(device);
    // Null when no controller was found or the read-all failed.
    const bool read = controller && Run(controller, LULIB_TRANSACTION_READ_ALL);
    EXPECT_TRUE(read);
    return read ? controller : nullptr;
}

bool NetworkFamilyFixture::Run(ILuController* controller, unsigned int transaction)
{
    // Short-circuits: there is no wait when the begin is refused.
    return lulib_ILuController_BeginTransaction(controller, transaction)
           && lulib_ILuController_WaitForTransaction(controller);
}

QList<QByteArray> NetworkFamilyFixture::TakeLines(const sim::CNetworkProtocolSim& device)
{
    const QList<QByteArray> lines = device.ReceivedLines().Entries();
    int& seen = m_linesSeen[&device];
    const QList<QByteArray> added = lines.mid(seen);
    seen = lines.size();
    return added;
}

bool NetworkFamilyFixture::WaitForNewLine(const sim::CNetworkProtocolSim& device, const QByteArray& line,
                                          int timeoutMs) const
{
    // value() gives 0 for a device never taken without inserting it, which keeps this method
    // const. The loop then polls every 5 ms until the line appears among the newer entries or the
    // deadline passes.
    const int seen = m_linesSeen.value(&device);
    QDeadlineTimer deadline(timeoutMs);
    while (!device.ReceivedLines().Entries().mid(seen).contains(line)) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(5);
    }
    return true;
}

QList<RecordedEvent> NetworkFamilyFixture::DeviceMessages(ILuController* controller)
{
    QList<RecordedEvent> messages;
    for (const RecordedEvent& event : Events()) {
        // Keeps log messages of this controller whose source is Controller; other sources and
        // other controllers are skipped.
        if (event.controller == controller && event.event == LULIB_EVENT_LOG_MESSAGE
            && event.source == QLatin1String("Controller"))
            messages.append(event);
    }
    return messages;
}

} // namespace lulib::test
