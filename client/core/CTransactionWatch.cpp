#include "CTransactionWatch.h"

#include <QTimer>

namespace lulib {

CTransactionWatch::CTransactionWatch(QObject* parent)
    : QObject(parent)
    , m_processTimer(new QTimer(this))
{
    m_processTimer->setInterval(kTickMs);
    connect(m_processTimer, &QTimer::timeout, this, &CTransactionWatch::Tick);
}

bool CTransactionWatch::Begin(ILuController controller, unsigned int transaction)
{
    // A second transaction would never be waited for, and its controller
    // would then refuse every later one.
    if (IsWatching() || !controller.BeginTransaction(transaction))
        return false;
    Watch(controller);
    return true;
}

void CTransactionWatch::Watch(ILuController controller)
{
    emit WatchStarted();
    m_controller = controller;
    m_watchingSend = controller.GetTransaction() == LULIB_TRANSACTION_WRITE_PARAMS;
    m_processTimer->start();
}

void CTransactionWatch::EndWatching()
{
    m_processTimer->stop();
    m_controller = ILuController();
    m_watchingSend = false;
    emit WatchEnded();
}

void CTransactionWatch::StopTicking()
{
    m_processTimer->stop();
}

bool CTransactionWatch::WaitFor(ILuController controller)
{
    // A wait that fails (the link went after the last reply) can leave the
    // transaction open in the library, and the controller would refuse every
    // later one: it is ended here.
    const bool completed = controller.WaitForTransaction();
    if (!completed)
        EndOpenTransaction(controller);
    return completed;
}

void CTransactionWatch::EndOpenTransaction(ILuController controller)
{
    if (controller.GetTransaction() != LULIB_TRANSACTION_NONE)
        controller.AbortTransaction();
}

bool CTransactionWatch::Release(ILuController controller)
{
    const bool sendCut = controller == m_controller && m_watchingSend;
    if (controller == m_controller)
        EndWatching();
    // Also one no longer watched: a transaction left open would refuse every later one.
    EndOpenTransaction(controller);
    return sendCut;
}

void CTransactionWatch::FailSend(ILuController controller)
{
    // The library holds the values that did not reach the device: the last
    // completed read is what is known to be there.
    const bool readRestored = m_readSnapshots.Restore(controller);
    emit SendFailed(controller, readRestored);
}

void CTransactionWatch::Tick()
{
    if (m_controller.IsNull()) {
        m_processTimer->stop();
        return;
    }
    const qint64 elapsed = ElapsedMs();
    const ILuController controller = m_controller;
    // A send counts as done only once its read-back has completed.
    const bool watchingSend = m_watchingSend;
    bool completed = false;
    if (controller.IsTransactionDone()) {
        const unsigned int transaction = controller.GetTransaction();
        if (transaction == LULIB_TRANSACTION_WRITE_PARAMS) {
            // The read-back shares the clock and the time limit with the send.
            if (WaitFor(controller) && controller.BeginTransaction(LULIB_TRANSACTION_READ_ALL))
                return;
            EndWatching();
        } else {
            m_processTimer->stop();
            completed = WaitFor(controller);
            if (completed && transaction == LULIB_TRANSACTION_READ_ALL)
                m_readSnapshots.Keep(controller);
            EndWatching();
        }
    } else if (elapsed <= m_timeout) {
        emit Heartbeat(static_cast<int>(elapsed % 1000));
        return;
    } else {
        m_processTimer->stop();
        controller.AbortTransaction();
        EndWatching();
    }
    if (watchingSend && !completed)
        FailSend(controller);
    else
        emit Finished(controller);
}

} // namespace lulib
