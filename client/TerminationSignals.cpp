/*
 * Turns SIGTERM, SIGINT and SIGHUP into closes of the program's windows through a pipe. The
 * handler writes one byte, and a socket notifier wakes the event loop. The windows are then closed
 * deepest first and asked again on a timer while one refuses. The constructor installs the
 * handlers and keeps the earlier ones; the destructor restores them, clears the handler's
 * descriptor and closes the pipe.
 */
#include "TerminationSignals.h"

#include <QApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace lulib {

namespace {

const int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The pipe's write end, for the handler.
volatile sig_atomic_t g_writeFd = -1;

// Async-signal-safe: one write, errno kept. A full pipe already holds a request.
void OnTerminationSignal(int)
{
    const int savedErrno = errno;
    const char byte = 1;
    if (g_writeFd >= 0) {
        [[maybe_unused]] const ssize_t written = ::write(g_writeFd, &byte, 1);
    }
    errno = savedErrno;
}

} // namespace

CTerminationSignals::CTerminationSignals(QObject* parent)
    : QObject(parent)
{
    // A second instance finds g_writeFd set and installs nothing, so its m_notifier stays null and
    // its destructor does nothing. The non-blocking write end keeps a full pipe from stalling the
    // handler.
    if (g_writeFd >= 0 || ::pipe2(m_pipe, O_NONBLOCK | O_CLOEXEC) != 0)
        return;
    g_writeFd = m_pipe[1];
    m_notifier = new QSocketNotifier(m_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &CTerminationSignals::OnPipeReadable);
    m_retry = new QTimer(this);
    m_retry->setInterval(kRetryMs);
    connect(m_retry, &QTimer::timeout, this, &CTerminationSignals::CloseUntilAllClosed);
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets system calls that the signal interrupts resume rather than fail with EINTR.
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < std::size(kSignals); ++i)
        ::sigaction(kSignals[i], &action, &m_previous[i]);
}

CTerminationSignals::~CTerminationSignals()
{
    if (!m_notifier)
        return;
    // The handlers are restored before the descriptor is cleared and the pipe closed, so no
    // handler of this class writes to a closed descriptor.
    for (size_t i = 0; i < std::size(kSignals); ++i)
        ::sigaction(kSignals[i], &m_previous[i], nullptr);
    g_writeFd = -1;
    delete m_notifier;
    ::close(m_pipe[0]);
    ::close(m_pipe[1]);
}

void CTerminationSignals::OnPipeReadable()
{
    char bytes[64];
    // Drains every queued byte, so several signals lead to one round of closing.
    while (::read(m_pipe[0], bytes, sizeof bytes) > 0) {
    }
    emit Received();
    CloseUntilAllClosed();
}

void CTerminationSignals::CloseUntilAllClosed()
{
    if (CloseAllWindows())
        m_retry->stop();
    else if (!m_retry->isActive())
        m_retry->start();
}

bool CTerminationSignals::CloseAllWindows()
{
    // A dialog before the window it was opened over: that one takes its
    // close only once nothing blocks it.
    const auto depth = [](const QWidget* window) {
        int parents = 0;
        for (const QWidget* parent = window->parentWidget(); parent; parent = parent->parentWidget())
            ++parents;
        return parents;
    };
    QList<QPointer<QWidget>> windows;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible())
            windows << window;
    }
    // A stable sort keeps windows of equal depth in their listed order.
    std::stable_sort(windows.begin(), windows.end(), [&depth](const QPointer<QWidget>& a, const QPointer<QWidget>& b) {
        return depth(a) > depth(b);
    });
    bool allClosed = true;
    for (const QPointer<QWidget>& window : windows) {
        // A QPointer becomes null if an earlier close deleted this window, which is then skipped.
        if (window && window->isVisible() && !window->close())
            allClosed = false;
    }
    return allClosed;
}

} // namespace lulib
