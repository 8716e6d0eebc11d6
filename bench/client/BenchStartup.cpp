// Start-up: this program started as a child showing the main window, a bare
// dialog of the same size, or that dialog with one label, each timed from just
// before the start to the window's first paint on the same monotonic clock,
// with the phases of the start and the steps of the window's constructor.
#include "BenchReport.h"
#include "CLibrarySession.h"
#include "ClientBenchSections.h"
#include "StepMedians.h"

#include "CLuLibClient.h"
#include "ProgramStart.h"

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <map>
#include <utility>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace lulib::bench {

namespace {

const double kStartupTargetRatio = 1.5;
const int kChildTimeoutMs = 30000;

// The moments of the child's start that it prints, in their order, each on
// the monotonic clock the parent shares, and the phase each ends: from the
// start to main, the application object, the window's constructor, show(),
// and the event loop up to the first paint. The parent's figure for a phase
// is the time since the moment before it (for the first, since the start).
const struct
{
    const char* moment;
    const char* phase;
} kStartupMoments[] = {{"main", "to_main"},
                       {"application", "application"},
                       {"constructed", "constructor"},
                       {"shown", "show"},
                       {"painted", "to_first_paint"}};

// Prints the child's moments, the window's size and the steps of the
// window's constructor at the watched window's first paint, and ends the
// program.
class CFirstPaintFilter : public QObject
{
public:
    // The moments are read at the paint: the child adds to them until then.
    CFirstPaintFilter(const std::vector<std::pair<const char*, double>>& moments, const CLuLibClient* client,
                      const CStepTimes* programSteps)
        : m_moments(moments)
        , m_client(client)
        , m_programSteps(programSteps)
    {
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !m_painted) {
            m_painted = true;
            const double paintedMs = NowMs();
            const QWidget* window = static_cast<QWidget*>(watched);
            for (const auto& moment : m_moments)
                std::printf("%s: %.3f\n", moment.first, moment.second);
            std::printf("painted: %.3f\nsize: %dx%d\n", paintedMs, window->width(), window->height());
            if (m_client) {
                for (const CStepTimes::Step& step : m_client->GetStartupSteps().Steps())
                    std::printf("step %s: %.3f\n", step.name.c_str(), step.ms);
            }
            if (m_programSteps) {
                for (const CStepTimes::Step& step : m_programSteps->Steps())
                    std::printf("program step %s: %.3f\n", step.name.c_str(), step.ms);
            }
            std::fflush(stdout);
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return false;
    }

private:
    const std::vector<std::pair<const char*, double>>& m_moments;
    const CLuLibClient* m_client;
    const CStepTimes* m_programSteps;
    bool m_painted = false;
};

struct StartupRun
{
    double ms = -1.0;   // negative: the child did not paint
    QByteArray size;
    std::map<std::string, double> phases;   // named after the moment that ends each
    std::vector<CStepTimes::Step> steps;   // the window's constructor
    std::vector<CStepTimes::Step> programSteps;   // the program's start around the window
};

QByteArray OutputField(const QByteArray& output, const QByteArray& name)
{
    for (const QByteArray& line : output.split('\n')) {
        if (line.startsWith(name + ": "))
            return line.mid(name.size() + 2).trimmed();
    }
    return QByteArray();
}

StartupRun TimeChild(const QStringList& arguments)
{
    QProcess child;
    child.setProgram(QCoreApplication::applicationFilePath());
    child.setArguments(arguments);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const double start = NowMs();
    child.start();
    StartupRun run;
    if (!child.waitForFinished(kChildTimeoutMs)) {
        child.kill();
        child.waitForFinished();
        return run;
    }
    const QByteArray output = child.readAllStandardOutput();
    const QByteArray painted = OutputField(output, "painted");
    if (painted.isEmpty())
        return run;
    run.ms = painted.toDouble() - start;
    run.size = OutputField(output, "size");
    double before = start;
    for (const auto& moment : kStartupMoments) {
        const QByteArray at = OutputField(output, moment.moment);
        if (at.isEmpty())
            continue;
        run.phases[moment.moment] = at.toDouble() - before;
        before = at.toDouble();
    }
    for (const QByteArray& line : output.split('\n')) {
        for (const auto& [prefix, steps] : {std::pair<QByteArray, std::vector<CStepTimes::Step>*>{"step ", &run.steps},
                                            {"program step ", &run.programSteps}}) {
            const int colon = line.indexOf(": ");
            if (line.startsWith(prefix) && colon > prefix.size())
                steps->push_back({line.mid(prefix.size(), colon - prefix.size()).toStdString(),
                                  line.mid(colon + 2).toDouble()});
        }
    }
    return run;
}

// The median and the spread (least and largest) of one figure over the runs.
void PrintSpread(const std::string& name, const std::vector<double>& values)
{
    PrintFigure(name, Median(values));
    PrintFigure(name + "_min", *std::min_element(values.begin(), values.end()));
    PrintFigure(name + "_max", *std::max_element(values.begin(), values.end()));
}

// One field of every run, in their order.
template <typename Field>
std::vector<Field> Each(const std::vector<StartupRun>& runs, Field StartupRun::*field)
{
    std::vector<Field> values;
    for (const StartupRun& run : runs)
        values.push_back(run.*field);
    return values;
}

// What each phase of the start took, median over the runs.
void PrintPhases(const std::string& prefix, const std::vector<StartupRun>& runs)
{
    for (const auto& moment : kStartupMoments) {
        std::vector<double> values;
        for (const StartupRun& run : runs) {
            const auto found = run.phases.find(moment.moment);
            if (found != run.phases.end())
                values.push_back(found->second);
        }
        if (!values.empty())
            PrintFigure(prefix + "_" + moment.phase + "_ms", Median(values));
    }
}

} // namespace

int RunStartupChild(const char* kind, const char* size)
{
    std::vector<std::pair<const char*, double>> moments = {{"main", NowMs()}};
    int argc = 1;
    char name[] = "lulib-client-bench";
    char* argv[] = {name, nullptr};
    std::unique_ptr<CFirstPaintFilter> filter;
    if (std::string(kind) == "client") {
        // As the program's own main starts it, call for call.
        CStepTimes programSteps;
        ProgramStartHooks hooks;
        hooks.steps = &programSteps;
        hooks.applicationMade = [&] { moments.emplace_back("application", NowMs()); };
        hooks.windowMade = [&](CLuLibClient& window) {
            moments.emplace_back("constructed", NowMs());
            filter = std::make_unique<CFirstPaintFilter>(moments, &window, &programSteps);
            window.installEventFilter(filter.get());
        };
        hooks.windowShown = [&] { moments.emplace_back("shown", NowMs()); };
        return RunClientProgram(argc, argv, hooks);
    }
    QApplication application(argc, argv);
    moments.emplace_back("application", NowMs());
    QDialog window;
    int width = 0;
    int height = 0;
    if (size && std::sscanf(size, "%dx%d", &width, &height) == 2)
        window.resize(width, height);
    // The least a window with text pays: the font system's start and one
    // font, the window's own.
    if (std::string(kind) == "label") {
        window.setFont(QFont(QStringLiteral("Arial"), 10));
        (new QLabel(QStringLiteral("Last operation duration:"), &window))->move(11, 11);
    }
    moments.emplace_back("constructed", NowMs());
    filter = std::make_unique<CFirstPaintFilter>(moments, nullptr, nullptr);
    window.installEventFilter(filter.get());
    window.show();
    moments.emplace_back("shown", NowMs());
    return application.exec();
}

void BenchStartup(const ClientBenchOptions& options)
{
    PrintSection("start-up: process start to the first paint, beside a bare dialog of the same size");
    const int runs = options.shortForm ? 3 : 9;
    // The window's size comes from its first run; the bare dialog takes it.
    const StartupRun first = TimeChild({QStringLiteral("--startup-child"), QStringLiteral("client")});
    if (first.ms < 0.0) {
        PrintFigure("startup_client_ms", std::string("not measurable (the window did not paint)"));
        return;
    }
    PrintFigure("startup_window_size", first.size.toStdString());
    std::vector<StartupRun> clientRuns;
    std::vector<StartupRun> bareRuns;
    std::vector<StartupRun> labelRuns;
    // Taken in turns, so that a busy moment of the machine hits all alike.
    for (int i = 0; i < runs; ++i) {
        const StartupRun c = TimeChild({QStringLiteral("--startup-child"), QStringLiteral("client")});
        const StartupRun b = TimeChild(
            {QStringLiteral("--startup-child"), QStringLiteral("bare"), QString::fromLatin1(first.size)});
        const StartupRun l = TimeChild(
            {QStringLiteral("--startup-child"), QStringLiteral("label"), QString::fromLatin1(first.size)});
        if (c.ms >= 0.0)
            clientRuns.push_back(c);
        if (b.ms >= 0.0)
            bareRuns.push_back(b);
        if (l.ms >= 0.0)
            labelRuns.push_back(l);
    }
    if (clientRuns.empty() || bareRuns.empty()) {
        PrintFigure("startup_ratio", std::string("not measurable (a child did not paint)"));
        return;
    }
    const std::vector<double> client = Each(clientRuns, &StartupRun::ms);
    const std::vector<double> bare = Each(bareRuns, &StartupRun::ms);
    const double clientMs = Median(client);
    const double bareMs = Median(bare);
    const double ratio = clientMs / bareMs;
    PrintFigure("startup_runs", double(runs));
    PrintSpread("startup_client_ms", client);
    PrintSpread("startup_bare_dialog_ms", bare);
    // The same dialog with one label of the window's font: what any text
    // adds to a bare dialog's start, the floor under the window's ratio.
    const std::vector<double> label = Each(labelRuns, &StartupRun::ms);
    if (!label.empty()) {
        PrintSpread("startup_one_label_dialog_ms", label);
        PrintFigure("startup_one_label_dialog_ratio", Median(label) / bareMs);
    }
    PrintPhases("startup_client", clientRuns);
    PrintPhases("startup_bare_dialog", bareRuns);
    PrintPhases("startup_one_label_dialog", labelRuns);
    PrintStepMedians("startup_program_step_", Each(clientRuns, &StartupRun::programSteps));
    PrintStepMedians("startup_step_", Each(clientRuns, &StartupRun::steps));
    PrintFigure("startup_ratio", ratio);
    PrintFigure("startup_ratio_target", kStartupTargetRatio);
    NoteTarget("startup_within_1.5x_bare_dialog", ratio <= kStartupTargetRatio,
               std::to_string(clientMs) + " ms beside " + std::to_string(bareMs) + " ms");
}

} // namespace lulib::bench
