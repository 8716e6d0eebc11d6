// lulib-sim: simulated controllers of every family in a program of their
// own, for run.sh, the benchmark and the desktop program's tests.
#include "CSimDeviceSet.h"
#include "CSimLogFile.h"
#include "PrivateNetwork.h"
#include "SimCommandLine.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>
#include <pthread.h>

namespace {

constexpr int EXIT_FAILED = 1;
constexpr int EXIT_USAGE = 2;

void PrintError(const QString& text)
{
    std::fprintf(stderr, "lulib-sim: %s\n", text.toLocal8Bit().constData());
}

bool NeedsNetwork(const lulib::sim::SimCommandLine& commandLine)
{
    for (const lulib::sim::SimDeviceRequest& device : commandLine.devices) {
        if (device.network)
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    // Blocked before any thread starts, so every device thread inherits the
    // mask and the signals reach only the sigwait below.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    // The network simulators run event loops in threads of their own.
    QCoreApplication app(argc, argv);

    lulib::sim::SimCommandLine commandLine;
    QString error;
    if (!lulib::sim::ParseSimCommandLine(app.arguments().mid(1), commandLine, error)) {
        PrintError(error);
        std::fputs(lulib::sim::SimUsage().toLocal8Bit().constData(), stderr);
        return EXIT_USAGE;
    }
    if (commandLine.help) {
        std::fputs(lulib::sim::SimUsage().toLocal8Bit().constData(), stdout);
        return 0;
    }
    // Discovery answers broadcasts of every interface: never on the machine's own network.
    QString reason;
    if (NeedsNetwork(commandLine) && !lulib::sim::InPrivateNetwork(&reason)) {
        PrintError(QStringLiteral("refusing --network outside a private network namespace (%1)").arg(reason));
        return EXIT_USAGE;
    }

    lulib::sim::CSimLogFile log;
    if (!commandLine.logFile.isEmpty() && !log.Open(commandLine.logFile)) {
        PrintError(QStringLiteral("cannot open the log file %1").arg(commandLine.logFile));
        return EXIT_FAILED;
    }
    lulib::sim::CSimDeviceSet devices;
    if (!devices.Start(commandLine.devices, commandLine.logFile.isEmpty() ? nullptr : &log, error)) {
        PrintError(error);
        return EXIT_FAILED;
    }
    std::fputs("lulib-sim: ready\n", stdout);
    std::fflush(stdout);

    int received = 0;
    while (sigwait(&stopSignals, &received) != 0) {
    }
    devices.Stop();
    log.Close();
    return 0;
}
