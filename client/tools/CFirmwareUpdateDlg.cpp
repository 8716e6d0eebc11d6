#include "CFirmwareUpdateDlg.h"

#include "CLuLibClient.h"
#include "ModalSeam.h"

#include "CSerialBootloaderLink.h"
#include "CUdpBootloaderLink.h"
#include "EepromChunkTransfer.h"
#include "IRawSendController.h"
#include "UpdateSequenceTimes.h"
#include "platform/Sleep.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTextCursor>

namespace lulib {

namespace {

const SerialPortSettings kAppPortSettings {12, 3, 0, 0, 0, 0, 0};          // 9600 8N1
const SerialPortSettings kBootloaderPortSettings {19, 3, 0, 0, 0, 0, 0};   // 115200 8N1
const double kSerialOpenCloseSeconds = 0.5;
const unsigned int kPauseStepMs = 100;

// The EEPROM step's raw send on the library controller of the update.
class CRawSendController : public firmware::IRawSendController
{
public:
    explicit CRawSendController(ILuController controller)
        : m_controller(controller)
    {
    }

    void SetBuffersForRawSend(const char* request, quint32 requestSize, char* reply, quint32 replySize,
                              const char* terminator, quint32 terminatorSize) override
    {
        m_controller.SetBuffersForRawSend(request, requestSize, reply, replySize, terminator, terminatorSize);
    }
    bool BeginRawSend() override { return m_controller.BeginTransaction(LULIB_TRANSACTION_RAW); }
    bool IsTransactionDone() override { return m_controller.IsTransactionDone(); }
    bool WaitForTransaction() override { return m_controller.WaitForTransaction(); }
    void AbortTransaction() override { m_controller.AbortTransaction(); }

private:
    ILuController m_controller;
};

QString LibraryText(const std::string& text)
{
    return QString::fromStdString(text);
}

} // namespace

CFirmwareUpdateDlg::CFirmwareUpdateDlg(CLuLibClient* mainWindow, Qt::WindowFlags flags)
    : QDialog(mainWindow, flags)
    , m_mainWindow(mainWindow)
{
    setupUi(this);
    connect(m_browseButton, &QPushButton::clicked, this, &CFirmwareUpdateDlg::OnFileNameBrowse);
    connect(m_checkFirmwareButton, &QPushButton::clicked, this, &CFirmwareUpdateDlg::OnCheckFirmwareFile);
    connect(m_updateFirmwareButton, &QPushButton::clicked, this, &CFirmwareUpdateDlg::OnUpdateFirmware);
    connect(this, &CFirmwareUpdateDlg::signalResetApp, this, &CFirmwareUpdateDlg::OnResetApp);
    connect(this, &CFirmwareUpdateDlg::signalConnectBootloader, this, &CFirmwareUpdateDlg::OnConnectBootloader);
    connect(this, &CFirmwareUpdateDlg::signalEraseProgramMemory, this, &CFirmwareUpdateDlg::OnEraseProgramMemory);
    connect(this, &CFirmwareUpdateDlg::signalProgramMemory, this, &CFirmwareUpdateDlg::OnProgramMemory);
    connect(this, &CFirmwareUpdateDlg::signalResetBootloader, this, &CFirmwareUpdateDlg::OnResetBootloader);
    connect(this, &CFirmwareUpdateDlg::signalProgramEEPROM, this, &CFirmwareUpdateDlg::OnProgramEEPROM);
    connect(this, &CFirmwareUpdateDlg::signalProgrammingFinished, this,
            &CFirmwareUpdateDlg::OnProgrammingFinished);

    m_updateFirmwareButton->setEnabled(false);
    if (m_mainWindow)
        m_fileNameEdit->setText(m_mainWindow->m_lastFirmwareFile);
    // Any change of the name, typed or chosen, makes the last check stale.
    connect(m_fileNameEdit, &QLineEdit::textChanged, this, &CFirmwareUpdateDlg::InvalidateCheck);
    m_udpSocket.bind(QHostAddress::AnyIPv4, 0);
}

CFirmwareUpdateDlg::~CFirmwareUpdateDlg()
{
    disconnect(this, nullptr, this, nullptr);
    m_link.reset();
    m_serialPort.reset();
}

void CFirmwareUpdateDlg::SetController(ILuController controller)
{
    m_controller = controller;
    if (!controller.IsNull() && controller.GetConnectionType() == LULIB_CONNECTION_TYPE_SERIAL) {
        m_comPortName = LibraryText(controller.GetConnectionParam(0));
        m_appPortSettings = kAppPortSettings;
        m_bootloaderPortSettings = kBootloaderPortSettings;
        m_serialPath = true;
    }
}

void CFirmwareUpdateDlg::OnFileNameBrowse()
{
    if (m_busy)
        return;
    const QString fileName = Modal().fileName(this, ModalSeam::FileMode::Open,
                                              tr("Open encrypted firmware programming file"), m_lastDirectory,
                                              tr("Encrypted firmware programming file (*.fw_update)"));
    if (fileName.isEmpty())
        return;
    m_lastDirectory = QFileInfo(fileName).absolutePath();
    m_fileName = fileName;
    m_fileNameEdit->setText(fileName);
    if (m_mainWindow)
        m_mainWindow->m_lastFirmwareFile = m_fileNameEdit->text();
    InvalidateCheck();
}

void CFirmwareUpdateDlg::OnCheckFirmwareFile()
{
    if (m_busy)
        return;
    m_fileName = m_fileNameEdit->text();
    // A failed open must not leave the chunks of another file ready to flash.
    InvalidateCheck();
    if (m_controller.IsNull())
        return;
    firmware::FirmwareTarget target;
    target.vendor = LibraryText(m_controller.GetControllerVendor());
    target.model = LibraryText(m_controller.GetControllerModel());
    target.hardwareVersion = LibraryText(m_controller.GetHardwareVersion());
    target.needsChunk2 = !m_serialPath;
    const firmware::FirmwareFileCheck check = firmware::CheckFirmwareFile(m_fileName, target);
    for (const QString& message : check.messages)
        AppendStatus(message);
    if (!check.opened)
        return;
    m_fileValid = check.valid;
    if (m_fileValid) {
        m_image = check.image;
        if (m_mainWindow)
            m_mainWindow->m_lastFirmwareFile = m_fileNameEdit->text();
    }
    m_updateFirmwareButton->setEnabled(m_fileValid);
}

void CFirmwareUpdateDlg::OnUpdateFirmware()
{
    // A second run from the event processing of the first, or a stale check,
    // must never reach the device.
    if (m_busy || !m_fileValid)
        return;
    if (!m_controller.IsNull()) {
        m_ipAddress = LibraryText(m_controller.GetConnectionParam(0));
        m_ipMask = LibraryText(m_controller.GetConnectionParam(1));
        m_ipMode = LibraryText(m_controller.GetConnectionParam(2));
        m_serialNumber = LibraryText(m_controller.GetSerialNumber());

        if (m_controller.GetRunningMode() != LULIB_RUNNING_MODE_OFF) {
            RefuseUpdate(tr("Can not update firmware while controller not in OFF mode.\n"
                            "Please set running mode to OFF.\nFAILED"));
            return;
        }
        if (!m_serialPath) {
            if (m_ipMode != QLatin1String("PERSISTENT")) {
                RefuseUpdate(tr("Can not update firmware while controller uses DHCP IP configuration protocol.\n"
                                "Please set persistent IP address.\nFAILED"));
                return;
            }
            m_hostAddress = QHostAddress(m_ipAddress);
        }

        SetBusy(true);
        if (m_serialPath) {
            auto serialLink = std::make_unique<firmware::CSerialBootloaderLink>(m_serialNumber);
            m_serialLink = serialLink.get();
            m_link = std::move(serialLink);
        } else {
            m_link = std::make_unique<firmware::CUdpBootloaderLink>(m_udpSocket, m_hostAddress, m_serialNumber,
                                                                    static_cast<firmware::IFirmwareStatus&>(*this));
        }
        m_link->SetTimeScale(m_timeScale);

        // Disconnect keeps the transaction type, and a transaction left set
        // would refuse the EEPROM step's raw send after the flash.
        if (m_controller.GetTransaction() != LULIB_TRANSACTION_NONE)
            m_controller.AbortTransaction();
        m_controller.Disconnect();
        if (m_mainWindow)
            m_mainWindow->UpdateControllerActions();
        if (m_serialPath)
            OpenSerialPort(m_appPortSettings);

        if (m_link->SendApplicationCommand(firmware::ApplicationCommand::EraseEeprom, firmware::kEraseEepromTries))
            AppendStatus(tr("Erasing device EEPROM memory successfull."));
        else
            AppendStatus(tr("Erasing device EEPROM memory failed. Device might already be in bootloader mode. "
                            "Continuing..."));
        AppendStatus(tr("Reseting device..."));
        ProcessEvents();
        emit signalResetApp();

        m_serialLink = nullptr;
        m_link.reset();
        SetBusy(false);
        if (m_mainWindow)
            m_mainWindow->OnFirmwareRunEnded();
    }
    m_updateFirmwareButton->setEnabled(false);
    m_checkFirmwareButton->setEnabled(false);
    if (m_mainWindow)
        m_mainWindow->m_lastFirmwareFile = m_fileNameEdit->text();
}

void CFirmwareUpdateDlg::OnResetApp()
{
    if (m_link->SendApplicationCommand(firmware::ApplicationCommand::ResetToBootloader,
                                       firmware::kResetToBootloaderTries))
        AppendStatus(tr("Reseting device successfull."));
    else
        AppendStatus(tr("Reseting device failed. Device might already be in bootloader mode. Continuing..."));
    if (m_serialPath)
        CloseSerialPort();
    AppendStatus(tr("Connecting to bootloader..."));
    ProcessEvents();
    emit signalConnectBootloader();
}

void CFirmwareUpdateDlg::OnConnectBootloader()
{
    if (m_serialPath)
        OpenSerialPort(m_bootloaderPortSettings);
    if (EndStep(m_link->ConnectBootloader(), tr("Connecting to bootloader failed!"),
                {tr("Connected to bootloader."), tr("Erasing device program memory...")}))
        emit signalEraseProgramMemory();
}

void CFirmwareUpdateDlg::OnEraseProgramMemory()
{
    if (EndStep(m_link->EraseProgramMemory(), tr("Erasing device program memory failed!"),
                {tr("Device program memory erased."), tr("Programming device program memory...")}))
        emit signalProgramMemory();
}

void CFirmwareUpdateDlg::OnProgramMemory()
{
    if (EndStep(m_link->ProgramMemory(m_image.chunk1), tr("Device program memory programming failed!"),
                {tr("Device program memory programmed successfully."), tr("Reseting device...")}))
        emit signalResetBootloader();
}

void CFirmwareUpdateDlg::OnResetBootloader()
{
    if (!EndStep(m_link->ResetBootloader(), tr("Device reseting failed!"), {tr("Device reseted successfully.")}))
        return;
    // A serial controller gets no EEPROM step.
    if (m_serialPath)
        emit signalProgrammingFinished(true);
    else
        emit signalProgramEEPROM();
}

bool CFirmwareUpdateDlg::EndStep(bool succeeded, const QString& failure, const QStringList& progress)
{
    if (!succeeded) {
        AppendStatus(failure);
        ProcessEvents();
        emit signalProgrammingFinished(false);
        return false;
    }
    for (const QString& text : progress)
        AppendStatus(text);
    ProcessEvents();
    return true;
}

void CFirmwareUpdateDlg::OnProgramEEPROM()
{
    AppendStatus(tr("Connecting to controller..."));
    ProcessEvents();
    Pause(firmware::kApplicationStartMs);
    QElapsedTimer clock;
    clock.start();
    while (!m_controller.Connect() && clock.elapsed() < Scaled(firmware::kReconnectMs))
        Pause(int(kPauseStepMs));
    if (!EndStep(m_controller.IsConnected(), tr("Device EEPROM memory programming failed!"),
                 {tr("Programming controller EEPROM memory...")}))
        return;
    CRawSendController rawSend(m_controller);
    const bool programmed = firmware::ProgramEepromChunk(rawSend, m_image.chunk2);
    // Disconnected before the search that ends the run: a search keeps a
    // connected controller as it knew it, with its old firmware version.
    m_controller.Disconnect();
    if (m_mainWindow)
        m_mainWindow->UpdateControllerActions();
    if (programmed) {
        AppendStatus(tr("Device EEPROM memory programmed successfully."));
        emit signalProgrammingFinished(true);
    } else {
        AppendStatus(tr("Device EEPROM memory programming failed!"));
        ProcessEvents();
        emit signalProgrammingFinished(false);
    }
}

void CFirmwareUpdateDlg::OnProgrammingFinished(bool isSuccessfull)
{
    AppendStatus(isSuccessfull ? tr("Programming PASSED...") : tr("Programming FAILED! Please check device and retry..."));
    if (m_serialPath) {
        CloseSerialPort();
        if (m_mainWindow)
            m_mainWindow->UpdateControllerActions();
    }
    Pause(firmware::kSearchDelayMs);
    // The list then shows the controller with its new firmware.
    if (m_mainWindow)
        m_mainWindow->FindAllControllers(true);
}

void CFirmwareUpdateDlg::reject()
{
    if (!m_busy)
        QDialog::reject();
}

void CFirmwareUpdateDlg::closeEvent(QCloseEvent* event)
{
    if (m_busy)
        event->ignore();
    else
        QDialog::closeEvent(event);
}

void CFirmwareUpdateDlg::AppendStatus(const QString& text)
{
    // Datagram texts come from the device: never read as markup.
    QTextCursor cursor(m_statusBox->document());
    cursor.movePosition(QTextCursor::End);
    if (!m_statusBox->document()->isEmpty())
        cursor.insertBlock();
    cursor.insertText(text);
    m_statusBox->ensureCursorVisible();
}

void CFirmwareUpdateDlg::ProcessEvents()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void CFirmwareUpdateDlg::InvalidateCheck()
{
    m_fileValid = false;
    m_image = firmware::FirmwareImage();
    m_updateFirmwareButton->setEnabled(false);
}

void CFirmwareUpdateDlg::SetBusy(bool busy)
{
    m_busy = busy;
    m_fileNameEdit->setEnabled(!busy);
    m_browseButton->setEnabled(!busy);
    m_checkFirmwareButton->setEnabled(!busy);
    m_updateFirmwareButton->setEnabled(!busy && m_fileValid);
}

void CFirmwareUpdateDlg::RefuseUpdate(const QString& text)
{
    Modal().messageBox(this, QMessageBox::Critical, tr("Firmware Update"), text, QMessageBox::Ok, QMessageBox::Ok);
}

void CFirmwareUpdateDlg::OpenSerialPort(const SerialPortSettings& settings)
{
    CloseSerialPort();
    m_serialPort = std::make_unique<CSerialPort>(m_comPortName, settings);
    m_serialPort->Open(kSerialOpenCloseSeconds);
    m_serialLink->SetConnection(m_serialPort.get());
}

void CFirmwareUpdateDlg::CloseSerialPort()
{
    if (m_serialLink)
        m_serialLink->SetConnection(nullptr);
    if (m_serialPort)
        m_serialPort->Close(kSerialOpenCloseSeconds);
    m_serialPort.reset();
}

void CFirmwareUpdateDlg::Pause(int milliseconds) const
{
    QElapsedTimer clock;
    clock.start();
    const int scaled = Scaled(milliseconds);
    while (clock.elapsed() < scaled)
        Sleep(kPauseStepMs < unsigned(scaled) ? kPauseStepMs : unsigned(scaled));
}

int CFirmwareUpdateDlg::Scaled(int milliseconds) const
{
    return int(milliseconds * m_timeScale);
}

} // namespace lulib
