#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace lulib::faults {

// Runs an action in a thread of its own, a short moment after each request:
// a simulated device's thread cannot close its own connection (or stop
// itself) while it is answering, and what it answered should leave first.
class CDeferredAction
{
public:
    CDeferredAction(std::function<void()> action, int delayMs);
    // Waits for a running action; requests not begun yet are dropped.
    ~CDeferredAction();

    CDeferredAction(const CDeferredAction&) = delete;
    CDeferredAction& operator=(const CDeferredAction&) = delete;

    void Request();

private:
    void Loop();

    const std::function<void()> m_action;
    const int m_delayMs;
    std::mutex m_lock;
    std::condition_variable m_wanted;
    int m_pending = 0;
    bool m_quit = false;
    std::thread m_thread;
};

} // namespace lulib::faults
