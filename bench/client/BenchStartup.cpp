// Start-up: two small programs, this one started as a child showing either
// the main window or a bare dialog of the same size, each timed from just
// before the start to the window's first paint on the same monotonic clock.
#include "BenchReport.h"
#include "CLibrarySession.h"
#include "ClientBenchSections.h"

#include "CLuLibClient.h"
#include "ClientStyle.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QProcess>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace lulib::bench {

namespace {

const double kStartupTargetRatio = 1.5;
const int kChildTimeoutMs = 30000;

// Prints the time of the watched window's first paint, then ends the program.
class CFirstPaintFilter : public QObject
{
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !m_painted) {
            m_painted = true;
            const QWidget* window = static_cast<QWidget*>(watched);
            std::printf("painted: %.3f\nsize: %dx%d\n", NowMs(), window->width(), window->height());
            std::fflush(stdout);
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return false;
    }

private:
    bool m_painted = false;
};

struct StartupRun
{
    double ms = -1.0;   // negative: the child did not paint
    QByteArray size;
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
    if (!painted.isEmpty()) {
        run.ms = painted.toDouble() - start;
        run.size = OutputField(output, "size");
    }
    return run;
}

} // namespace

int RunStartupChild(const char* kind, const char* size)
{
    const bool client = std::string(kind) == "client";
    if (client)
        SelectClientStyle();
    int argc = 1;
    char name[] = "lulib-client-bench";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    CFirstPaintFilter filter;
    std::unique_ptr<QDialog> window;
    if (client) {
        window = std::make_unique<CLuLibClient>();
    } else {
        window = std::make_unique<QDialog>();
        int width = 0;
        int height = 0;
        if (size && std::sscanf(size, "%dx%d", &width, &height) == 2)
            window->resize(width, height);
    }
    window->installEventFilter(&filter);
    window->show();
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
    std::vector<double> client;
    std::vector<double> bare;
    // Taken in turns, so that a busy moment of the machine hits both alike.
    for (int i = 0; i < runs; ++i) {
        const StartupRun c = TimeChild({QStringLiteral("--startup-child"), QStringLiteral("client")});
        const StartupRun b = TimeChild(
            {QStringLiteral("--startup-child"), QStringLiteral("bare"), QString::fromLatin1(first.size)});
        if (c.ms >= 0.0)
            client.push_back(c.ms);
        if (b.ms >= 0.0)
            bare.push_back(b.ms);
    }
    if (client.empty() || bare.empty()) {
        PrintFigure("startup_ratio", std::string("not measurable (a child did not paint)"));
        return;
    }
    const double clientMs = Median(client);
    const double bareMs = Median(bare);
    const double ratio = clientMs / bareMs;
    PrintFigure("startup_runs", double(runs));
    PrintFigure("startup_client_ms", clientMs);
    PrintFigure("startup_bare_dialog_ms", bareMs);
    PrintFigure("startup_ratio", ratio);
    PrintFigure("startup_ratio_target", kStartupTargetRatio);
    NoteTarget("startup_within_1.5x_bare_dialog", ratio <= kStartupTargetRatio,
               std::to_string(clientMs) + " ms beside " + std::to_string(bareMs) + " ms");
}

} // namespace lulib::bench
