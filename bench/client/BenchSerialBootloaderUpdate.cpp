// A whole update over a serial line through the updater's serial link at
// the bootloader's own times: the application's two commands at 9600 bit/s,
// then connect, erase, the program's slices and the reset at 115200 bit/s,
// against the simulated serial bootloader on a pseudo-terminal, beside the
// pauses the link prescribes with every record answered at its first try.
#include "BenchReport.h"
#include "ClientBenchSections.h"

#include "CSerialBootloaderLink.h"
#include "CSerialBootloaderSim.h"
#include "UdpBootloaderFrames.h"
#include "UpdateSequenceTimes.h"
#include "transport/CSerialPort.h"

#include <QElapsedTimer>

#include <memory>
#include <string>

namespace lulib::bench {

namespace {

const int kProgramSize = 50;
const QString kSerialNumber = QStringLiteral("0012AB001A2B");
const SerialPortSettings kApplicationSettings {12, 3, 0, 0, 0, 0, 0};
const SerialPortSettings kBootloaderSettings {19, 3, 0, 0, 0, 0, 0};

// Each answered application command pauses once; each bootloader record
// answered at its first try pauses once; the erase reconnects after a pause.
double PrescribedMs(int programSize)
{
    using namespace firmware;
    const int slices = (programSize + kProgramSliceSize - 1) / kProgramSliceSize;
    const int applicationCommands = 2 * kSerialApplicationPauseMs;
    const int bootloader = kSerialConnectStep.waitMs + kSerialEraseStep.waitMs + kSerialEraseContinueStep.waitMs
                           + kSerialPauseBeforeReconnectMs + kSerialConnectStep.waitMs
                           + (slices - 1) * kSerialSliceStep.waitMs + kSerialLastSliceStep.waitMs
                           + kSerialResetStep.waitMs;
    return double(applicationCommands + bootloader);
}

struct SerialUpdateRun
{
    bool passed = false;
    double ms = 0.0;
};

SerialUpdateRun RunSerialUpdate(sim::CSerialBootloaderSim& device, const QByteArray& program)
{
    firmware::CSerialBootloaderLink link(kSerialNumber);
    SerialUpdateRun run;
    QElapsedTimer clock;
    clock.start();
    auto port = std::make_unique<CSerialPort>(device.PortName(), kApplicationSettings);
    bool passed = port->Open(0.5);
    link.SetConnection(port.get());
    passed = passed && link.SendApplicationCommand(firmware::ApplicationCommand::EraseEeprom,
                                                   firmware::kEraseEepromTries);
    passed = passed && link.SendApplicationCommand(firmware::ApplicationCommand::ResetToBootloader,
                                                   firmware::kResetToBootloaderTries);
    link.SetConnection(nullptr);
    port = std::make_unique<CSerialPort>(device.PortName(), kBootloaderSettings);
    passed = passed && port->Open(0.5);
    link.SetConnection(port.get());
    passed = passed && link.ConnectBootloader() && link.EraseProgramMemory() && link.ProgramMemory(program)
             && link.ResetBootloader();
    run.ms = double(clock.elapsed());
    link.SetConnection(nullptr);
    run.passed = passed && device.State().programMemory == program;
    return run;
}

} // namespace

void BenchSerialBootloaderUpdate(const ClientBenchOptions& options)
{
    PrintSection("firmware update over a serial line beside the link's prescribed pauses");
    const double prescribedMs = PrescribedMs(kProgramSize);
    PrintFigure("serial_firmware_update_prescribed_ms", prescribedMs);
    PrintFigure("serial_firmware_update_target_within_percent", kUpdateWithinPercent);
    if (options.shortForm) {
        PrintFigure("serial_firmware_update", std::string("measured in the full form only (about 14 s)"));
        return;
    }
    QByteArray program;
    for (int i = 0; i < kProgramSize; ++i)
        program.append(char(i * 13 + 5));
    sim::CSerialBootloaderSim device(kSerialNumber, kProgramSize, sim::BootloaderSimFaults(), false);
    if (!device.Start()) {
        PrintFigure("serial_firmware_update", std::string("not measurable (the simulator did not start)"));
        return;
    }
    const SerialUpdateRun run = RunSerialUpdate(device, program);
    ReportUpdateAgainstPrescribed("serial_firmware_update", run.passed, run.ms, prescribedMs, kUpdateWithinPercent);
}

} // namespace lulib::bench
