#pragma once

#include <QObject>

#include <csignal>

class QSocketNotifier;
class QTimer;

namespace lulib {

// SIGTERM (a desktop's logout), SIGINT and SIGHUP end the program as a close
// of its windows would, so that everything is torn down as on a close (the
// library stopped, the snapshot folder removed). The handler only writes a
// byte to a pipe; the event loop reads it and closes the windows, and asks
// again while one is left that did not take its close yet (the main window
// during a firmware run). One at a time; the signals' earlier handling is
// restored when it goes.
class CTerminationSignals : public QObject
{
    Q_OBJECT

public:
    explicit CTerminationSignals(QObject* parent = nullptr);
    ~CTerminationSignals() override;

    bool IsInstalled() const { return m_notifier != nullptr; }

    // How often a close that a window did not take is asked for again.
    static constexpr int kRetryMs = 200;

    // Closes every shown window as its close button would, a dialog before
    // the window it was opened over; a window may refuse (the main window
    // during a firmware run). True when none is left shown.
    static bool CloseAllWindows();

signals:
    // A signal came; its windows are being closed.
    void Received();

private:
    void OnPipeReadable();
    void CloseUntilAllClosed();

    int m_pipe[2] = {-1, -1};
    QSocketNotifier* m_notifier = nullptr;
    QTimer* m_retry = nullptr;
    struct sigaction m_previous[3] {};
};

} // namespace lulib
