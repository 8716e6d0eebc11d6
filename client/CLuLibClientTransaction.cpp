// Watching one transaction: progress heartbeat, duration, read-back after a
// send, and the abort after m_transactionTimeout.
#include "CLuLibClient.h"

#include <QTimer>

namespace lulib {

void CLuLibClient::StartOperationClock()
{
    m_operationTime.start();
}

void CLuLibClient::ShowLastOperationTime()
{
    const qint64 elapsed = m_operationTime.isValid() ? m_operationTime.elapsed() : 0;
    m_lastOpTime->setText(tr("%1 [ms]").arg(elapsed));
}

void CLuLibClient::StartTransaction(ILuController controller, unsigned int transaction)
{
    // A second transaction would never be waited for, and its controller
    // would then refuse every later one.
    if (m_transactionController != ILuController())
        return;
    if (controller.IsConnected()) {
        StartOperationClock();
        if (controller.BeginTransaction(transaction))
            WatchTransaction(controller);
        else
            ShowLastOperationTime();
    }
    UpdateControllerActions();
}

void CLuLibClient::WatchTransaction(ILuController controller)
{
    m_progressBar->setValue(0);
    m_progressBar->show();
    m_transactionController = controller;
    m_processTimer->start();
}

void CLuLibClient::EndWatching()
{
    m_processTimer->stop();
    m_transactionController = ILuController();
    m_progressBar->hide();
    ShowLastOperationTime();
}

void CLuLibClient::FinishTransaction(ILuController controller)
{
    // A wait that fails (the link went after the last reply) can leave the
    // transaction open in the library, and the controller would refuse every
    // later one: it is ended here.
    if (!controller.WaitForTransaction())
        EndOpenTransaction(controller);
}

void CLuLibClient::EndOpenTransaction(ILuController controller)
{
    if (controller.GetTransaction() != LULIB_TRANSACTION_NONE)
        controller.AbortTransaction();
}

void CLuLibClient::OnProcessTimer()
{
    if (m_transactionController.IsNull()) {
        m_processTimer->stop();
        return;
    }
    const qint64 elapsed = m_operationTime.elapsed();
    const ILuController controller = m_transactionController;
    if (controller.IsTransactionDone()) {
        if (controller.GetTransaction() == LULIB_TRANSACTION_WRITE_PARAMS) {
            FinishTransaction(controller);
            // The read-back shares the clock and the time limit with the send.
            if (controller.BeginTransaction(LULIB_TRANSACTION_READ_ALL))
                return;
            EndWatching();
        } else {
            m_processTimer->stop();
            FinishTransaction(controller);
            EndWatching();
        }
    } else if (elapsed <= m_transactionTimeout) {
        m_progressBar->setValue(static_cast<int>(elapsed % 1000));
        return;
    } else {
        m_processTimer->stop();
        controller.AbortTransaction();
        EndWatching();
    }
    UpdateControllerActions();
}

} // namespace lulib
