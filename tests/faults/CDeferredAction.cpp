/*
 * Runs an action once per request on its own thread, each run after the delay; requests queue up
 * as a count.
 */
#include "CDeferredAction.h"

#include <chrono>

namespace lulib::faults {

CDeferredAction::CDeferredAction(std::function<void()> action, int delayMs)
    : m_action(std::move(action))
    , m_delayMs(delayMs)
    , m_thread(&CDeferredAction::Loop, this)
{
}

CDeferredAction::~CDeferredAction()
{
    {
        std::lock_guard<std::mutex> locker(m_lock);
        m_quit = true;
    }
    m_wanted.notify_all();
    m_thread.join();
}

void CDeferredAction::Request()
{
    {
        std::lock_guard<std::mutex> locker(m_lock);
        ++m_pending;
    }
    m_wanted.notify_all();
}

void CDeferredAction::Loop()
{
    std::unique_lock<std::mutex> locker(m_lock);
    for (;;) {
        m_wanted.wait(locker, [this] { return m_quit || m_pending > 0; });
        // Quit is tested before the count, so requests still pending at destruction are dropped.
        if (m_quit)
            return;
        --m_pending;
        // The lock is released for the sleep and the action, so Request never waits for them.
        locker.unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(m_delayMs));
        m_action();
        locker.lock();
    }
}

} // namespace lulib::faults
