// A device sending 10,000 fault and limit messages inside one read-all reply
// while the window shows the Log tab. The simulator runs in this process
// (the burst is injected into its next reply); its memory is small beside
// the window's.
#include "BenchReport.h"
#include "CBenchWindow.h"
#include "CLoopStallMeter.h"
#include "ClientBenchSections.h"
#include "ClientSimFixture.h"
#include "ProcessUsage.h"
#include "WindowChild.h"

#include <QElapsedTimer>

#include <string>

namespace lulib::bench {

namespace {

const int kBurstMessages = 10000;
const int kLogTabIndex = 3;
const double kStallTargetMs = 50.0;
// Queued events that the read's end has not yet delivered get this long.
const int kDrainMs = 500;

QList<QByteArray> BurstLines()
{
    const QList<QByteArray> kinds = {"XL#2#4#0#0", "XL#1#1004#12#34", "XL#3#1016#-1#-1", "XL#0#1009#1#2"};
    QList<QByteArray> lines;
    for (int i = 0; i < kBurstMessages; ++i)
        lines.append(kinds.at(i % kinds.size()));
    return lines;
}

// One burst; its figures under the prefix. The longest stall, milliseconds.
double RunBurst(CLuLibClient& window, sim::CNetworkProtocolSim& device, const std::string& prefix)
{
    device.InjectLines("RA", BurstLines());
    CLoopStallMeter meter;
    QElapsedTimer clock;
    clock.start();
    meter.Start();
    test::Child<QPushButton>(window, "m_readButton")->click();
    const bool ended = RunEventLoopUntil([&] { return window.GetTransactionController().IsNull(); }, 60000);
    const double readMs = double(clock.nsecsElapsed()) / 1e6;
    RunEventLoopFor(kDrainMs);
    const double stallMs = meter.Stop();
    const auto& logs = window.GetControllerLogs();
    PrintFigure(prefix + "_read_ended", ended ? 1.0 : 0.0);
    PrintFigure(prefix + "_read_ms", readMs);
    PrintFigure(prefix + "_longest_stall_ms", stallMs);
    PrintFigure(prefix + "_log_kept", logs.empty() ? 0.0 : double(logs.front().messages.size()));
    PrintFigure(prefix + "_log_rows", double(test::Child<QTreeWidget>(window, "m_logList")->topLevelItemCount()));
    PrintFigure(prefix + "_rss_mb", ResidentMegabytes());
    return stallMs;
}

} // namespace

void BenchEventBurst(const ClientBenchOptions&)
{
    PrintSection("event burst: 10,000 device messages in one read while the log shows");
    sim::CNetworkProtocolSim device(sim::MakeNetworkDevice(0));
    if (!device.Start()) {
        PrintFigure("burst", std::string("not measurable (simulator did not start)"));
        return;
    }
    CBenchWindow bench;
    CLuLibClient& window = bench.Window();
    if (!bench.Shown() || !test::FindAndConnect(window, device.Identity().serialNumber)) {
        PrintFigure("burst", std::string("not measurable (controller not found or not connected)"));
        return;
    }
    test::Child<QTabWidget>(window, "m_tabWidget")->setCurrentIndex(kLogTabIndex);
    RunEventLoopFor(100);
    PrintFigure("burst_messages", double(kBurstMessages));
    PrintFigure("burst_rss_before_mb", ResidentMegabytes());
    const double firstStall = RunBurst(window, device, "burst_1");
    const double firstRss = ResidentMegabytes();
    const double secondStall = RunBurst(window, device, "burst_2");
    const double secondRss = ResidentMegabytes();
    PrintFigure("burst_stall_target_ms", kStallTargetMs);
    const double longest = std::max(firstStall, secondStall);
    NoteTarget("burst_no_stall_above_50ms", longest <= kStallTargetMs,
               "longest stall " + std::to_string(longest) + " ms");
    // The log keeps 500 rows: a second burst adds no memory worth the name.
    const double growthMb = secondRss - firstRss;
    PrintFigure("burst_rss_growth_second_mb", growthMb);
    NoteTarget("burst_memory_bounded_by_log_limit", growthMb < 2.0,
               std::to_string(firstRss) + " MB after the first burst, " + std::to_string(secondRss)
                   + " MB after the second");
}

} // namespace lulib::bench
