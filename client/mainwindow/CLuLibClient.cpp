#include "CLuLibClient.h"

#include "Accessibility.h"
#include "CFindDlg.h"
#include "CFirmwareUpdateDlg.h"
#include "CPhysOutputWidget.h"
#include "CTriggerWidget.h"
#include "ClippedText.h"
#include "FocusChain.h"
#include "PopupKeyGuard.h"
#include "ScreenKeeper.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>

namespace lulib {

CLuLibClient::CLuLibClient(QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint
                          | Qt::WindowCloseButtonHint)
    , m_callbackHandler(this)
    , m_paramFileFilter(tr("LuLib parameter files (*.lulib_par)"))
    , m_paramFileDir(QStringLiteral("."))
    , m_didFileFilter(tr("LuLib lighthead signature files (*.lulib_did)"))
    , m_didFileDir(QStringLiteral("."))
{
    qRegisterMetaType<lulib::EventMessage>("lulib::EventMessage");
    qRegisterMetaType<lulib::ILuController>("lulib::ILuController");

    // Each step is timed, so that a slow start shows where its time went.
    m_startupSteps.Start();
    const struct
    {
        const char* name;
        void (CLuLibClient::*run)();
    } steps[] = {{"SetUpForm", &CLuLibClient::SetUpForm},
                 {"ShowDeviceTextsPlain", &CLuLibClient::ShowDeviceTextsPlain},
                 {"NameButtonsByToolTips", &CLuLibClient::NameButtonsByToolTips},
                 {"KeepButtonTextsWhole", &CLuLibClient::KeepButtonTextsWhole},
                 {"AddEditors", &CLuLibClient::AddEditors},
                 {"SizeControllerPane", &CLuLibClient::SizeControllerPane},
                 {"SetUpControllerTree", &CLuLibClient::SetUpControllerTree},
                 {"SetUpLogColumns", &CLuLibClient::SetUpLogColumns},
                 {"SetUpStatusDisplays", &CLuLibClient::SetUpStatusDisplays},
                 {"ConnectControllerActions", &CLuLibClient::ConnectControllerActions},
                 {"AddToolKeys", &CLuLibClient::AddToolKeys},
                 {"ConnectPageButtons", &CLuLibClient::ConnectPageButtons},
                 {"StartLibrary", &CLuLibClient::StartLibrary},
                 {"GiveSendKeysToSendButton", &CLuLibClient::GiveSendKeysToSendButton},
                 {"ReceiveLibraryEvents", &CLuLibClient::ReceiveLibraryEvents},
                 {"UpdateControllerActions", &CLuLibClient::UpdateControllerActions},
                 {"OrderFocusChain", &CLuLibClient::OrderFocusChain},
                 {"FitEditorsToScreen", &CLuLibClient::FitEditorsToScreen}};
    for (const auto& step : steps) {
        (this->*step.run)();
        m_startupSteps.EndStep(step.name);
    }
}

void CLuLibClient::SetUpForm()
{
    // The editors' scroll area contents carry the window's font themselves:
    // the form lays them out before their tab page has a parent, and with
    // the application's font that would load a font nobody sees.
    setupUi(this);
}

// Icon-only buttons are named by their tool tips; rich tool tips are
// described in plain words.
void CLuLibClient::NameButtonsByToolTips()
{
    DescribeByToolTips(this);
}

// Device texts (model, names, vendor, status) are shown as they are, never
// interpreted as HTML.
void CLuLibClient::ShowDeviceTextsPlain()
{
    for (QLabel* label : {m_typeLabel, m_userNameLabel, m_lightIdLabel, m_uniqueLabel, m_temperatureLabel,
                          m_faultCodeLabel, m_inputVoltageLabel, m_maxInputPowerLabel, m_fwVersionLabel,
                          m_lightVendorLabel, m_lightSerialLabel, m_lightModelLabel, m_lightUniqueId, m_descLink,
                          m_lightDescLink, m_version})
        label->setTextFormat(Qt::PlainText);
    for (QLabel* label : {m_typeLabel, m_userNameLabel, m_lightIdLabel, m_uniqueLabel, m_fwVersionLabel,
                          m_lightVendorLabel, m_lightSerialLabel, m_lightModelLabel, m_lightUniqueId, m_descLink,
                          m_lightDescLink})
        AllowClipping(label);
}

// A button's least size never cuts its text, however small the window.
void CLuLibClient::KeepButtonTextsWhole()
{
    for (QPushButton* button : {m_readButton, m_sendButton, m_checkParamsButton, m_detectDidButton, m_loadDidButton})
        button->setMinimumSize(button->minimumSize().expandedTo(button->sizeHint()));
}

// The trigger and output editors on their pages. (The search dialog is made
// at its first use: nothing of it shows before.)
void CLuLibClient::AddEditors()
{
    m_triggerWidget = new CTriggerWidget(this);
    m_triggerWidget->SetHost(this);
    m_physOutputWidget = new CPhysOutputWidget(this);
    m_triggerInputBox->layout()->addWidget(m_triggerWidget);
    m_physicalOutputBox->layout()->addWidget(m_physOutputWidget);
    static_cast<QVBoxLayout*>(m_physicalOutputBox->layout())->addStretch();
}

// The controller pane shows its three columns at the start size, and keeps
// them when the editors of a connected controller need more room: the
// window grows instead. Grown for a controller's editors, this window (and
// a tool grown for its content) is moved back onto the screen.
void CLuLibClient::SizeControllerPane()
{
    splitter->setStretchFactor(1, 1);
    splitter->widget(0)->setMinimumWidth(400);
    splitter->setSizes({400, width() - 400});
    qApp->installEventFilter(new CScreenKeeper(this));
}

void CLuLibClient::SetUpControllerTree()
{
    m_controllersTree->setSelectionMode(QAbstractItemView::SingleSelection);
    // Every row is one line of text behind a state icon: the tree takes the
    // first row's height for all instead of measuring each of hundreds.
    m_controllersTree->setUniformRowHeights(true);
    connect(m_controllersTree, &QTreeWidget::itemSelectionChanged, this, &CLuLibClient::OnSelectionChanged);
    m_controllersTree->setColumnCount(3);
    m_controllersTree->setHeaderLabels({tr("Connection"), tr("Model"), tr("Name")});
}

// The time and the longest priority text fit their log columns.
void CLuLibClient::SetUpLogColumns()
{
    const QFontMetrics logMetrics(m_logList->font());
    m_logList->setColumnWidth(0, logMetrics.horizontalAdvance(QStringLiteral("0000.00.00_00:00:00")) + 24);
    m_logList->setColumnWidth(1, logMetrics.horizontalAdvance(QStringLiteral("CRITICAL ERROR")) + 24);
}

// The operation time, the status table, the empty controller panels, the
// progress bar that follows the transaction watch, and the timer that
// repaints the log.
void CLuLibClient::SetUpStatusDisplays()
{
    m_lastOpTime->setText(tr("0 [ms]"));
    QPalette tablePalette = m_statusTable->palette();
    tablePalette.setColor(QPalette::All, QPalette::Base, palette().color(QPalette::Window));
    m_statusTable->setPalette(tablePalette);
    ClearControllerInfo();
    m_progressBar->setRange(0, 1000);
    m_progressBar->hide();
    ConnectTransactionWatch();
    m_logRepaintTimer = new QTimer(this);
    m_logRepaintTimer->setSingleShot(true);
}

// The controller, file, help and update buttons, the log repaint, the
// running mode, and F5 for a read.
void CLuLibClient::ConnectControllerActions()
{
    connect(m_findButton, &QPushButton::clicked, this, &CLuLibClient::OnFindAllControllers);
    connect(m_setIpButton, &QPushButton::clicked, this, &CLuLibClient::OnSetIpController);
    connect(m_connectButton, &QPushButton::clicked, this, &CLuLibClient::OnConnectController);
    connect(m_disconnectButton, &QPushButton::clicked, this, &CLuLibClient::OnDisconnectController);
    connect(m_readButton, &QPushButton::clicked, this, &CLuLibClient::OnReadController);
    connect(m_sendButton, &QPushButton::clicked, this, &CLuLibClient::OnSendController);
    connect(m_helpButton, &QPushButton::clicked, this, &CLuLibClient::OnHelp);
    connect(m_firmwareUpdateButton, &QPushButton::clicked, this, &CLuLibClient::OnFirmwareUpdate);
    connect(m_openButton, &QPushButton::clicked, this, &CLuLibClient::OnOpenParams);
    connect(m_saveButton, &QPushButton::clicked, this, &CLuLibClient::OnSaveParams);
    connect(m_logRepaintTimer, &QTimer::timeout, this, &CLuLibClient::RepaintLogView);
    connect(m_modeCB, qOverload<int>(&QComboBox::currentIndexChanged), this, &CLuLibClient::OnModeChanged);

    connect(new QShortcut(QKeySequence(Qt::Key_F5), this), &QShortcut::activated, this,
            &CLuLibClient::OnReadController);
}

// The tool keys work whatever has the focus and are never disabled.
void CLuLibClient::AddToolKeys()
{
    const struct
    {
        const char* name;
        Qt::Key key;
        void (CLuLibClient::*slot)();
    } toolActions[] = {{"UdpDlg", Qt::Key_F3, &CLuLibClient::OnUdpDlg},
                       {"DidDlg", Qt::Key_F4, &CLuLibClient::OnShowDid},
                       {"HelpDlg", Qt::Key_F1, &CLuLibClient::OnHelp}};
    for (const auto& tool : toolActions) {
        QAction* action = new QAction(tr(tool.name), this);
        action->setObjectName(QString::fromLatin1(tool.name));
        action->setShortcut(QKeySequence(tool.key));
        action->setShortcutContext(Qt::ApplicationShortcut);
        addAction(action);
        connect(action, &QAction::triggered, this, tool.slot);
    }
}

// The check, lighthead and log buttons, and the log's priorities.
void CLuLibClient::ConnectPageButtons()
{
    connect(m_checkParamsButton, &QPushButton::clicked, this, &CLuLibClient::OnCheckParams);
    connect(m_detectDidButton, &QPushButton::clicked, this, &CLuLibClient::OnDetectLighthead);
    connect(m_loadDidButton, &QPushButton::clicked, this, &CLuLibClient::OnLoadLightheadDef);
    connect(m_logSaveButton, &QPushButton::clicked, this, &CLuLibClient::OnLogSaveButton);
    connect(m_logResetButton, &QPushButton::clicked, this, &CLuLibClient::OnLogResetButton);
    SetLogPriorityValues();
    connect(m_logPriorityBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &CLuLibClient::OnLogPriorityChanged);
}

void CLuLibClient::StartLibrary()
{
    InitLuLibAPI();
    m_api = GetLuLibAPI();
    m_version->setText(QString::fromStdString(m_api.GetAPIVersion()));
}

// The send keys belong to the Send button: they act only while it can, and
// never for a key that an open drop-down takes.
void CLuLibClient::GiveSendKeysToSendButton()
{
    qApp->installEventFilter(new CPopupKeyGuard(this));
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter})
        connect(new QShortcut(QKeySequence(key), m_sendButton), &QShortcut::activated, this,
                &CLuLibClient::OnSendController);
}

// Without the callback no log message and no lost connection reaches this
// window: every log says so, from the first search on.
void CLuLibClient::ReceiveLibraryEvents()
{
    connect(&m_callbackHandler, &CCallbackEventHandler::Connect, this, &CLuLibClient::OnConnect);
    connect(&m_callbackHandler, &CCallbackEventHandler::Disconnect, this, &CLuLibClient::OnDisconnect);
    connect(&m_callbackHandler, &CCallbackEventHandler::LogEventMessage, this, &CLuLibClient::OnLog);
    if (!m_api.RegisterCallback(m_callbackHandler.GetCallbackEvent()))
        m_noEventsMessage = ClientErrorMessage(
            tr("Events of the library do not reach this window: its callback could not be registered. "
               "Log messages and lost connections are not shown."));
}

// A child's new minimum reaches its ancestors' layouts only through posted
// layout requests; this passes it up at once, so the window's minimum size
// hint is current when it is read next.
static void PassMinimumUp(QWidget* child, const QWidget* window)
{
    for (QWidget* widget = child; widget && widget != window; widget = widget->parentWidget())
        widget->updateGeometry();
}

// The editors get the room their rows need while the window still fits the
// screen; beyond that their area scrolls, so no controller's rows ever make
// the window larger than the screen.
void CLuLibClient::FitEditorsToScreen()
{
    QWidget* rows = m_editorsArea->widget();
    rows->adjustSize();
    const QSize scrollBars(m_editorsArea->verticalScrollBar()->sizeHint().width(),
                           m_editorsArea->horizontalScrollBar()->sizeHint().height());
    const QSize need = rows->minimumSizeHint() + scrollBars;
    m_editorsArea->setMinimumSize(need);
    PassMinimumUp(m_editorsArea, this);
    const QScreen* shownOn = screen();
    if (!shownOn)
        return;
    const QSize frame = frameGeometry().size() - geometry().size();
    const QSize excess = minimumSizeHint() + frame - shownOn->availableGeometry().size();
    m_editorsArea->setMinimumSize(std::max(0, need.width() - std::max(0, excess.width())),
                                  std::max(0, need.height() - std::max(0, excess.height())));
    PassMinimumUp(m_editorsArea, this);
}

// Tab walks the window as it reads: the controller pane, the tab bar, the
// shown page (the editors' rows after the Parameters row), then Help. The
// editors build their rows anew for every controller, so this runs again then.
void CLuLibClient::OrderFocusChain()
{
    QList<QWidget*> chain = {m_findButton, m_setIpButton, m_connectButton, m_disconnectButton, m_controllersTree,
                             m_tabWidget, m_readButton, m_sendButton, m_modeCB, m_checkParamsButton, m_openButton,
                             m_saveButton};
    chain += TabControls(m_triggerWidget);
    chain += TabControls(m_physOutputWidget);
    chain += {m_detectDidButton, m_loadDidButton, m_lightDescBrowser, m_descBrowser, m_logPriorityBox,
              m_logSaveButton, m_logResetButton, m_logList, m_firmwareUpdateButton, m_statusTable, m_helpButton};
    SetFocusChain(chain);
}

CFindDlg* CLuLibClient::GetFindDialog()
{
    if (!m_findDlg)
        m_findDlg = new CFindDlg(this);
    return m_findDlg;
}

CLuLibClient::~CLuLibClient()
{
    // The callback goes before the library does, so a later window in this
    // process never finds this one's receiver.
    m_transactionWatch.StopTicking();
    m_api.UnregisterCallback();
    ExitLuLibAPI();
}

void CLuLibClient::closeEvent(QCloseEvent* event)
{
    // A half-programmed device must not be left: during a firmware run the
    // close is not taken, as for any window that a modal dialog blocks.
    if (m_firmwareUpdater && m_firmwareUpdater->IsBusy()) {
        event->ignore();
        return;
    }
    m_closing = true;
    QDialog::closeEvent(event);
}

// Esc and Enter never close the window; only its close button does.
void CLuLibClient::reject()
{
    if (m_closing)
        QDialog::reject();
}

void CLuLibClient::accept()
{
}

} // namespace lulib
