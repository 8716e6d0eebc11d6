/*
 * Gives the discovery and connection tests a started library and recorded callback events. SetUp
 * refuses to run outside the private network, clears the events, starts the library and registers
 * RecordEvent. TearDown reverses this, and the simulators go only after the library has shut down.
 * The events live in one global list guarded by a mutex, shared by the callback and the test
 * thread; tests read copies and poll them with WaitForEvents.
 */
#include "LibraryFixture.h"

#include "PrivateNetwork.h"

#include <QDeadlineTimer>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>

namespace lulib::test {

namespace {

QMutex g_eventLock;
QList<RecordedEvent> g_events;

// The data is read as an event message only for log events that carry one; every other event is
// kept with zero priority and code and empty texts.
void RecordEvent(ILuLibAPI*, ILuController* controller, int event, const void* data)
{
    RecordedEvent recorded;
    recorded.controller = controller;
    recorded.event = event;
    const lulib_EventMessage* message = static_cast<const lulib_EventMessage*>(data);
    if (event == LULIB_EVENT_LOG_MESSAGE && message) {
        recorded.priority = message->priority;
        recorded.code = message->code;
        recorded.text = Text(message->text);
        recorded.source = Text(message->source);
    }
    QMutexLocker locker(&g_eventLock);
    g_events.append(recorded);
}

} // namespace

QString Text(const char* utf8)
{
    // A null pointer gives a null QString, so tests can compare missing texts with QString().
    return utf8 ? QString::fromUtf8(utf8) : QString();
}

void LibraryFixture::SetUp()
{
    QString reason;
    ASSERT_TRUE(sim::InPrivateNetwork(&reason)) << reason.toStdString();
    // Cleared before the library starts, so no event left over from an earlier test is counted.
    ClearEvents();
    lulib_InitLuLibAPI();
    m_api = lulib_GetLuLibAPI();
    ASSERT_NE(m_api, nullptr);
    ASSERT_TRUE(lulib_ILuLibAPI_RegisterCallback(m_api, &RecordEvent));
}

void LibraryFixture::TearDown()
{
    if (m_api) {
        // Unregistered before the library exits.
        lulib_ILuLibAPI_UnregisterCallback(m_api, &RecordEvent);
        lulib_ExitLuLibAPI();
    }
    m_api = nullptr;
    m_sims.clear();
}

sim::CNetworkControllerSim& LibraryFixture::AddSim(const sim::NetworkDeviceIdentity& identity,
                                                   const sim::CNetworkControllerSim::Options& options)
{
    // The vector holds unique_ptrs, so the returned reference stays valid as more simulators are
    // added, until TearDown clears them.
    m_sims.push_back(std::make_unique<sim::CNetworkControllerSim>(identity, options));
    EXPECT_TRUE(m_sims.back()->Start()) << "simulator " << identity.serialNumber.toStdString();
    return *m_sims.back();
}

bool LibraryFixture::Find(int connectionType, const char* models)
{
    return lulib_ILuLibAPI_FindControllers(m_api, connectionType, models);
}

std::vector<ILuController*> LibraryFixture::Controllers() const
{
    ILuController** list = nullptr;
    unsigned int count = 0;
    // If the library leaves the count at 0, the range is empty and so is the vector.
    lulib_ILuLibAPI_GetAllControllers(m_api, &list, &count);
    return std::vector<ILuController*>(list, list + count);
}

ILuController* LibraryFixture::BySerial(const QString& serial) const
{
    // Re-reads the library's current list on each call and returns the first match, or nullptr.
    for (ILuController* controller : Controllers()) {
        if (Text(lulib_ILuController_GetSerialNumber(controller)) == serial)
            return controller;
    }
    return nullptr;
}

QList<RecordedEvent> LibraryFixture::Events()
{
    QMutexLocker locker(&g_eventLock);
    // Returns a copy, so callers can iterate while the callback keeps appending.
    return g_events;
}

void LibraryFixture::ClearEvents()
{
    QMutexLocker locker(&g_eventLock);
    g_events.clear();
}

bool LibraryFixture::WaitForEvents(const std::function<bool(const RecordedEvent&)>& match, int count, int timeoutMs)
{
    // Polls every 5 ms over a fresh copy of the events. The count is checked before the deadline,
    // so even a timeout of 0 makes one full check.
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        int found = 0;
        for (const RecordedEvent& event : Events()) {
            if (match(event))
                ++found;
        }
        if (found >= count)
            return true;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(5);
    }
}

} // namespace lulib::test
