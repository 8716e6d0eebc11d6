// The window's side of watching one transaction: the progress bar, the
// duration label and the report of a failed send. The watch itself is
// CTransactionWatch.
#include "CLuLibClient.h"

#include "ModalSeam.h"

namespace lulib {

void CLuLibClient::ConnectTransactionWatch()
{
    connect(&m_transactionWatch, &CTransactionWatch::WatchStarted, this, [this] {
        m_actionFocus.Started();
        m_progressBar->setValue(0);
        m_progressBar->show();
    });
    connect(&m_transactionWatch, &CTransactionWatch::Heartbeat, m_progressBar, &QProgressBar::setValue);
    connect(&m_transactionWatch, &CTransactionWatch::WatchEnded, this, [this] {
        m_progressBar->hide();
        ShowLastOperationTime();
    });
    connect(&m_transactionWatch, &CTransactionWatch::Finished, this, [this] {
        UpdateControllerActions();
        m_actionFocus.Ended();
    });
    connect(&m_transactionWatch, &CTransactionWatch::SendFailed, this, &CLuLibClient::ReportFailedSend);
}

void CLuLibClient::StartOperationClock()
{
    m_transactionWatch.StartClock();
}

void CLuLibClient::ShowLastOperationTime()
{
    m_lastOpTime->setText(tr("%1 [ms]").arg(m_transactionWatch.ElapsedMs()));
}

void CLuLibClient::StartTransaction(ILuController controller, unsigned int transaction)
{
    // A second transaction would never be waited for, and its controller
    // would then refuse every later one.
    if (m_transactionWatch.IsWatching())
        return;
    if (controller.IsConnected()) {
        StartOperationClock();
        if (!m_transactionWatch.Begin(controller, transaction))
            ShowLastOperationTime();
    }
    UpdateControllerActions();
}

void CLuLibClient::ReportFailedSend(ILuController controller, bool readRestored)
{
    const QString name = QString::fromStdString(controller.GetConnectionParam(0));
    // Says what the panels show: the last read only where it was put back.
    const QString text =
        readRestored ? tr("Send failed: the new parameters for the controller at %1 were not confirmed "
                          "by the device. The panels show the values last read from it.")
                           .arg(name)
                     : tr("Send failed: the new parameters for the controller at %1 were not confirmed "
                          "by the device. No completed read of it is kept, so the panels still show the "
                          "new values, which the device did not confirm.")
                           .arg(name);
    LogClientError(controller, text);
    UpdateControllerActions();
    // The box gives the focus back to where it was when it closes.
    m_actionFocus.Ended();
    Modal().messageBox(this, QMessageBox::Warning, tr("LuLibClient"), text, QMessageBox::Ok, QMessageBox::Ok);
}

} // namespace lulib
