/*
 * Runs a firmware update as a chain of steps, each method returning the next UpdateStep until
 * Done. The application is told to erase its EEPROM and to reset into the bootloader. Then the
 * bootloader is connected, program memory is erased and written with chunk1, and the bootloader is
 * reset. A network controller is then reconnected and gets chunk2 for its EEPROM. Any failed step
 * jumps to FinishedFailed, which still closes the port and asks the host to search. On the serial
 * path the sequence owns the port, reopens it at each side's settings and hands it to the link.
 */
#include "CFirmwareUpdateSequence.h"

#include "CSerialBootloaderLink.h"
#include "CUdpBootloaderLink.h"
#include "EepromChunkTransfer.h"
#include "IFirmwareStatus.h"
#include "IUpdateSequenceHost.h"
#include "IUpdatedController.h"
#include "UpdateSequenceTimes.h"
#include "platform/Sleep.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>

namespace lulib::firmware {

namespace {

const SerialPortSettings kAppPortSettings {12, 3, 0, 0, 0, 0, 0};          // 9600 8N1
const SerialPortSettings kBootloaderPortSettings {19, 3, 0, 0, 0, 0, 0};   // 115200 8N1
// Seconds given to each Open and Close of the update's port.
const double kSerialOpenCloseSeconds = 0.5;
// The longest single sleep in Pause, and the interval at which ProgramEeprom retries Connect.
const unsigned int kPauseStepMs = 100;

// The texts are the updater dialog's and keep its translations.
QString Text(const char* text)
{
    return QCoreApplication::translate("lulib::CFirmwareUpdateDlg", text);
}

} // namespace

// The socket, controller and status are kept as references and must outlive the sequence; host may
// be null, and each use checks for that.
CFirmwareUpdateSequence::CFirmwareUpdateSequence(CUdpSocket& udpSocket, IUpdatedController& controller,
                                                 IFirmwareStatus& status, IUpdateSequenceHost* host)
    : m_udpSocket(udpSocket)
    , m_controller(controller)
    , m_status(status)
    , m_host(host)
{
}

CFirmwareUpdateSequence::~CFirmwareUpdateSequence()
{
    // End only resets the pointers, so after Run's own call it finds nothing left to release.
    End();
}

// An empty string means the update may go ahead. Running mode is checked first, so a controller
// that is not OFF and also uses DHCP gets only the OFF message; the address mode matters only on
// the network path.
QString CFirmwareUpdateSequence::Refusal(bool runningModeOff, bool serialPath, const QString& ipMode)
{
    if (!runningModeOff)
        return Text("Can not update firmware while controller not in OFF mode.\n"
                    "Please set running mode to OFF.\nFAILED");
    if (!serialPath && ipMode != QLatin1String("PERSISTENT"))
        return Text("Can not update firmware while controller uses DHCP IP configuration protocol.\n"
                    "Please set persistent IP address.\nFAILED");
    return QString();
}

void CFirmwareUpdateSequence::Run(const UpdateTarget& target, const FirmwareImage& image)
{
    // Start always returns ResetApp, and every step leads to FinishedPassed or FinishedFailed, so
    // each run passes through Finish before Done.
    for (UpdateStep step = Start(target, image); step != UpdateStep::Done; step = RunStep(step)) {
    }
    End();
}

UpdateStep CFirmwareUpdateSequence::Start(const UpdateTarget& target, const FirmwareImage& image)
{
    m_target = target;
    m_image = image;
    // m_serialLink is a non-owning view of the same link, used for the port hand-offs; it is null
    // on the UDP path.
    if (m_target.serialPath) {
        auto serialLink = std::make_unique<CSerialBootloaderLink>(m_target.serialNumber);
        m_serialLink = serialLink.get();
        m_link = std::move(serialLink);
    } else {
        m_serialLink = nullptr;
        m_link = std::make_unique<CUdpBootloaderLink>(m_udpSocket, m_target.hostAddress, m_target.serialNumber,
                                                      m_status);
    }
    // The scale is set before the link's first use, so its waits shrink with the sequence's.
    m_link->SetTimeScale(m_timeScale);

    // Disconnect keeps the transaction type, and a transaction left set
    // would refuse the EEPROM step's raw send after the flash.
    if (m_controller.HasOpenTransaction())
        m_controller.AbortTransaction();
    DisconnectController();
    // The application's commands go over the port at the application's settings; ConnectBootloader
    // reopens it for the bootloader.
    if (m_target.serialPath)
        OpenSerialPort(kAppPortSettings);

    // A failure here does not stop the run: the next step is ResetApp either way.
    if (m_link->SendApplicationCommand(ApplicationCommand::EraseEeprom, kEraseEepromTries))
        m_status.AppendStatus(Text("Erasing device EEPROM memory successfull."));
    else
        m_status.AppendStatus(Text("Erasing device EEPROM memory failed. Device might already be in bootloader "
                                   "mode. Continuing..."));
    m_status.AppendStatus(Text("Reseting device..."));
    m_status.ProcessEvents();
    return UpdateStep::ResetApp;
}

UpdateStep CFirmwareUpdateSequence::RunStep(UpdateStep step)
{
    switch (step) {
    case UpdateStep::ResetApp: return ResetApp();
    case UpdateStep::ConnectBootloader: return ConnectBootloader();
    case UpdateStep::EraseProgramMemory: return EraseProgramMemory();
    case UpdateStep::ProgramMemory: return ProgramMemory();
    case UpdateStep::ResetBootloader: return ResetBootloader();
    case UpdateStep::ProgramEeprom: return ProgramEeprom();
    case UpdateStep::FinishedPassed: return Finish(true);
    case UpdateStep::FinishedFailed: return Finish(false);
    case UpdateStep::Done: break;
    }
    return UpdateStep::Done;
}

void CFirmwareUpdateSequence::End()
{
    m_serialLink = nullptr;
    m_link.reset();
    m_serialPort.reset();
}

UpdateStep CFirmwareUpdateSequence::ResetApp()
{
    if (m_link->SendApplicationCommand(ApplicationCommand::ResetToBootloader, kResetToBootloaderTries))
        m_status.AppendStatus(Text("Reseting device successfull."));
    else
        m_status.AppendStatus(Text("Reseting device failed. Device might already be in bootloader mode. "
                                   "Continuing..."));
    // Closed here so that the next step can reopen the port at the bootloader's settings.
    if (m_target.serialPath)
        CloseSerialPort();
    m_status.AppendStatus(Text("Connecting to bootloader..."));
    m_status.ProcessEvents();
    return UpdateStep::ConnectBootloader;
}

UpdateStep CFirmwareUpdateSequence::ConnectBootloader()
{
    if (m_target.serialPath)
        OpenSerialPort(kBootloaderPortSettings);
    return EndStep(m_link->ConnectBootloader(), Text("Connecting to bootloader failed!"),
                   {Text("Connected to bootloader."), Text("Erasing device program memory...")},
                   UpdateStep::EraseProgramMemory);
}

UpdateStep CFirmwareUpdateSequence::EraseProgramMemory()
{
    return EndStep(m_link->EraseProgramMemory(), Text("Erasing device program memory failed!"),
                   {Text("Device program memory erased."), Text("Programming device program memory...")},
                   UpdateStep::ProgramMemory);
}

UpdateStep CFirmwareUpdateSequence::ProgramMemory()
{
    return EndStep(m_link->ProgramMemory(m_image.chunk1), Text("Device program memory programming failed!"),
                   {Text("Device program memory programmed successfully."), Text("Reseting device...")},
                   UpdateStep::ResetBootloader);
}

UpdateStep CFirmwareUpdateSequence::ResetBootloader()
{
    // A serial controller gets no EEPROM step.
    return EndStep(m_link->ResetBootloader(), Text("Device reseting failed!"), {Text("Device reseted successfully.")},
                   m_target.serialPath ? UpdateStep::FinishedPassed : UpdateStep::ProgramEeprom);
}

UpdateStep CFirmwareUpdateSequence::ProgramEeprom()
{
    m_status.AppendStatus(Text("Connecting to controller..."));
    m_status.ProcessEvents();
    Pause(kApplicationStartMs);
    QElapsedTimer clock;
    clock.start();
    // Connect is retried every 100 ms until it succeeds or the scaled kReconnectMs passes;
    // IsConnected decides afterwards, so a success on the last try still counts.
    while (!m_controller.Connect() && clock.elapsed() < Scaled(kReconnectMs))
        Pause(int(kPauseStepMs));
    // A run that never connects ends as failed here.
    if (!m_controller.IsConnected())
        return Fail(Text("Device EEPROM memory programming failed!"));
    m_status.AppendStatus(Text("Programming controller EEPROM memory..."));
    m_status.ProcessEvents();
    const bool programmed = ProgramEepromChunk(m_controller, m_image.chunk2);
    // Disconnected before the search that ends the run: a search keeps a
    // connected controller as it knew it, with its old firmware version.
    DisconnectController();
    if (programmed) {
        m_status.AppendStatus(Text("Device EEPROM memory programmed successfully."));
        return UpdateStep::FinishedPassed;
    }
    return Fail(Text("Device EEPROM memory programming failed!"));
}

UpdateStep CFirmwareUpdateSequence::Finish(bool isSuccessfull)
{
    m_status.AppendStatus(isSuccessfull ? Text("Programming PASSED...")
                                        : Text("Programming FAILED! Please check device and retry..."));
    // Only the serial path still holds a port at this point; it is closed before the pause and the
    // search.
    if (m_target.serialPath) {
        CloseSerialPort();
        UpdateHostActions();
    }
    Pause(kSearchDelayMs);
    // The list then shows the controller with its new firmware.
    if (m_host)
        m_host->FindAllControllers(true);
    return UpdateStep::Done;
}

// The shared ending of the bootloader steps. On failure only the failure line is shown and
// FinishedFailed is returned. On success every progress line is appended, events are processed
// once, and next is returned.
UpdateStep CFirmwareUpdateSequence::EndStep(bool succeeded, const QString& failure, const QStringList& progress,
                                            UpdateStep next)
{
    if (!succeeded)
        return Fail(failure);
    for (const QString& text : progress)
        m_status.AppendStatus(text);
    m_status.ProcessEvents();
    return next;
}

UpdateStep CFirmwareUpdateSequence::Fail(const QString& failure)
{
    m_status.AppendStatus(failure);
    m_status.ProcessEvents();
    return UpdateStep::FinishedFailed;
}

void CFirmwareUpdateSequence::DisconnectController()
{
    m_controller.Disconnect();
    UpdateHostActions();
}

void CFirmwareUpdateSequence::UpdateHostActions()
{
    if (m_host)
        m_host->UpdateControllerActions();
}

// Called only on the serial path, where Start set m_serialLink. Any open port is closed first, so
// the bootloader's settings replace the application's.
void CFirmwareUpdateSequence::OpenSerialPort(const SerialPortSettings& settings)
{
    CloseSerialPort();
    m_serialPort = std::make_unique<CSerialPort>(m_target.comPortName, settings);
    // The step's own failure follows; this says why.
    if (!m_serialPort->Open(kSerialOpenCloseSeconds))
        m_status.AppendStatus(Text("Could not open the serial port %1.").arg(m_target.comPortName));
    m_serialLink->SetConnection(m_serialPort.get());
}

// The link loses the port before the port closes, so the link never holds a closed port; this
// works with no port and no link as well.
void CFirmwareUpdateSequence::CloseSerialPort()
{
    if (m_serialLink)
        m_serialLink->SetConnection(nullptr);
    if (m_serialPort)
        m_serialPort->Close(kSerialOpenCloseSeconds);
    m_serialPort.reset();
}

// Sleeps in slices of at most 100 ms until the scaled time has passed, without processing events.
// E.g. 250 ms sleeps in 100 ms slices and may end up to one slice late; a scaled time of 0 does
// not sleep.
void CFirmwareUpdateSequence::Pause(int milliseconds) const
{
    QElapsedTimer clock;
    clock.start();
    const int scaled = Scaled(milliseconds);
    while (clock.elapsed() < scaled)
        Sleep(kPauseStepMs < unsigned(scaled) ? kPauseStepMs : unsigned(scaled));
}

// Truncates toward zero: 1000 ms at scale 0.01 gives 10.
int CFirmwareUpdateSequence::Scaled(int milliseconds) const
{
    return int(milliseconds * m_timeScale);
}

} // namespace lulib::firmware
