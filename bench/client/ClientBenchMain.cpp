// Measures the desktop program in process against simulated controllers:
// start-up beside a bare dialog, Find into the tree, a burst of device
// messages into the log, idle CPU time, a firmware update over UDP and one
// over a serial line.
// Prints "name: value" lines. It searches the network, so it runs only inside a private network namespace
// (bench.sh uses tests/netns-run.sh).
#include "BenchReport.h"
#include "CSimProcess.h"
#include "ClientBenchSections.h"

#include "ClientStyle.h"
#include "ClientTestMain.h"
#include "PrivateNetwork.h"
#include "sim/CNetworkProtocolSim.h"

#include <QApplication>
#include <QDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

// Devices that speak the whole command protocol, so one of them connects
// and reads.
int ServeProtocolSims(int count)
{
    using namespace lulib;
    return bench::ServeSims(count, [](int index) -> std::unique_ptr<sim::CNetworkControllerSim> {
        return std::make_unique<sim::CNetworkProtocolSim>(sim::MakeNetworkDevice(index));
    });
}

} // namespace

int main(int argc, char** argv)
{
    using namespace lulib::bench;

    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // No search may touch the machine's own serial ports.
    qputenv("LULIB_SERIAL_PORTS", QByteArray());
    lulib::test::PreviousMessageHandler() = qInstallMessageHandler(lulib::test::QuietPlatformMessages);

    ClientBenchOptions options;
    std::string only;   // one of "startup", "search", "burst", "firmware", "serial-firmware"; empty: all
    options.shortForm = !qEnvironmentVariableIsEmpty("LULIB_BENCH_SHORT");
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--short") == 0) {
            options.shortForm = true;
        } else if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc) {
            only = argv[++i];
        } else if (std::strcmp(argv[i], "--serve-sims") == 0 && i + 1 < argc) {
            QCoreApplication app(argc, argv);
            return ServeProtocolSims(std::atoi(argv[i + 1]));
        } else if (std::strcmp(argv[i], "--startup-child") == 0 && i + 1 < argc) {
            return RunStartupChild(argv[i + 1], i + 2 < argc ? argv[i + 2] : nullptr);
        } else {
            std::fprintf(stderr, "usage: %s [--short] [--only startup|search|burst|firmware|serial-firmware]\n",
                         argv[0]);
            return 2;
        }
    }

    Q_INIT_RESOURCE(LuLibClient);
    lulib::SelectClientStyle();
    QApplication app(argc, argv);
    QString reason;
    if (!lulib::sim::InPrivateNetwork(&reason)) {
        std::fprintf(stderr, "lulib-client-bench: %s\n", qPrintable(reason));
        return 2;
    }

    PrintFigure("form", std::string(options.shortForm ? "short" : "full"));
    PrintFigure("platform", QApplication::platformName().toStdString());
    const struct
    {
        const char* name;
        void (*run)(const ClientBenchOptions&);
    } sections[] = {{"startup", BenchStartup},
                    {"search", BenchSearchAndIdle},
                    {"burst", BenchEventBurst},
                    {"firmware", BenchFirmwareUpdate},
                    {"serial-firmware", BenchSerialBootloaderUpdate}};
    for (const auto& section : sections) {
        if (only.empty() || only == section.name)
            section.run(options);
    }
    PrintTargetSummary();
    return 0;
}
