/*
 * Checks a firmware file against the controller it is meant for, then uploads it. The upload is a
 * firmware::CFirmwareUpdateSequence. Each of its steps returns the next step, and Advance emits
 * that step's signal, which calls the matching slot at once on the same object and thread. The
 * whole chain therefore runs nested inside the single Advance call in OnUpdateFirmware before that
 * call returns. m_busy, set by SetBusy, blocks browsing, checking, a second upload, Escape and
 * closing for the whole run. The sequence reports progress back through AppendStatus and
 * ProcessEvents.
 */
#include "CFirmwareUpdateDlg.h"

#include "CUpdatedLibraryController.h"
#include "IFirmwareUpdateDlgHost.h"
#include "ModalSeam.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QTextCursor>

namespace lulib {

CFirmwareUpdateDlg::CFirmwareUpdateDlg(IFirmwareUpdateDlgHost* mainWindow, Qt::WindowFlags flags)
    : QDialog(mainWindow ? mainWindow->UpdaterParent() : nullptr, flags)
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
        m_fileNameEdit->setText(m_mainWindow->LastFirmwareFile());
    // Any change of the name, typed or chosen, makes the last check stale.
    connect(m_fileNameEdit, &QLineEdit::textChanged, this, &CFirmwareUpdateDlg::InvalidateCheck);
    // Port 0 lets the system choose a free local port. A failed bind does not stop the dialog: it
    // is only reported in the status box.
    if (!m_udpSocket.bind(QHostAddress::AnyIPv4, 0))
        AppendStatus(tr("Could not open the UDP socket (%1): an update over the network cannot run.")
                         .arg(m_udpSocket.errorString()));
}

CFirmwareUpdateDlg::~CFirmwareUpdateDlg()
{
    // Cuts the step signals before the sequence is destroyed, so no step slot can run during
    // teardown.
    disconnect(this, nullptr, this, nullptr);
    m_sequence.reset();
}

void CFirmwareUpdateDlg::SetController(ILuController controller)
{
    m_controller = controller;
    // Only a serial controller changes the path. Its port name is connection parameter 0.
    if (!controller.IsNull() && controller.GetConnectionType() == LULIB_CONNECTION_TYPE_SERIAL) {
        m_comPortName = QString::fromStdString(controller.GetConnectionParam(0));
        m_serialPath = true;
    }
}

void CFirmwareUpdateDlg::OnFileNameBrowse()
{
    if (m_busy)
        return;
    const QString fileName = AskFileName(this, ModalSeam::FileMode::Open,
                                         tr("Open encrypted firmware programming file"), m_lastDirectory,
                                         tr("Encrypted firmware programming file (*.fw_update)"));
    // An empty name means the user cancelled, and the current file and check stay as they were.
    if (fileName.isEmpty())
        return;
    m_lastDirectory = QFileInfo(fileName).absolutePath();
    m_fileName = fileName;
    m_fileNameEdit->setText(fileName);
    SetLastFirmwareFile();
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
    target.vendor = QString::fromStdString(m_controller.GetControllerVendor());
    target.model = QString::fromStdString(m_controller.GetControllerModel());
    target.hardwareVersion = QString::fromStdString(m_controller.GetHardwareVersion());
    // The second chunk is required only for the UDP path.
    target.needsChunk2 = !m_serialPath;
    const firmware::FirmwareFileCheck check = firmware::CheckFirmwareFile(m_fileName, target);
    for (const QString& message : check.messages)
        AppendStatus(message);
    // A file that did not open leaves m_fileValid false, because InvalidateCheck ran above. A file
    // that opened but failed the check also keeps the update button disabled.
    if (!check.opened)
        return;
    m_fileValid = check.valid;
    if (m_fileValid) {
        m_image = check.image;
        SetLastFirmwareFile();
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
        m_ipAddress = QString::fromStdString(m_controller.GetConnectionParam(0));
        m_ipMask = QString::fromStdString(m_controller.GetConnectionParam(1));
        m_ipMode = QString::fromStdString(m_controller.GetConnectionParam(2));
        m_serialNumber = QString::fromStdString(m_controller.GetSerialNumber());

        // A non-empty text from the sequence means the controller's running mode, path or IP mode
        // does not allow an update. In that case nothing is sent and the dialog stays unbusy.
        const QString refusal = firmware::CFirmwareUpdateSequence::Refusal(
            m_controller.GetRunningMode() == LULIB_RUNNING_MODE_OFF, m_serialPath, m_ipMode);
        if (!refusal.isEmpty()) {
            RefuseUpdate(refusal);
            return;
        }
        if (!m_serialPath)
            m_hostAddress = QHostAddress(m_ipAddress);

        SetBusy(true);
        firmware::UpdateTarget target;
        target.serialPath = m_serialPath;
        target.comPortName = m_comPortName;
        target.hostAddress = m_hostAddress;
        target.serialNumber = m_serialNumber;
        m_updatedController = std::make_unique<CUpdatedLibraryController>(m_controller);
        m_sequence = std::make_unique<firmware::CFirmwareUpdateSequence>(
            m_udpSocket, *m_updatedController, static_cast<firmware::IFirmwareStatus&>(*this), m_mainWindow);
        m_sequence->SetTimeScale(m_timeScale);
        // Returns only after the last step, because every signal in the chain is delivered
        // directly. Resetting the sequence and controller right after it is therefore safe.
        Advance(m_sequence->Start(target, m_image));

        m_sequence.reset();
        m_updatedController.reset();
        SetBusy(false);
    }
    // Whatever the result, the user must run a new check before another upload.
    m_updateFirmwareButton->setEnabled(false);
    m_checkFirmwareButton->setEnabled(false);
    SetLastFirmwareFile();
}

// Each step of the chain runs in the sequence and starts the next by its signal.
void CFirmwareUpdateDlg::OnResetApp()
{
    Advance(m_sequence->ResetApp());
}

void CFirmwareUpdateDlg::OnConnectBootloader()
{
    Advance(m_sequence->ConnectBootloader());
}

void CFirmwareUpdateDlg::OnEraseProgramMemory()
{
    Advance(m_sequence->EraseProgramMemory());
}

void CFirmwareUpdateDlg::OnProgramMemory()
{
    Advance(m_sequence->ProgramMemory());
}

void CFirmwareUpdateDlg::OnResetBootloader()
{
    Advance(m_sequence->ResetBootloader());
}

void CFirmwareUpdateDlg::OnProgramEEPROM()
{
    Advance(m_sequence->ProgramEeprom());
}

void CFirmwareUpdateDlg::OnProgrammingFinished(bool isSuccessfull)
{
    Advance(m_sequence->Finish(isSuccessfull));
}

void CFirmwareUpdateDlg::Advance(firmware::UpdateStep next)
{
    using firmware::UpdateStep;
    switch (next) {
    case UpdateStep::ResetApp: emit signalResetApp(); break;
    case UpdateStep::ConnectBootloader: emit signalConnectBootloader(); break;
    case UpdateStep::EraseProgramMemory: emit signalEraseProgramMemory(); break;
    case UpdateStep::ProgramMemory: emit signalProgramMemory(); break;
    case UpdateStep::ResetBootloader: emit signalResetBootloader(); break;
    case UpdateStep::ProgramEeprom: emit signalProgramEEPROM(); break;
    case UpdateStep::FinishedPassed: emit signalProgrammingFinished(true); break;
    case UpdateStep::FinishedFailed: emit signalProgrammingFinished(false); break;
    // Done emits nothing, and the chain ends.
    case UpdateStep::Done: break;
    }
}

void CFirmwareUpdateDlg::reject()
{
    // While busy, Escape and the Cancel role do nothing.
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
    // A new paragraph is opened only after existing text, so the first message has no empty line
    // above it.
    if (!m_statusBox->document()->isEmpty())
        cursor.insertBlock();
    cursor.insertText(text);
    m_statusBox->ensureCursorVisible();
}

void CFirmwareUpdateDlg::ProcessEvents()
{
    // User input is held back, so a click cannot start another action in the middle of a step.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void CFirmwareUpdateDlg::InvalidateCheck()
{
    m_fileValid = false;
    // Dropping the image means a stale file can never be flashed, even if m_fileValid were set
    // again without a check.
    m_image = firmware::FirmwareImage();
    m_updateFirmwareButton->setEnabled(false);
}

void CFirmwareUpdateDlg::SetBusy(bool busy)
{
    m_busy = busy;
    m_fileNameEdit->setEnabled(!busy);
    m_browseButton->setEnabled(!busy);
    m_checkFirmwareButton->setEnabled(!busy);
    // The update button is enabled only when the dialog is not busy and the last check passed.
    m_updateFirmwareButton->setEnabled(!busy && m_fileValid);
}

void CFirmwareUpdateDlg::RefuseUpdate(const QString& text)
{
    Modal().messageBox(this, QMessageBox::Critical, tr("Firmware Update"), text, QMessageBox::Ok, QMessageBox::Ok);
}

void CFirmwareUpdateDlg::SetLastFirmwareFile()
{
    // Stores the name shown in the edit field, which may have been typed rather than browsed.
    if (m_mainWindow)
        m_mainWindow->SetLastFirmwareFile(m_fileNameEdit->text());
}

} // namespace lulib
