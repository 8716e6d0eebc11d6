// LuLibLayoutTrial: lays one page of the API reference out as the help
// window's browser would, in a process the window can give up on. The
// window (CLayoutTrial) starts it with the request as its arguments
// (LayoutTrialRequest.h) and the page's text, UTF-16, in a file whose
// descriptor it inherits. It prints "laid out <show CPU ms> <rest CPU ms>
// <peak KiB>" once the page is laid out and its first screen painted; at
// its CPU budget it is ended by SIGPROF, having printed nothing.
#include "CTrialDocument.h"
#include "LayoutTrialRequest.h"
#include "ReferenceFiles.h"

#include <QFile>
#include <QGuiApplication>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <unistd.h>

using namespace lulib;

namespace {

// The page as the window decoded it: at most the file bound in characters.
constexpr qint64 kMaxPageInputBytes = kMaxReferenceFileBytes * qint64(sizeof(char16_t));

bool ReadPage(int fd, QString* html)
{
    QByteArray bytes;
    char part[65536];
    for (;;) {
        const ssize_t got = ::read(fd, part, sizeof part);
        if (got == 0)
            break;
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 || bytes.size() + got > kMaxPageInputBytes)
            return false;
        bytes.append(part, got);
    }
    if (bytes.size() % 2 != 0)
        return false;
    *html = QString(reinterpret_cast<const QChar*>(bytes.constData()), bytes.size() / 2);
    return true;
}

qint64 CpuMicroseconds()
{
    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return (qint64(usage.ru_utime.tv_sec) + usage.ru_stime.tv_sec) * 1000000 + usage.ru_utime.tv_usec
           + usage.ru_stime.tv_usec;
}

// The most this process has held in memory since it started (the maximum
// of getrusage counts the program that started it, before exec).
qint64 PeakMemoryKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// SIGPROF, whose default ends the process, once the page has taken its
// budget of CPU time: a page that takes minutes ends here, by itself.
void EndAfterCpuTime(qint64 microseconds)
{
    itimerval budget {};
    budget.it_value.tv_sec = microseconds / 1000000;
    budget.it_value.tv_usec = microseconds % 1000000;
    ::signal(SIGPROF, SIG_DFL);
    ::setitimer(ITIMER_PROF, &budget, nullptr);
}

} // namespace

int main(int argc, char** argv)
{
    // Never left behind by a window that is gone.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // It shows nothing: no display is opened, whatever the environment says.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const std::optional<LayoutTrialRequest> request = ParseLayoutTrialArguments(application.arguments().mid(1));
    if (!request) {
        std::fprintf(stderr, "LuLibLayoutTrial: started by the help window only, with the page it hands over\n");
        return 2;
    }
    CReferenceRoot root(request->rootPath, request->rootFd);
    QString html;
    const bool read = ReadPage(request->pageFd, &html);
    ::close(request->pageFd);
    if (!read) {
        std::fprintf(stderr, "LuLibLayoutTrial: the page could not be read\n");
        return 3;
    }
    // The window's fonts are found and loaded long before it shows a page:
    // here too, before the page's time counts.
    CTrialDocument(root, *request).Show(QStringLiteral("<p>x <b>x</b> <i>x</i> <tt>x</tt></p>"), true);
    CTrialDocument document(root, *request);
    // The window does what Show does once more before it shows the page, so
    // that counts twice against the budget; the rest only here, as the
    // window lays it out after the page shows.
    const qint64 budget = qint64(request->cpuBudgetMs) * 1000;
    const qint64 before = CpuMicroseconds();
    EndAfterCpuTime(budget / 2);
    document.Show(html, request->wholeFirst != 0);
    const qint64 show = CpuMicroseconds() - before;
    const qint64 left = budget - 2 * show;
    if (left <= 0)
        ::raise(SIGPROF);
    EndAfterCpuTime(left);
    document.LayOutRest();
    const qint64 rest = CpuMicroseconds() - before - show;
    std::printf("%s %lld %lld %lld\n", kLaidOutLine, show / 1000, rest / 1000, PeakMemoryKiB());
    std::fflush(stdout);
    return 0;
}
