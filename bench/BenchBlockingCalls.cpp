/*
 * Times blocking C API calls on a network controller that is connected to a prompt simulator. It
 * first times IsConnected call by call and reports the median, the 99th percentile and the maximum
 * against a 100 µs target for the median. It then reports the average cost per call of getters
 * that read cached values. It returns without any figures when the controller is not found or not
 * connected.
 */
#include "BenchReport.h"
#include "BenchSections.h"
#include "CLibrarySession.h"
#include "CPromptNetworkSim.h"

#include <string>
#include <vector>

namespace lulib::bench {

namespace {

const double kRoundTripTargetUs = 100.0;

// Nanoseconds per call of a getter that reads the controller's cached values.
template <class Getter> double GetterCostNs(int calls, Getter getter)
{
    // The volatile sink keeps the compiler from dropping getter calls whose results would
    // otherwise go unused.
    volatile double sink = 0.0;
    const double start = NowMs();
    for (int i = 0; i < calls; ++i)
        sink = sink + double(getter());
    // Turns total milliseconds into nanoseconds per call: 5 ms over 1,000,000 calls is 5 ns.
    return (NowMs() - start) * 1e6 / calls;
}

} // namespace

void BenchBlockingCalls(const BenchOptions& options)
{
    PrintSection("blocking calls on a connected network controller");
    CPromptNetworkSim device(sim::MakeNetworkDevice(0));
    CLibrarySession library;
    ILuController* controller = library.StartFindAndConnect([&] { return device.Start(); },
                                                            LULIB_CONNECTION_TYPE_ETHERNET, "ENLUX",
                                                            "blocking_round_trip");
    if (!controller)
        return;

    const int calls = options.shortForm ? 2000 : 20000;
    // Untimed warm-up calls, so that first-call costs do not skew the median.
    for (int i = 0; i < 200; ++i)
        lulib_ILuController_IsConnected(controller);
    std::vector<double> roundTripsUs;
    roundTripsUs.reserve(size_t(calls));
    int notConnected = 0;
    for (int i = 0; i < calls; ++i) {
        const double start = NowMs();
        const bool connected = lulib_ILuController_IsConnected(controller);
        roundTripsUs.push_back((NowMs() - start) * 1000.0);
        // False answers are still timed and kept among the round trips; they are only counted
        // apart.
        if (!connected)
            ++notConnected;
    }
    const double median = Median(roundTripsUs);
    PrintFigure("blocking_round_trip_calls", double(calls));
    PrintFigure("blocking_round_trip_median_us", median);
    PrintFigure("blocking_round_trip_p99_us", Percentile(roundTripsUs, 0.99));
    PrintFigure("blocking_round_trip_max_us", Percentile(roundTripsUs, 1.0));
    PrintFigure("blocking_round_trip_not_connected_answers", double(notConnected));
    NoteTarget("blocking_round_trip_median_under_100us", median < kRoundTripTargetUs,
               std::to_string(median) + " us");

    const int getterCalls = options.shortForm ? 100000 : 1000000;
    PrintFigure("cached_getter_fault_code_ns",
                GetterCostNs(getterCalls, [&] { return lulib_ILuController_GetFaultCode(controller); }));
    PrintFigure("cached_getter_temperature_ns",
                GetterCostNs(getterCalls, [&] { return lulib_ILuController_GetTemperature(controller); }));
    PrintFigure("cached_getter_serial_number_text_ns", GetterCostNs(getterCalls, [&] {
                    // Takes the first character, so the returned text becomes a number the loop
                    // can add up.
                    return lulib_ILuController_GetSerialNumber(controller)[0];
                }));
    lulib_ILuController_Disconnect(controller);
}

} // namespace lulib::bench
