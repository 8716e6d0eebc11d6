#pragma once

#include "ILuControllerInterface.h"
#include "ReadSnapshots.h"

#include <QElapsedTimer>
#include <QObject>

#include <vector>

class QTimer;

namespace lulib {

// The watch of one library transaction at a time, without widgets: a 50 ms
// tick polls it, reports a heartbeat, begins the read-back after a send and
// aborts what takes longer than the time limit. The operation clock it
// measures with is also the one the window shows for its other actions.
// A send whose write or read-back does not complete puts back the values of
// the controller's last completed read, where one is kept, and is reported
// as failed.
class CTransactionWatch : public QObject
{
    Q_OBJECT

public:
    static constexpr int kTickMs = 50;
    // The watch of one transaction (and the read-back of a send) ends after this.
    static constexpr int kTimeoutMs = 10000;

    explicit CTransactionWatch(QObject* parent = nullptr);

    // Tests shorten the time limit by this factor (1: the 10 s a device may need).
    void SetTimeScale(double scale) { m_timeout = int(kTimeoutMs * scale); }
    int Timeout() const { return m_timeout; }

    void StartClock() { m_clock.start(); }
    // Milliseconds since StartClock; 0 before it ever ran.
    qint64 ElapsedMs() const { return m_clock.isValid() ? m_clock.elapsed() : 0; }

    // Begins the transaction on the controller and watches it; false when
    // another one is watched or the library refused it.
    bool Begin(ILuController controller, unsigned int transaction);
    // The controller whose transaction is watched (null when none).
    ILuController Controller() const { return m_controller; }
    bool IsWatching() const { return m_controller != ILuController(); }

    // One tick: a done transaction is waited for (a send goes on with its
    // read-back), one past the time limit aborted.
    void Tick();
    // The controller goes: a watch on it ends, and a transaction the library
    // still holds for it is ended, watched or not. True when a watched send
    // was cut by this.
    bool Release(ILuController controller);
    // A send that did not complete: the panels' values go back to the last
    // completed read where one is kept, then SendFailed.
    void FailSend(ILuController controller);
    // A search has listed these controllers; the reads of all others are gone.
    void KeepReadsOf(const std::vector<ILuController>& listed) { m_readSnapshots.KeepOnly(listed); }
    // The tick stops for good (the owner goes).
    void StopTicking();

    // Ends a transaction the library still holds for the controller.
    static void EndOpenTransaction(ILuController controller);

signals:
    // A transaction is watched from now on.
    void WatchStarted();
    // Elapsed milliseconds modulo 1000, once per tick while watching.
    void Heartbeat(int value);
    // No transaction is watched any more (finished, aborted or released).
    void WatchEnded();
    // A watched transaction is over and the controller's values are what the library holds.
    void Finished(lulib::ILuController controller);
    // A send's write or read-back did not complete. readRestored: the last
    // completed read's values are back; else no read of it was kept, and the
    // controller still holds the new values, which the device did not confirm.
    void SendFailed(lulib::ILuController controller, bool readRestored);

private:
    void Watch(ILuController controller);
    void EndWatching();
    // Waits for the done transaction; one the library left open is ended.
    // True when it completed.
    bool WaitFor(ILuController controller);

    QTimer* m_processTimer = nullptr;
    QElapsedTimer m_clock;
    int m_timeout = kTimeoutMs;
    ILuController m_controller;
    // The watched transaction is a send or its read-back.
    bool m_watchingSend = false;
    CReadSnapshots m_readSnapshots;
};

} // namespace lulib
