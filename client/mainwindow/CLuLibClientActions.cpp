// The controller list and the actions on the selected controller.
#include "CLuLibClient.h"

#include "CDidDlg.h"
#include "CFindDlg.h"
#include "CFirmwareUpdateDlg.h"
#include "CSetDeviceIpDlg.h"
#include "CUdpDlg.h"
#include "IpAddress.h"
#include "ModalSeam.h"
#include "TTreeWidgetItem.h"
#include "WindowsOnScreen.h"

#include <QApplication>
#include <QGuiApplication>
#include <QIcon>

namespace lulib {

namespace {

// Shows the wait cursor while a blocking library call runs.
class CWaitCursor
{
public:
    CWaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CWaitCursor() { QGuiApplication::restoreOverrideCursor(); }
};

} // namespace

ILuController CLuLibClient::GetSelectedController() const
{
    const QList<QTreeWidgetItem*> selected = m_controllersTree->selectedItems();
    if (selected.size() != 1)
        return ILuController();
    return static_cast<TTreeWidgetItem<ILuController>*>(selected.front())->GetValue();
}

void CLuLibClient::OnSelectionChanged()
{
    Detach(m_controller);
    m_controller = ILuController();
    m_controller = GetSelectedController();
    Attach(m_controller);
    UpdateControllerActions();
}

void CLuLibClient::OnFindAllControllers()
{
    FindAllControllers(false);
}

void CLuLibClient::FindAllControllers(bool silent)
{
    m_searchSteps.Start();
    Detach(m_controller);
    m_controller = ILuController();
    m_searching = true;
    UpdateControllerActions();
    // The search holds the event loop: what its start changed (the disabled
    // actions, the emptied panels) is painted now. The rest of the window,
    // the tree of hundreds of rows among it, stands as it was painted.
    QCoreApplication::sendPostedEvents(window(), QEvent::UpdateRequest);
    m_searchSteps.EndStep("ShowSearching");

    CFindDlg* settings = GetFindDialog();
    const bool search = silent || Modal().exec(settings) == QDialog::Accepted;
    m_searchSteps.EndStep("AskSettings");
    StartOperationClock();
    if (search) {
        CWaitCursor waitCursor;
        // The closed Find dialog (or, for the search after a new address,
        // the Set Address dialog) is not left on the screen while the
        // search holds the event loop.
        PutWindowsOnScreen();
        m_controllersTree->clear();
        m_searchSteps.EndStep("ClearTree");
        m_api.FindControllers(static_cast<int>(settings->GetConnectionType()),
                              settings->GetControllerModels().toStdString());
        m_searchSteps.EndStep("LibrarySearch");
        FillControllerTree();
        m_searchSteps.EndStep("FillTree");
    }

    m_searching = false;
    m_controller = GetSelectedController();
    Attach(m_controller);
    UpdateControllerActions();
    m_controllersTree->resizeColumnToContents(0);
    m_controllersTree->resizeColumnToContents(1);
    ShowLastOperationTime();
    m_searchSteps.EndStep("ShowResult");
}

void CLuLibClient::FillControllerTree()
{
    const std::vector<ILuController> controllers = m_api.GetAllControllers();
    QList<QTreeWidgetItem*> rows;
    for (const ILuController& controller : controllers) {
        rows << new TTreeWidgetItem<ILuController>(
            nullptr,
            {QString::fromStdString(controller.GetConnectionParam(0)), QString::fromStdString(controller.GetControllerModel()),
             QString::fromStdString(controller.GetUserDefinedName())},
            controller);
    }
    m_controllersTree->insertTopLevelItems(0, rows);

    m_eventLogs.Reset(controllers);
    if (m_noEventsMessage)
        OnLog(ILuController(), *m_noEventsMessage);
    m_transactionWatch.KeepReadsOf(controllers);
}

void CLuLibClient::OnConnectController()
{
    const ILuController controller = GetSelectedController();
    if (controller.IsNull() || m_transactionWatch.IsWatching())
        return;
    if (!controller.IsConnected()) {
        StartOperationClock();
        bool connected;
        {
            CWaitCursor waitCursor;
            connected = controller.Connect();
        }
        if (!connected || !m_transactionWatch.Begin(controller, LULIB_TRANSACTION_READ_ALL))
            ShowLastOperationTime();
    }
    UpdateControllerActions();
}

void CLuLibClient::OnDisconnectController()
{
    const ILuController controller = GetSelectedController();
    if (controller.IsNull())
        return;
    if (controller.IsConnected()) {
        StartOperationClock();
        {
            CWaitCursor waitCursor;
            DisconnectController(controller);
        }
        ShowLastOperationTime();
    }
    UpdateControllerActions();
}

void CLuLibClient::DisconnectController(ILuController controller)
{
    // A watch on it ends, and so does a transaction the library still holds for it.
    const bool sendCut = m_transactionWatch.Release(controller);
    controller.Disconnect();
    if (sendCut)
        m_transactionWatch.FailSend(controller);
}

void CLuLibClient::OnReadController()
{
    const ILuController controller = GetSelectedController();
    if (!controller.IsNull())
        StartTransaction(controller, LULIB_TRANSACTION_READ_ALL);
}

void CLuLibClient::OnDetectLighthead()
{
    const ILuController controller = GetSelectedController();
    if (!controller.IsNull())
        StartTransaction(controller, LULIB_TRANSACTION_READ_LIGHTHEAD);
}

void CLuLibClient::OnSendController()
{
    // Return and Enter belong to the Send button: they act only while it can.
    if (!m_sendButton->isEnabled() || !m_sendButton->isVisible())
        return;
    const ILuController controller = GetSelectedController();
    if (controller.IsNull())
        return;
    const QMessageBox::StandardButton answer =
        Modal().messageBox(this, QMessageBox::Question, tr("LuLibClient"), tr("Set new params?\n"),
                           QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton);
    if (answer != QMessageBox::Yes)
        return;
    Apply(controller);
    StartTransaction(controller, LULIB_TRANSACTION_WRITE_PARAMS);
    // Refused at its start: nothing was sent, and the panels must not say otherwise.
    if (m_transactionWatch.Controller() != controller)
        m_transactionWatch.FailSend(controller);
}

void CLuLibClient::OnCheckParams()
{
    const ILuController controller = GetSelectedController();
    if (controller.IsNull())
        return;
    Apply(controller);
    controller.CheckParams();
    UpdateControllerActions();
}

void CLuLibClient::OnSetIpController()
{
    const ILuController controller = GetSelectedController();
    if (controller.IsNull())
        return;
    CSetDeviceIpDlg dialog(this);
    dialog.SetAPI(m_api);
    if (controller.IsConnected())
        return;
    dialog.SetController(controller);
    if (Modal().exec(&dialog) == QDialog::Accepted)
        FindAllControllers(true);
    dialog.ReleaseController(controller);
}

void CLuLibClient::OnShowDid()
{
    CDidDlg dialog(this);
    dialog.SetController(GetSelectedController());
    Modal().exec(&dialog);
    UpdateControllerActions();
}

void CLuLibClient::OnUdpDlg()
{
    const ILuController controller = GetSelectedController();
    QString address = QStringLiteral("255.255.255.255");
    if (!controller.IsNull() && controller.GetConnectionType() == LULIB_CONNECTION_TYPE_ETHERNET)
        address = GetDirectedBroadcastAddress(QString::fromStdString(controller.GetConnectionParam(0)),
                                              QString::fromStdString(controller.GetConnectionParam(1)));
    // The console needs the serial port the controller holds.
    bool reconnect = false;
    if (!controller.IsNull() && controller.GetConnectionType() == LULIB_CONNECTION_TYPE_SERIAL
        && controller.IsConnected()) {
        DisconnectController(controller);
        reconnect = true;
    }
    {
        CUdpDlg console(this, address);
        Modal().exec(&console);
    }
    // The row shows what the reconnect gave, also when it failed.
    if (reconnect)
        controller.Connect();
    UpdateControllerActions();
}

void CLuLibClient::OnFirmwareUpdate()
{
    if (GetSelectedController().IsNull())
        return;
    CFirmwareUpdateDlg dialog(this);
    dialog.SetController(GetSelectedController());
    m_firmwareUpdater = &dialog;
    Modal().exec(&dialog);
    m_firmwareUpdater = nullptr;
}

void CLuLibClient::UpdateControllerActions()
{
    const ILuController selected = GetSelectedController();
    const ActionState state = ActionStateOf(selected);
    EnableActions(state);
    m_actionFocus.ControlsUpdated();
    if (state.idle && state.exists)
        Refresh(selected);
    // Each row's state is a blocking call into the library. A search holds
    // the event loop, and its end shows them all.
    if (!m_searching)
        ShowConnectionStates();
    ShowControllerLog(selected, GetLogPriority());
}

CLuLibClient::ActionState CLuLibClient::ActionStateOf(const ILuController& selected) const
{
    ActionState state;
    state.exists = !selected.IsNull();
    // One transaction is watched at a time: while it runs nothing may start
    // another, on any controller.
    state.watching = m_transactionWatch.IsWatching();
    state.idle = !m_searching && !state.watching
                 && (!state.exists || selected.GetTransaction() == LULIB_TRANSACTION_NONE);
    state.connected = state.exists && selected.IsConnected();
    state.connectable = state.exists && selected.IsConnectable();
    state.highPower = state.exists && selected.GetControllerModel() == "HVLU1";
    return state;
}

void CLuLibClient::EnableActions(const ActionState& state)
{
    const bool usable = state.idle && state.exists && state.connected;
    m_findButton->setEnabled(state.idle);
    m_setIpButton->setEnabled(state.idle && state.exists && !state.connected);
    m_connectButton->setEnabled(state.idle && state.exists && !state.connected && state.connectable);
    m_disconnectButton->setEnabled(usable);
    // Disabling a tab would move the current one; the user's tab stays current.
    const int currentTab = m_tabWidget->currentIndex();
    m_tabWidget->setTabEnabled(0, usable);
    m_tabWidget->setTabEnabled(1, usable && !state.highPower);
    m_tabWidget->setCurrentIndex(currentTab);
    m_readButton->setEnabled(usable);
    m_sendButton->setEnabled(usable);
    m_firmwareUpdateButton->setEnabled(state.exists && state.connected && !state.watching);
}

// Each row's icon and tool tip tell whether its controller is connected.
void CLuLibClient::ShowConnectionStates()
{
    for (int i = 0; i < m_controllersTree->topLevelItemCount(); ++i)
        ShowConnectionState(static_cast<TTreeWidgetItem<ILuController>*>(m_controllersTree->topLevelItem(i)));
}

void CLuLibClient::ShowConnectionState(TTreeWidgetItem<ILuController>* row)
{
    // Read once: a search lists many rows, and every change of the actions
    // shows all their states again.
    if (!m_stateIcons) {
        m_stateIcons = StateIcons{QIcon(QStringLiteral(":/images/Warning.png")),
                                  QIcon(QStringLiteral(":/images/Accept.png")),
                                  QIcon(QStringLiteral(":/images/Delete.png")), tr("Not connectable"),
                                  tr("Connected"), tr("Disconnected")};
    }
    const ILuController controller = row->GetValue();
    const QIcon* icon = &m_stateIcons->disconnected;
    const QString* toolTip = &m_stateIcons->disconnectedText;
    if (!controller.IsConnectable()) {
        icon = &m_stateIcons->notConnectable;
        toolTip = &m_stateIcons->notConnectableText;
    } else if (controller.IsConnected()) {
        icon = &m_stateIcons->connected;
        toolTip = &m_stateIcons->connectedText;
    }
    // Each state has its own tool tip; a row whose state stays is not set
    // again, which would lay it out and paint it again.
    if (row->toolTip(0) != *toolTip) {
        row->setIcon(0, *icon);
        row->setToolTip(0, *toolTip);
    }
}

} // namespace lulib
