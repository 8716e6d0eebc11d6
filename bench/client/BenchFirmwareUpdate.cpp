// A whole firmware update over UDP through the window's updater dialog, the
// simulated controller and its simulated bootloader in this process, beside
// what the update sequence prescribes: its fixed waits and the search after
// it, every exchange answered at its first try. The slowest update that
// still passes is printed beside them as the bound the tries allow.
#include "BenchReport.h"
#include "CBenchWindow.h"
#include "ClientBenchSections.h"
#include "ClientSimFixture.h"

#include "FirmwareDlgTestSupport.h"

#include "CNetworkBootloaderSim.h"
#include "UdpBootloaderFrames.h"
#include "UpdateSequenceTimes.h"
#include "WindowChild.h"
#include "sim/CNetworkProtocolSim.h"

#include <QElapsedTimer>

#include <cmath>
#include <string>

namespace lulib::bench {

namespace {

int SliceCount(int chunk1Size)
{
    return (chunk1Size + firmware::kProgramSliceSize - 1) / firmware::kProgramSliceSize;
}

int AllTriesMs(const firmware::ExchangeTries& step)
{
    return step.tries * step.timeoutMs;
}

// The chain's own waits with each exchange answered at once, then the
// silent search that ends it.
double PrescribedMs()
{
    return double(firmware::kApplicationStartMs + firmware::kSearchDelayMs) + kNetworkSearchMs;
}

// The slowest update that still passes: the application's commands go
// unanswered (the chain continues without them), each bootloader exchange is
// answered just before its last try times out and the controller is reached
// at the end of the reconnect time. The EEPROM transfer's reply is left out.
double SlowestPassingMs(int chunk1Size)
{
    using namespace firmware;
    const int applicationCommands = (kEraseEepromTries + kResetToBootloaderTries) * kUdpApplicationTimeoutMs;
    const int bootloader = AllTriesMs(kUdpConnectStep) + AllTriesMs(kUdpEraseStep)
                           + SliceCount(chunk1Size) * AllTriesMs(kUdpSliceStep) + AllTriesMs(kUdpResetStep);
    return double(applicationCommands + bootloader + kApplicationStartMs + kReconnectMs + kSearchDelayMs)
           + kNetworkSearchMs;
}

struct UpdateRun
{
    bool checked = false;
    bool passed = false;
    double ms = 0.0;
};

// Opens the updater through the window, checks the file and runs the update;
// the click returns when the chain and its search have ended.
UpdateRun RunUpdate(CLuLibClient& window, const QString& fileName)
{
    UpdateRun run;
    Modal().exec = [&](QDialog* dialog) {
        auto* updater = qobject_cast<CFirmwareUpdateDlg*>(dialog);
        if (!updater)
            return int(QDialog::Accepted);
        updater->show();
        test::Child<QLineEdit>(*updater, "m_fileNameEdit")->setText(fileName);
        test::Child<QPushButton>(*updater, "m_checkFirmwareButton")->click();
        run.checked = test::Child<QPushButton>(*updater, "m_updateFirmwareButton")->isEnabled();
        if (!run.checked)
            return int(QDialog::Rejected);
        QElapsedTimer clock;
        clock.start();
        test::Child<QPushButton>(*updater, "m_updateFirmwareButton")->click();
        run.ms = double(clock.nsecsElapsed()) / 1e6;
        run.passed = test::Child<QTextEdit>(*updater, "m_statusBox")
                         ->toPlainText()
                         .contains(QStringLiteral("Programming PASSED..."));
        return int(QDialog::Rejected);
    };
    test::Child<QPushButton>(window, "m_firmwareUpdateButton")->click();
    return run;
}

} // namespace

void BenchFirmwareUpdate(const ClientBenchOptions& options)
{
    PrintSection("firmware update over UDP beside the sequence's prescribed waits and tries");
    const test::FirmwareFileLayout layout;
    const double prescribedMs = PrescribedMs();
    PrintFigure("firmware_update_prescribed_ms", prescribedMs);
    PrintFigure("firmware_update_slowest_passing_ms", SlowestPassingMs(layout.chunk1Size));
    PrintFigure("firmware_update_target_within_percent", kUpdateWithinPercent);
    if (options.shortForm) {
        PrintFigure("firmware_update", std::string("measured in the full form only (about 29 s)"));
        return;
    }

    sim::NetworkDeviceIdentity identity = sim::MakeNetworkDevice(0);
    identity.dhcp = false;   // the updater refuses a controller on DHCP
    sim::CNetworkProtocolSim controller(identity);
    // Bound last on the shared application port, so the updater's datagrams
    // to the address reach the bootloader's side.
    sim::CNetworkBootloaderSim bootloader(identity.address, identity.serialNumber, {}, false);
    QTemporaryDir dir;
    if (!controller.Start() || !bootloader.Start() || !dir.isValid()) {
        PrintFigure("firmware_update", std::string("not measurable (simulators did not start)"));
        return;
    }
    const QString fileName = test::WriteFirmwareFile(dir, QStringLiteral("bench.fw_update"), layout);
    CBenchWindow bench;
    CLuLibClient& window = bench.Window();
    if (!bench.Shown() || !test::FindAndConnect(window, identity.serialNumber)) {
        PrintFigure("firmware_update", std::string("not measurable (controller not found or not connected)"));
        return;
    }
    const UpdateRun run = RunUpdate(window, fileName);
    PrintFigure("firmware_update_file_checked", run.checked ? 1.0 : 0.0);
    ReportUpdateAgainstPrescribed("firmware_update", run.passed, run.ms, prescribedMs, kUpdateWithinPercent);
}

void ReportUpdateAgainstPrescribed(const std::string& name, bool passed, double ms, double prescribedMs,
                                   double withinPercent)
{
    const double deviationPercent = 100.0 * (ms - prescribedMs) / prescribedMs;
    PrintFigure(name + "_passed", passed ? 1.0 : 0.0);
    PrintFigure(name + "_ms", ms);
    PrintFigure(name + "_above_prescribed_ms", ms - prescribedMs);
    PrintFigure(name + "_deviation_percent", deviationPercent);
    NoteTarget(name + "_within_" + std::to_string(int(withinPercent)) + "_percent_of_prescribed",
               passed && std::abs(deviationPercent) <= withinPercent,
               std::to_string(ms) + " ms beside " + std::to_string(prescribedMs) + " ms prescribed");
}

} // namespace lulib::bench
