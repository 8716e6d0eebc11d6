// Watching one transaction: progress heartbeat, duration, read-back after a
// send, and the abort after m_transactionTimeout.
#include "CLuLibClient.h"

#include "ModalSeam.h"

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
    m_watchingSend = controller.GetTransaction() == LULIB_TRANSACTION_WRITE_PARAMS;
    m_processTimer->start();
}

void CLuLibClient::EndWatching()
{
    m_processTimer->stop();
    m_transactionController = ILuController();
    m_watchingSend = false;
    m_progressBar->hide();
    ShowLastOperationTime();
}

bool CLuLibClient::FinishTransaction(ILuController controller)
{
    // A wait that fails (the link went after the last reply) can leave the
    // transaction open in the library, and the controller would refuse every
    // later one: it is ended here.
    const bool completed = controller.WaitForTransaction();
    if (!completed)
        EndOpenTransaction(controller);
    return completed;
}

void CLuLibClient::ReportFailedSend(ILuController controller)
{
    // The library holds the values that did not reach the device: the last
    // completed read is what is known to be there.
    m_readSnapshots.Restore(controller);
    const QString name = QString::fromStdString(controller.GetConnectionParam(0));
    const QString text = tr("Send failed: the new parameters for the controller at %1 were not confirmed "
                            "by the device. The panels show the values last read from it.")
                             .arg(name);
    LogClientError(controller, text);
    UpdateControllerActions();
    Modal().messageBox(this, QMessageBox::Warning, tr("LuLibClient"), text, QMessageBox::Ok, QMessageBox::Ok);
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
    // A send counts as done only once its read-back has completed.
    const bool watchingSend = m_watchingSend;
    bool completed = false;
    if (controller.IsTransactionDone()) {
        const unsigned int transaction = controller.GetTransaction();
        if (transaction == LULIB_TRANSACTION_WRITE_PARAMS) {
            // The read-back shares the clock and the time limit with the send.
            if (FinishTransaction(controller) && controller.BeginTransaction(LULIB_TRANSACTION_READ_ALL))
                return;
            EndWatching();
        } else {
            m_processTimer->stop();
            completed = FinishTransaction(controller);
            if (completed && transaction == LULIB_TRANSACTION_READ_ALL)
                m_readSnapshots.Keep(controller);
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
    if (watchingSend && !completed)
        ReportFailedSend(controller);
    else
        UpdateControllerActions();
}

} // namespace lulib
