/*
 * Sets up each network fault case. SetUp checks that it runs inside the private network, blanks
 * the serial port list, clears the recorded events, starts the library and registers RecordEvent
 * as the host callback. TearDown unregisters the callback, ends the library and only then drops
 * the simulators. Devices from AddDevice are found by an Ethernet search and matched to
 * controllers by serial number, and blocking library calls go through TIMED with a budget. The
 * callback appends events to one file-wide list under a mutex, and Events and WaitForEvent read
 * copies of that list.
 */
#include "NetworkFaultFixture.h"

#include "PrivateNetwork.h"

#include <QDeadlineTimer>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>

namespace lulib::faults {

namespace {

// Tries ExpectUsable gives a read-all, so a device still busy with an earlier answer gets retries.
const int kUsableAttempts = 3;

QMutex g_eventLock;
QList<HostEvent> g_events;

// Copies the controller and the event code. The text is read only for log messages whose data and
// text are non-null, since only then is data taken as a lulib_EventMessage.
void RecordEvent(ILuLibAPI*, ILuController* controller, int event, const void* data)
{
    HostEvent recorded;
    recorded.controller = controller;
    recorded.event = event;
    const lulib_EventMessage* message = static_cast<const lulib_EventMessage*>(data);
    if (event == LULIB_EVENT_LOG_MESSAGE && message && message->text)
        recorded.text = QString::fromUtf8(message->text);
    QMutexLocker locker(&g_eventLock);
    g_events.append(recorded);
}

} // namespace

void NetworkFaultFixture::SetUp()
{
    QString reason;
    ASSERT_TRUE(sim::InPrivateNetwork(&reason)) << reason.toStdString();
    // Only the network is searched; no serial port is ever probed.
    qputenv("LULIB_SERIAL_PORTS", QByteArray());
    {
        QMutexLocker locker(&g_eventLock);
        // The list is file-wide, so each case starts empty; otherwise WaitForEvent and
        // Events().mid offsets could see a previous case's events.
        g_events.clear();
    }
    lulib_InitLuLibAPI();
    m_api = lulib_GetLuLibAPI();
    ASSERT_NE(m_api, nullptr);
    // Kept so that UnregisterHostCallback and ReplaceCallback unregister the very pointer that is
    // registered.
    m_callback = &RecordEvent;
    ASSERT_TRUE(lulib_ILuLibAPI_RegisterCallback(m_api, m_callback));
    lulib_ILuLibAPI_SetOperationTimeout(m_api, kTimeout);
}

void NetworkFaultFixture::TearDown()
{
    ExitLibrary();
    m_devices.clear();
}

void NetworkFaultFixture::ExitLibrary()
{
    // A null m_api means the library has already ended, so TearDown after a case's own ExitLibrary
    // does nothing here.
    if (!m_api)
        return;
    UnregisterHostCallback();
    lulib_ExitLuLibAPI();
    m_api = nullptr;
}

void NetworkFaultFixture::UnregisterHostCallback()
{
    lulib_ILuLibAPI_UnregisterCallback(m_api, m_callback);
}

CFaultyNetworkSim& NetworkFaultFixture::AddDevice(int index, const QString& classToken,
                                                  const sim::CNetworkControllerSim::Options& options)
{
    m_devices.push_back(std::make_unique<CFaultyNetworkSim>(sim::MakeNetworkDevice(index, classToken), options));
    // A simulator that fails to start only fails this expectation; it is still returned and the
    // case goes on.
    EXPECT_TRUE(m_devices.back()->Start()) << "simulator " << index;
    return *m_devices.back();
}

ILuController* NetworkFaultFixture::Find(const CFaultyNetworkSim& device)
{
    EXPECT_TRUE(lulib_ILuLibAPI_FindControllers(m_api, LULIB_CONNECTION_TYPE_ETHERNET, "*"));
    return Known(device);
}

ILuController* NetworkFaultFixture::Known(const CFaultyNetworkSim& device) const
{
    // Compared as Latin-1 bytes with each controller's serial; the first match wins, and null
    // comes back when none matches.
    const QByteArray serial = device.Identity().serialNumber.toLatin1();
    for (ILuController* controller : Controllers()) {
        if (serial == lulib_ILuController_GetSerialNumber(controller))
            return controller;
    }
    return nullptr;
}

ILuController* NetworkFaultFixture::FindAndConnect(const CFaultyNetworkSim& device)
{
    ILuController* controller = Find(device);
    if (!controller || !lulib_ILuController_Connect(controller))
        return nullptr;
    // The connect ends with the system's handshake; the device takes the
    // connection a moment later, and only then can it drop it.
    EXPECT_TRUE(device.WaitForOpenConnections(1, 2000));
    return controller;
}

std::vector<ILuController*> NetworkFaultFixture::Controllers() const
{
    ILuController** list = nullptr;
    unsigned int count = 0;
    // Copies count pointers into a vector; with no controllers (count 0) the vector is empty.
    lulib_ILuLibAPI_GetAllControllers(m_api, &list, &count);
    return std::vector<ILuController*>(list, list + count);
}

bool NetworkFaultFixture::RunTransaction(ILuController* controller, unsigned int transaction, int budgetMs)
{
    // Begin and Wait each get the whole budget; when Begin fails, Wait is never called.
    if (!TIMED([&] { return lulib_ILuController_BeginTransaction(controller, transaction); }, budgetMs))
        return false;
    return TIMED([&] { return lulib_ILuController_WaitForTransaction(controller); }, budgetMs);
}

void NetworkFaultFixture::ExpectUsable(ILuController* controller, CFaultyNetworkSim& device)
{
    device.ClearFaults();
    // A transaction the worker left set (Wait on a lost connection) is the
    // host's to abort.
    lulib_ILuController_AbortTransaction(controller);
    EXPECT_EQ(lulib_ILuController_GetTransaction(controller), LULIB_TRANSACTION_NONE);
    // Connects again only when the controller reports itself not connected.
    if (!TIMED([&] { return lulib_ILuController_IsConnected(controller); })) {
        EXPECT_TRUE(TIMED([&] { return lulib_ILuController_Connect(controller); }));
    }
    // A device still busy with an earlier answer (late, or megabytes) may
    // take one more attempt.
    bool read = false;
    // With 3 attempts, a read that fails twice and completes on the third try still passes.
    for (int attempt = 0; attempt < kUsableAttempts && !read; ++attempt)
        read = RunTransaction(controller, LULIB_TRANSACTION_READ_ALL);
    EXPECT_TRUE(read);
    EXPECT_EQ(lulib_ILuController_GetTransaction(controller), LULIB_TRANSACTION_NONE);
}

bool NetworkFaultFixture::ReplaceCallback(lulib_EventCallback callback)
{
    // On failure m_callback keeps the old pointer and nothing new is registered.
    if (!lulib_ILuLibAPI_UnregisterCallback(m_api, m_callback))
        return false;
    m_callback = callback;
    return lulib_ILuLibAPI_RegisterCallback(m_api, m_callback);
}

QList<HostEvent> NetworkFaultFixture::Events()
{
    QMutexLocker locker(&g_eventLock);
    return g_events;
}

bool NetworkFaultFixture::WaitForEvent(const std::function<bool(const HostEvent&)>& match, int timeoutMs)
{
    // Each pass scans a copy of the whole list, older events included, before the deadline check,
    // so a timeoutMs of 0 still looks once; passes repeat every 5 ms.
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        for (const HostEvent& event : Events()) {
            if (match(event))
                return true;
        }
        if (deadline.hasExpired())
            return false;
        QThread::msleep(5);
    }
}

void ConnectedDeviceFixture::SetUp()
{
    NetworkFaultFixture::SetUp();
    // Stops before adding a device when the base SetUp failed fatally, for example outside the
    // private network.
    if (HasFatalFailure())
        return;
    m_device = &AddDevice(0);
    m_controller = FindAndConnect(*m_device);
    ASSERT_NE(m_controller, nullptr);
}

} // namespace lulib::faults
