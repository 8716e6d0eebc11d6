#pragma once

#include "FirmwareFile.h"
#include "transport/CSerialPort.h"

#include <QHostAddress>
#include <QString>
#include <QStringList>

#include <memory>

namespace lulib {
class CUdpSocket;
}

namespace lulib::firmware {

class CSerialBootloaderLink;
class IBootloaderLink;
class IFirmwareStatus;
class IUpdateSequenceHost;
class IUpdatedController;

// The steps of one firmware update in their order; each step tells which
// comes next. A failed step goes to FinishedFailed; Done ends the run.
enum class UpdateStep {
    ResetApp,
    ConnectBootloader,
    EraseProgramMemory,
    ProgramMemory,
    ResetBootloader,
    ProgramEeprom,
    FinishedPassed,
    FinishedFailed,
    Done
};

// The controller an update is run for, as read when it starts. A serial
// controller is updated over its port, every other over UDP.
struct UpdateTarget
{
    bool serialPath = false;
    QString comPortName;
    QHostAddress hostAddress;
    QString serialNumber;
};

// The firmware update of one controller without any window: the two
// application commands, the bootloader's connect, erase, program and reset,
// and for an Ethernet controller the EEPROM chunk through the library, then
// a pause and a silent search that lists the new firmware. Every step
// reports to the status; the waits and tries are those of
// UpdateSequenceTimes.h, shortened by the time scale in tests. All of it is
// synchronous in the caller's thread.
class CFirmwareUpdateSequence
{
public:
    // The socket, status, controller and host belong to the caller and
    // outlive the sequence; the host may be null.
    CFirmwareUpdateSequence(CUdpSocket& udpSocket, IUpdatedController& controller, IFirmwareStatus& status,
                            IUpdateSequenceHost* host);
    ~CFirmwareUpdateSequence();

    CFirmwareUpdateSequence(const CFirmwareUpdateSequence&) = delete;
    CFirmwareUpdateSequence& operator=(const CFirmwareUpdateSequence&) = delete;

    // Why an update of this controller must not start (a message ending in
    // "FAILED"); empty when it may. An Ethernet controller needs a
    // persistent address; the serial path never asks for one.
    static QString Refusal(bool runningModeOff, bool serialPath, const QString& ipMode);

    // Shortens every wait of the run by this factor (1: as the device needs them).
    void SetTimeScale(double scale) { m_timeScale = scale; }

    // The whole run, from Start to Done, with the checked file's chunks.
    void Run(const UpdateTarget& target, const FirmwareImage& image);

    // The run step by step, for a caller that chains the steps itself:
    // Start, then RunStep with each step it returns until Done, then End.
    // Start disconnects the controller and sends the erase-EEPROM command.
    UpdateStep Start(const UpdateTarget& target, const FirmwareImage& image);
    UpdateStep RunStep(UpdateStep step);
    // Releases the link and the port of the run.
    void End();

    UpdateStep ResetApp();
    UpdateStep ConnectBootloader();
    UpdateStep EraseProgramMemory();
    UpdateStep ProgramMemory();
    UpdateStep ResetBootloader();
    UpdateStep ProgramEeprom();
    UpdateStep Finish(bool isSuccessfull);

private:
    // The messages of a step's end; a failed step finishes the run.
    UpdateStep EndStep(bool succeeded, const QString& failure, const QStringList& progress, UpdateStep next);
    // A failed step's message; the run goes on to its end.
    UpdateStep Fail(const QString& failure);
    void DisconnectController();
    void UpdateHostActions();
    void OpenSerialPort(const SerialPortSettings& settings);
    void CloseSerialPort();
    void Pause(int milliseconds) const;
    int Scaled(int milliseconds) const;

    CUdpSocket& m_udpSocket;
    IUpdatedController& m_controller;
    IFirmwareStatus& m_status;
    IUpdateSequenceHost* m_host = nullptr;
    double m_timeScale = 1.0;

    UpdateTarget m_target;
    FirmwareImage m_image;
    std::unique_ptr<CSerialPort> m_serialPort;
    std::unique_ptr<IBootloaderLink> m_link;
    CSerialBootloaderLink* m_serialLink = nullptr;   // m_link on the serial path
};

} // namespace lulib::firmware
