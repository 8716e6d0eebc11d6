/*
 * Start looks up xdg-open, spawns it in a session of its own with its standard streams on
 * /dev/null, and records its pid and start time; a 100 ms timer then polls every recorded pid
 * without blocking. A nonzero exit or a signal seen within the first ten seconds is told through
 * signalFailed; a viewer still running past then is handed to ReapWhenEnded and dropped. The timer
 * stops once no viewer is left, and the destructor hands any still recorded to ReapWhenEnded.
 */
#include "OutsideViewer.h"

#include "ChildReaper.h"

#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

// Passed to posix_spawn so the viewer gets this process's environment.
extern char** environ;

namespace lulib {

namespace {

// A viewer that cannot find a browser gives up within this; one that runs
// longer has started something, and its later end is not a failure.
constexpr qint64 kWatchMs = 10000;
constexpr int kPollMs = 100;

QString ViewerPath()
{
    // findExecutable searches PATH and gives an empty string when nothing is found, which Start
    // and IsInstalled both read as no viewer.
    return QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
}

QString NoBrowser(const QString& why)
{
    return COutsideViewer::tr("No web browser could be started: %1.").arg(why);
}

} // namespace

COutsideViewer::COutsideViewer(QObject* parent) : QObject(parent)
{
    connect(&m_poll, &QTimer::timeout, this, &COutsideViewer::OnPoll);
}

COutsideViewer::~COutsideViewer()
{
    for (const Started& started : m_started)
        ReapWhenEnded(started.pid);
}

bool COutsideViewer::IsInstalled()
{
    return !ViewerPath().isEmpty();
}

bool COutsideViewer::Start(const QString& target)
{
    const QString viewer = ViewerPath();
    if (viewer.isEmpty()) {
        emit signalFailed(NoBrowser(tr("xdg-open is not installed")));
        return false;
    }
    const QByteArray program = QFile::encodeName(viewer);
    const QByteArray argument = QFile::encodeName(target);
    // posix_spawn takes non-const strings but does not write them; program and argument outlive
    // the call.
    char* argv[] = {const_cast<char*>(program.constData()), const_cast<char*>(argument.constData()), nullptr};
    // Its complaints would only reach the terminal; its exit status tells.
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    // Standard input is opened read-only and standard output and error write-only.
    for (int fd : {0, 1, 2})
        posix_spawn_file_actions_addopen(&files, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // The viewer is kept out of this process's session, so signals from its terminal do not reach
    // it.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t pid = 0;
    // posix_spawn returns its error number instead of setting errno, hence strerror(error) below.
    const int error = posix_spawn(&pid, program.constData(), &files, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&files);
    if (error != 0) {
        emit signalFailed(NoBrowser(tr("xdg-open could not be run (%1)").arg(QString::fromLocal8Bit(std::strerror(error)))));
        return false;
    }
    // The watch counts from the spawn.
    Started started{pid, QElapsedTimer()};
    started.since.start();
    m_started.push_back(started);
    // Restarting an active timer keeps the same interval, so a second viewer does not disturb the
    // first one's watch.
    m_poll.start(kPollMs);
    return true;
}

void COutsideViewer::OnPoll()
{
    for (auto it = m_started.begin(); it != m_started.end();) {
        int status = 0;
        // With WNOHANG this gives 0 while the viewer runs, its pid once it has ended, and -1 on
        // error.
        const pid_t ended = ::waitpid(it->pid, &status, WNOHANG);
        // For example, a viewer that ends 9.9 s after its spawn is still judged; one that ends at
        // 10.1 s is not.
        const bool inWatch = it->since.elapsed() < kWatchMs;
        if (ended == 0 && inWatch) {
            ++it;
            continue;
        }
        if (ended == 0) {
            ReapWhenEnded(it->pid);   // past its watch: its end tells nothing now
        } else if (ended == it->pid && inWatch) {
            if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
                emit signalFailed(NoBrowser(tr("xdg-open ended with exit status %1").arg(WEXITSTATUS(status))));
            else if (WIFSIGNALED(status))
                emit signalFailed(NoBrowser(tr("xdg-open was ended by signal %1").arg(WTERMSIG(status))));
        }
        // Every entry that is not still within its watch and running is removed here; erase gives
        // the next one.
        it = m_started.erase(it);
    }
    if (m_started.empty())
        m_poll.stop();
}

} // namespace lulib
