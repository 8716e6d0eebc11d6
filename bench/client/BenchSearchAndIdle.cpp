// Find into the tree with simulated controllers in a child process (so the
// CPU time is the program's alone), beside the library's own search with the
// same settings, with the window's own steps of it, then the program's idle
// CPU time with 100 listed.
#include "BenchReport.h"
#include "CBenchWindow.h"
#include "CSimProcess.h"
#include "ClientBenchSections.h"
#include "ClientSimFixture.h"
#include "ProcessUsage.h"
#include "StepMedians.h"

#include "CFindDlg.h"
#include "WindowChild.h"

#include <LuLibSDK.h>

#include <QElapsedTimer>

#include <string>
#include <vector>

namespace lulib::bench {

namespace {

const double kSearchTargetAboveMs = 50.0;
const double kIdleCpuTargetPercent = 1.0;
const int kSimStartTimeoutMs = 60000;

double ElapsedMs(const QElapsedTimer& clock)
{
    return double(clock.nsecsElapsed()) / 1e6;
}

// The library alone, through its C API, with the Find dialog's settings.
double LibrarySearchMs()
{
    const CFindDlg settings;
    const QByteArray models = settings.GetControllerModels().toLatin1();
    lulib_InitLuLibAPI();
    QElapsedTimer clock;
    clock.start();
    lulib_ILuLibAPI_FindControllers(lulib_GetLuLibAPI(), int(settings.GetConnectionType()), models.constData());
    const double ms = ElapsedMs(clock);
    lulib_ExitLuLibAPI();
    return ms;
}

struct WindowSearch
{
    double ms = 0.0;   // from the click on Find to the filled tree painted
    // The window's own steps of the search, then the tree's paint.
    std::vector<CStepTimes::Step> steps;
};

WindowSearch SearchInWindow(CLuLibClient& window)
{
    WindowSearch search;
    QElapsedTimer clock;
    clock.start();
    test::Child<QPushButton>(window, "m_findButton")->click();
    const double clicked = ElapsedMs(clock);
    test::Child<QTreeWidget>(window, "m_controllersTree")->viewport()->repaint();
    search.ms = ElapsedMs(clock);
    search.steps = window.GetLastSearchSteps().Steps();
    search.steps.push_back({"TreePaint", search.ms - clicked});
    return search;
}

// The process's CPU time over a window of the event loop, percent of a core.
double IdleCpuPercent(double windowSeconds)
{
    const double cpuBefore = ProcessCpuSeconds();
    QElapsedTimer clock;
    clock.start();
    RunEventLoopFor(int(windowSeconds * 1000.0));
    return 100.0 * (ProcessCpuSeconds() - cpuBefore) / (ElapsedMs(clock) / 1000.0);
}

void MeasureIdle(CLuLibClient& window, int listed, double windowSeconds)
{
    PrintFigure("idle_window_s", windowSeconds);
    PrintFigure("idle_listed", double(listed));
    // First with nothing connected, so the connected one's share shows.
    RunEventLoopFor(300);
    PrintFigure("idle_none_connected_cpu_percent_of_core", IdleCpuPercent(windowSeconds));
    const bool connected =
        test::SelectAndConnect(window, test::Child<QTreeWidget>(window, "m_controllersTree")->topLevelItem(0));
    PrintFigure("idle_connected", connected ? 1.0 : 0.0);
    // The connect's own traffic settles before the window.
    RunEventLoopFor(300);
    const double percent = IdleCpuPercent(windowSeconds);
    PrintFigure("idle_cpu_percent_of_core", percent);
    PrintFigure("idle_cpu_percent_target", kIdleCpuTargetPercent);
    PrintFigure("idle_rss_mb", ResidentMegabytes());
    NoteTarget("idle_cpu_100_listed_1_connected_under_1_percent",
               connected && listed == 100 && percent < kIdleCpuTargetPercent,
               std::to_string(percent) + " % with " + std::to_string(listed) + " listed, "
                   + (connected ? "1" : "none") + " connected");
}

} // namespace

void BenchSearchAndIdle(const ClientBenchOptions& options)
{
    PrintSection("search into the tree beside the search's fixed waits; idle CPU");
    const int repetitions = options.shortForm ? 1 : 3;
    PrintFigure("search_fixed_waits_ms", kNetworkSearchMs);
    for (int count : {1, 10, 100}) {
        const std::string n = std::to_string(count);
        CSimProcess sims;
        if (!sims.Start(count, kSimStartTimeoutMs)) {
            PrintFigure("tree_search_" + n, std::string("not measurable (simulators did not start)"));
            continue;
        }
        std::vector<double> library;
        for (int i = 0; i < repetitions; ++i)
            library.push_back(LibrarySearchMs());

        CBenchWindow bench;
        if (!bench.Shown()) {
            PrintFigure("tree_search_" + n, std::string("not measurable (the window was not shown)"));
            continue;
        }
        CLuLibClient& window = bench.Window();
        std::vector<double> tree;
        std::vector<WindowSearch> searches;
        for (int i = 0; i < repetitions; ++i) {
            searches.push_back(SearchInWindow(window));
            tree.push_back(searches.back().ms);
        }
        const int rows = test::Child<QTreeWidget>(window, "m_controllersTree")->topLevelItemCount();
        const double treeMs = Median(tree);
        const double above = treeMs - kNetworkSearchMs;
        PrintFigure("tree_search_" + n + "_ms", treeMs);
        PrintFigure("tree_search_" + n + "_rows", double(rows));
        PrintFigure("tree_search_" + n + "_library_alone_ms", Median(library));
        PrintFigure("tree_search_" + n + "_window_share_ms", treeMs - Median(library));
        PrintFigure("tree_search_" + n + "_above_fixed_waits_ms", above);
        // The same split inside the window: its library call beside the rest.
        std::vector<double> windowOwn;
        for (const WindowSearch& search : searches) {
            double own = search.ms;
            for (const CStepTimes::Step& step : search.steps) {
                if (step.name == "LibrarySearch")
                    own -= step.ms;
            }
            windowOwn.push_back(own);
        }
        PrintFigure("tree_search_" + n + "_window_own_ms", Median(windowOwn));
        std::vector<std::vector<CStepTimes::Step>> steps;
        for (const WindowSearch& search : searches)
            steps.push_back(search.steps);
        PrintStepMedians("tree_search_" + n + "_step_", steps);
        if (count == 100) {
            PrintFigure("tree_search_100_above_target_ms", kSearchTargetAboveMs);
            NoteTarget("tree_search_100_within_50ms_of_fixed_waits", rows == count && above <= kSearchTargetAboveMs,
                       std::to_string(rows) + " rows in " + std::to_string(treeMs) + " ms, fixed waits "
                           + std::to_string(kNetworkSearchMs) + " ms");
            MeasureIdle(window, rows, options.shortForm ? 2.0 : 10.0);
        }
    }
}

} // namespace lulib::bench
