#include "ChildReaper.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <sys/wait.h>
#include <vector>

namespace lulib {

namespace {

constexpr int kReapPollMs = 1000;

// True when 'pid' is reaped now, or is no child to reap.
bool Reaped(pid_t pid)
{
    pid_t ended = 0;
    do {
        ended = ::waitpid(pid, nullptr, WNOHANG);
    } while (ended < 0 && errno == EINTR);
    return ended != 0;
}

// The children left to reap; it goes with the application, whose end
// leaves the rest to the system.
class CChildReaper : public QObject
{
public:
    explicit CChildReaper(QObject* application) : QObject(application)
    {
        connect(&m_poll, &QTimer::timeout, this, &CChildReaper::Poll);
    }

    void Add(pid_t pid)
    {
        m_children.push_back(pid);
        m_poll.start(kReapPollMs);
    }

private:
    void Poll()
    {
        m_children.erase(std::remove_if(m_children.begin(), m_children.end(), Reaped), m_children.end());
        if (m_children.empty())
            m_poll.stop();
    }

    std::vector<pid_t> m_children;
    QTimer m_poll;
};

} // namespace

void ReapWhenEnded(pid_t pid)
{
    if (Reaped(pid))
        return;
    static QPointer<CChildReaper> reaper;
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return;   // the program ends; the system takes its children over
    if (!reaper)
        reaper = new CChildReaper(application);
    reaper->Add(pid);
}

} // namespace lulib
