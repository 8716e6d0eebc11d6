#include "BareReadAll.h"
#include "BenchReport.h"
#include "BenchSections.h"
#include "CLibrarySession.h"
#include "CPromptNetworkSim.h"

#include "CSerialLuxDeviceSim.h"
#include "PrivateNetwork.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace lulib::bench {

namespace {

const quint16 kCommandPort = 30313;
const int kBareTimeoutMs = 2000;
// One character on a 9600 bit/s line, 8N1: start bit, 8 data bits, stop bit.
const double kCharacterMs9600 = 10.0 * 1000.0 / 9600.0;
// The serial read's own pauses: 0.02 s after the programming-mode answer and
// 0.02 s after the closing handshake before the poll reports completion.
const double kSerialReadPausesMs = 40.0;
// The serial port's waits and the read loop look at the line in steps of
// 20 ms: an answer is taken in at the first step after it has arrived.
const double kSerialPollStepMs = 20.0;
const int kBareSerialTimeoutMs = 3000;

// One read-all through Begin and Wait; its duration in ms, negative on failure.
// The begin's share of the last read-all timed, in ms.
double g_lastBeginMs = 0.0;

double TimedReadAll(ILuController* controller)
{
    const double start = NowMs();
    const bool begun = lulib_ILuController_BeginTransaction(controller, LULIB_TRANSACTION_READ_ALL);
    g_lastBeginMs = NowMs() - start;
    const bool done = begun && lulib_ILuController_WaitForTransaction(controller);
    const double elapsed = NowMs() - start;
    return done ? elapsed : -1.0;
}

// Runs the read-all repeatedly; the durations of the ones that succeeded.
std::vector<double> RepeatReadAll(ILuController* controller, int count, int* failures)
{
    std::vector<double> durations;
    for (int i = 0; i < count; ++i) {
        const double ms = TimedReadAll(controller);
        if (ms < 0.0)
            ++*failures;
        else
            durations.push_back(ms);
    }
    return durations;
}

// A wait of the serial line, as the 20 ms steps take it in.
double InPollSteps(double ms)
{
    return std::ceil(ms / kSerialPollStepMs) * kSerialPollStepMs;
}

qsizetype Occurrences(const QByteArray& bytes, const QByteArray& part)
{
    return bytes.count(part);
}

} // namespace

void BenchNetworkReadAll(const BenchOptions& options)
{
    PrintSection("network read-all over TCP (prompt simulated controller)");
    CPromptNetworkSim device(sim::MakeNetworkDevice(0));
    CLibrarySession library;
    ILuController* controller = library.StartFindAndConnect([&] { return device.Start(); },
                                                            LULIB_CONNECTION_TYPE_ETHERNET, "ENLUX", "tcp_read_all");
    if (!controller)
        return;
    lulib_ILuLibAPI_SetOperationTimeout(library.Api(), 2.0);
    const double first = TimedReadAll(controller);
    if (!device.ReceivedLines().Entries().contains("RA")) {
        PrintFigure("tcp_read_all", std::string("not measurable yet (the library sends no read-all request)"));
        return;
    }
    if (first < 0.0)
        PrintFigure("tcp_read_all_first_failed", 1.0);

    const int count = options.shortForm ? 10 : 50;
    int failures = 0;
    const std::vector<double> libraryMs = RepeatReadAll(controller, count, &failures);
    lulib_ILuController_Disconnect(controller);

    std::vector<double> bareMs;
    int bareFailures = 0;
    for (int i = 0; i < count; ++i) {
        const double ms = BareReadAllMs(sim::SimAddress(0), kCommandPort, kBareTimeoutMs);
        if (ms < 0.0)
            ++bareFailures;
        else
            bareMs.push_back(ms);
    }
    const double libraryMedian = Median(libraryMs);
    const double bareMedian = Median(bareMs);
    PrintFigure("tcp_read_all_runs", double(count));
    PrintFigure("tcp_read_all_failures", double(failures));
    PrintFigure("tcp_read_all_library_median_ms", libraryMedian);
    PrintFigure("tcp_read_all_library_p99_ms", Percentile(libraryMs, 0.99));
    PrintFigure("tcp_read_all_bare_failures", double(bareFailures));
    PrintFigure("tcp_read_all_bare_median_ms", bareMedian);
    PrintFigure("tcp_read_all_ratio", bareMedian > 0.0 ? libraryMedian / bareMedian : 0.0);
    // A prompt device ends every wait of the exchange early; what the library
    // spends beyond the bare client is its own.
    const double overhead = libraryMedian - bareMedian;
    PrintFigure("tcp_read_all_overhead_ms", overhead);
    NoteTarget("tcp_read_all_overhead", failures == 0 && overhead <= AllowedOverheadMs(0.0),
               std::to_string(overhead) + " ms over the bare client, allowed " + std::to_string(AllowedOverheadMs(0.0)));
}

void BenchSerialReadAll(const BenchOptions& options)
{
    PrintSection("serial read-all at 9600 bit/s (paced simulated LU6)");
    sim::CSerialDeviceSim::Options paced;
    paced.pace9600 = true;
    sim::CSerialLuxDeviceSim device("LU6", paced);
    // The port list names the pseudo-terminal only once it exists.
    std::unique_ptr<sim::CScopedSerialPortList> ports;
    CLibrarySession library;
    ILuController* controller = library.StartFindAndConnect(
        [&] {
            if (!device.Start())
                return false;
            ports = std::make_unique<sim::CScopedSerialPortList>(QStringList{device.PortName()});
            return true;
        },
        LULIB_CONNECTION_TYPE_SERIAL, "LU6", "serial_read_all");
    if (!controller)
        return;
    lulib_ILuLibAPI_SetOperationTimeout(library.Api(), 3.0);

    QByteArray reportBytes;
    for (const QByteArray& line : device.Report())
        reportBytes += line + '\r';

    const int count = options.shortForm ? 2 : 8;
    std::vector<double> readMs;
    std::vector<double> beginMs;
    std::vector<double> lineMs;
    int failures = 0;
    for (int i = 0; i < count; ++i) {
        device.ClearReceived();
        const double ms = TimedReadAll(controller);
        if (ms < 0.0) {
            ++failures;
            continue;
        }
        // Every byte both ways, one after the other on the line: the host's
        // requests as the device received them, and the device's answers to
        // each of them.
        const QByteArray sent = device.ReceivedBytes();
        const qsizetype answered = 4 * Occurrences(sent, "*") + reportBytes.size() * Occurrences(sent, "GA\r")
                                   + 4 * Occurrences(sent, "PC\r");
        readMs.push_back(ms);
        beginMs.push_back(g_lastBeginMs);
        lineMs.push_back(double(sent.size() + answered) * kCharacterMs9600);
    }
    lulib_ILuController_Disconnect(controller);

    // The same exchanges made by a plain client on the line, as the device
    // really paces them.
    std::vector<double> probeMs, reportMs, closeMs;
    for (int i = 0; i < count; ++i) {
        const SerialExchangeMs bare = BareSerialReadAll(device.PortName(), "Y#LU6\r", kBareSerialTimeoutMs);
        if (!bare.Complete())
            continue;
        probeMs.push_back(bare.probe);
        reportMs.push_back(bare.report);
        closeMs.push_back(bare.close);
    }

    const double readMedian = Median(readMs);
    const double lineMedian = Median(lineMs);
    // The three exchanges one after the other, each taken in at the next
    // 20 ms step after it has ended on the line, and the two pauses.
    const double prescribed = kSerialReadPausesMs + InPollSteps(Median(probeMs)) + InPollSteps(Median(reportMs))
                              + InPollSteps(Median(closeMs));
    PrintFigure("serial_read_all_runs", double(count));
    PrintFigure("serial_read_all_failures", double(failures));
    PrintFigure("serial_read_all_median_ms", readMedian);
    PrintFigure("serial_read_all_begin_median_ms", Median(beginMs));
    PrintFigure("serial_read_all_line_time_ms", lineMedian);
    PrintFigure("serial_read_all_bare_runs", double(reportMs.size()));
    PrintFigure("serial_read_all_bare_exchanges_ms",
                Median(probeMs) + Median(reportMs) + Median(closeMs));
    PrintFigure("serial_read_all_prescribed_pauses_ms", kSerialReadPausesMs);
    PrintFigure("serial_read_all_prescribed_ms", prescribed);
    PrintFigure("serial_read_all_ratio_to_line_time", lineMedian > 0.0 ? readMedian / lineMedian : 0.0);
    const double overhead = readMedian - prescribed;
    PrintFigure("serial_read_all_overhead_ms", overhead);
    NoteTarget("serial_read_all_overhead", failures == 0 && !reportMs.empty() && overhead <= AllowedOverheadMs(prescribed),
               std::to_string(overhead) + " ms over the device's exchanges in 20 ms steps and the pauses, allowed "
                   + std::to_string(AllowedOverheadMs(prescribed)));
}

} // namespace lulib::bench
