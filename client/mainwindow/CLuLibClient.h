#pragma once

#include "CActionFocus.h"
#include "CCallbackEventHandler.h"
#include "CControllerEventLogs.h"
#include "CShownPage.h"
#include "CTransactionWatch.h"
#include "EventMessage.h"
#include "IFirmwareUpdateDlgHost.h"
#include "ILuLibAPIInterface.h"
#include "ILuObserver.h"
#include "ITriggerWidgetHost.h"
#include "StepTimes.h"
#include "TTreeWidgetItem.h"
#include "ui_ui_CLuLibClient.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QIcon>
#include <QList>
#include <QString>

#include <optional>
#include <vector>

class QCloseEvent;
class QTimer;

namespace lulib {

class CFindDlg;
class CFirmwareUpdateDlg;
class CPhysOutputWidget;
class CTriggerWidget;

// The program's one main window. It owns the library's run: the constructor
// starts it and registers the callback, the destructor stops it before
// anything else goes.
class CLuLibClient : public QDialog,
                     public Ui::ui_CLuLibClient,
                     public ILuObserver,
                     public ITriggerWidgetHost,
                     public IFirmwareUpdateDlgHost
{
    Q_OBJECT

public:
    // One log per listed controller, oldest message first.
    using ControllerLog = CControllerEventLogs::ControllerLog;

    explicit CLuLibClient(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~CLuLibClient() override;

    // ILuObserver: the state panels and both editors follow the selection.
    void Attach(ILuController controller) override;
    void Detach(ILuController controller) override;
    void Refresh(ILuController controller) override;
    void Apply(ILuController controller) override;

    void FindAllControllers(bool silent) override;
    // Starts and watches one transaction; refused while another is watched.
    void StartTransaction(ILuController controller, unsigned int transaction) override;
    ILuController GetSelectedController() const;
    // A failure of the program itself, as a row of the controller's log.
    void LogClientError(ILuController controller, const QString& text) override;
    static EventMessage ClientErrorMessage(const QString& text);
    // The watch of one transaction (and the read-back of a send) ends after this.
    static constexpr int kTransactionTimeoutMs = CTransactionWatch::kTimeoutMs;
    // Tests shorten the watch of a transaction by this factor (1: the 10 s
    // a device may need).
    void SetTimeScale(double scale) { m_transactionWatch.SetTimeScale(scale); }
    // The controller whose transaction the timer watches (null when none).
    ILuController GetTransactionController() const { return m_transactionWatch.Controller(); }
    const std::vector<ControllerLog>& GetControllerLogs() const { return m_eventLogs.Logs(); }
    // The search dialog, made at its first use; it keeps its settings from
    // one search to the next.
    CFindDlg* GetFindDialog();
    // How long each step of the constructor took, and each step of the
    // last search into the tree.
    const CStepTimes& GetStartupSteps() const { return m_startupSteps; }
    const CStepTimes& GetLastSearchSteps() const { return m_searchSteps; }
    CTriggerWidget* GetTriggerWidget() const { return m_triggerWidget; }
    CPhysOutputWidget* GetPhysOutputWidget() const { return m_physOutputWidget; }

    // The priority column's text; a value the table does not know shows as its number.
    static QString PriorityText(uint32_t priority);

    // IFirmwareUpdateDlgHost: the updater shows the file used last again.
    QString LastFirmwareFile() const override { return m_lastFirmwareFile; }
    void SetLastFirmwareFile(const QString& fileName) override { m_lastFirmwareFile = fileName; }
    QWidget* UpdaterParent() override { return this; }

public slots:
    void OnFindAllControllers();
    void OnSetIpController();
    void OnSelectionChanged();
    void OnConnectController();
    void OnDisconnectController();
    void OnReadController();
    void OnDetectLighthead();
    void OnSendController();
    void UpdateControllerActions() override;
    void OnHelp();
    void OnShowDid();
    void OnCheckParams();
    void OnUdpDlg();
    void OnFirmwareUpdate();
    void OnLogSaveButton();
    void OnLogResetButton();
    void OnLogPriorityChanged(int priority);
    void OnLoadLightheadDef();
    void OnOpenParams();
    void OnSaveParams();
    void OnModeChanged(int index);
    void OnConnect(lulib::ILuController device);
    void OnDisconnect(lulib::ILuController device);
    void OnLog(lulib::ILuController device, lulib::EventMessage eMessage);
    void accept() override;
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // The constructor's steps, in their order.
    void SetUpForm();
    void ShowDeviceTextsPlain();
    void NameButtonsByToolTips();
    void KeepButtonTextsWhole();
    void AddEditors();
    void SizeControllerPane();
    void SetUpControllerTree();
    void SetUpLogColumns();
    void SetUpStatusDisplays();
    void ConnectControllerActions();
    void AddToolKeys();
    void ConnectPageButtons();
    void StartLibrary();
    void GiveSendKeysToSendButton();
    void ReceiveLibraryEvents();

    // What UpdateControllerActions enables follows from these.
    struct ActionState
    {
        bool exists = false;
        bool watching = false;   // a transaction is watched, on any controller
        bool idle = false;       // no search and no transaction runs
        bool connected = false;
        bool connectable = false;
        bool highPower = false;  // an HVLU1: no lighthead page
    };
    ActionState ActionStateOf(const ILuController& selected) const;
    void EnableActions(const ActionState& state);
    void ShowConnectionStates();
    void ShowConnectionState(TTreeWidgetItem<ILuController>* row);

    void OrderFocusChain();
    void FitEditorsToScreen();
    void FillControllerTree();
    void ClearControllerInfo();
    void FillRunningModes(unsigned int availableModes);
    void ShowControllerDescription(ILuController controller);
    void ShowLightheadDescription(ILuController controller);
    void ShowControllerLog(ILuController controller, int minimumPriority);
    void FollowShownLog(const EventMessage& appended, const EventMessage* dropped, int minimumPriority);
    void RepaintLogView();
    QString ChooseFile(bool save, const QString& caption, QString& directory, const QString& filter);
    // Each entry of m_logPriorityBox holds its LULIB_EVENT_PRIORITY_* value.
    void SetLogPriorityValues();
    int GetLogPriority() const;
    // The progress bar and the duration label follow the watch.
    void ConnectTransactionWatch();
    void StartOperationClock();
    void ShowLastOperationTime();
    // A send whose write or read-back did not complete (the watch has put
    // back the last completed read, where one was kept): the log and a
    // message say so, and what the panels show.
    void ReportFailedSend(ILuController controller, bool readRestored);
    // Every disconnect of a controller, by the user, a dropped link or a
    // freed port, goes through here: a transaction watched on it ends now.
    void DisconnectController(ILuController controller);

    CCallbackEventHandler m_callbackHandler;
    ILuLibAPIValue m_api;
    ILuController m_controller;
    CFindDlg* m_findDlg = nullptr;
    CTriggerWidget* m_triggerWidget = nullptr;
    CPhysOutputWidget* m_physOutputWidget = nullptr;
    QString m_paramFileFilter;
    QString m_paramFileDir;
    QString m_didFileFilter;
    QString m_didFileDir;
    QString m_lastFirmwareFile;
    bool m_searching = false;
    CTransactionWatch m_transactionWatch;
    // The control that started the watched transaction gets the focus back.
    CActionFocus m_actionFocus{this};
    CControllerEventLogs m_eventLogs;
    // What the Description and Lightheads tabs show.
    CShownPage m_descPage;
    CShownPage m_lightDescPage;
    QElapsedTimer m_logRepaintClock;
    QTimer* m_logRepaintTimer = nullptr;
    bool m_closing = false;
    // Set when the callback could not be registered; every new log starts with it.
    std::optional<EventMessage> m_noEventsMessage;
    // The controller rows' connection states, made at the first search.
    struct StateIcons
    {
        QIcon notConnectable;
        QIcon connected;
        QIcon disconnected;
        QString notConnectableText;
        QString connectedText;
        QString disconnectedText;
    };
    std::optional<StateIcons> m_stateIcons;
    CStepTimes m_startupSteps;
    CStepTimes m_searchSteps;
    // The updater while it is open: no close is taken during its run.
    CFirmwareUpdateDlg* m_firmwareUpdater = nullptr;
};

} // namespace lulib
