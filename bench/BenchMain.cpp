// Measures the library through its C API against simulated controllers:
// blocking-call round trips, read-all exchanges, search durations, idle CPU
// time, memory at rest and per cycle of the loops a host repeats, and saves
// of a large file. Prints "name: value" lines. It searches the network, so it
// runs only inside a private network namespace (bench.sh uses
// tests/netns-run.sh).
#include "BenchReport.h"
#include "BenchSections.h"
#include "CSimProcess.h"

#include "PrivateNetwork.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv)
{
    using namespace lulib::bench;

    // The simulators run event loops in threads of their own, which needs an
    // application object; the library then uses it too.
    QCoreApplication app(argc, argv);
    QString reason;
    if (!lulib::sim::InPrivateNetwork(&reason)) {
        std::fprintf(stderr, "lulib-bench: %s\n", qPrintable(reason));
        return 2;
    }
    // No search may touch the machine's own serial ports: only the
    // pseudo-terminals a part of the run sets.
    qputenv("LULIB_SERIAL_PORTS", QByteArray());

    BenchOptions options;
    options.shortForm = !qEnvironmentVariableIsEmpty("LULIB_BENCH_SHORT");
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--short") == 0) {
            options.shortForm = true;
        } else if (std::strcmp(argv[i], ServeSimsArgument(CSimProcess::HandshakesOnly)) == 0 && i + 1 < argc) {
            return ServeSims(std::atoi(argv[i + 1]));
        } else if (std::strcmp(argv[i], ServeSimsArgument(CSimProcess::Protocol)) == 0 && i + 1 < argc) {
            return ServeSims(std::atoi(argv[i + 1]), SimFactory(CSimProcess::Protocol));
        } else {
            std::fprintf(stderr, "usage: %s [--short]\n", argv[0]);
            return 2;
        }
    }

    PrintFigure("form", std::string(options.shortForm ? "short" : "full"));
    BenchBlockingCalls(options);
    BenchNetworkReadAll(options);
    BenchSerialReadAll(options);
    BenchFindDurations(options);
    BenchManyControllers(options);
    BenchLongRunMemory(options);
    BenchFileSaves(options);
    PrintTargetSummary();
    return 0;
}
