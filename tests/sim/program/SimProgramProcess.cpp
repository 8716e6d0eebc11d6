/*
 * Runs lulib-sim as a child process for tests, with every wait bounded by a timeout.
 * RunAsUserWithoutPrivileges and RunThrough must be called before Start or Unrefused, because both
 * take effect in StartProcess. Output and errors pile up in m_output and m_errors, so the text
 * read while Start waits for readiness is still there for later Output calls. The destructor kills
 * a child that is still running.
 */
#include "SimProgramProcess.h"

#include <QDeadlineTimer>

#include <grp.h>
#include <unistd.h>

namespace lulib::test {

namespace {

// The user and group "nobody" of Debian.
constexpr uid_t kUserWithoutPrivileges = 65534;
// Generous: a loaded two-core machine starts seven devices slowly.
constexpr int START_TIMEOUT_MS = 30000;
constexpr int STOP_TIMEOUT_MS = 15000;

} // namespace

SimProgramProcess::~SimProgramProcess()
{
    // kill rather than terminate, so a child that ignores SIGTERM still ends; the wait then reaps
    // it.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(STOP_TIMEOUT_MS);
    }
}

void SimProgramProcess::RunAsUserWithoutPrivileges()
{
    // Without root, the child simply runs as the current user.
    if (geteuid() != 0)
        return;
    m_process.setChildProcessModifier([] {
        // Between fork and exec: only calls that are safe there. A child that
        // cannot drop its privileges ends before it runs anything.
        if (setgroups(0, nullptr) != 0 || setgid(kUserWithoutPrivileges) != 0
            || setuid(kUserWithoutPrivileges) != 0)
            _exit(127);
    });
}

// A launcher receives the program path as its first argument, followed by the arguments.
void SimProgramProcess::StartProcess(const QStringList& arguments)
{
    if (m_launcher.isEmpty())
        m_process.start(QStringLiteral(LULIB_SIM_PROGRAM), arguments);
    else
        m_process.start(m_launcher, QStringList {QStringLiteral(LULIB_SIM_PROGRAM)} + arguments);
}

bool SimProgramProcess::Start(const QStringList& arguments)
{
    StartProcess(arguments);
    // One deadline covers both the start and the wait for the ready line.
    QDeadlineTimer deadline(START_TIMEOUT_MS);
    if (!m_process.waitForStarted(int(deadline.remainingTime())))
        return false;
    // Output can arrive in pieces, so bytes are gathered until the whole line is present;
    // waitForReadyRead fails once the child exits.
    while (!m_output.contains("lulib-sim: ready\n")) {
        if (deadline.hasExpired() || !m_process.waitForReadyRead(int(deadline.remainingTime())))
            return false;
        m_output += m_process.readAllStandardOutput();
    }
    return true;
}

bool SimProgramProcess::Terminate(int* exitCode)
{
    if (m_process.state() == QProcess::NotRunning)
        return false;
    m_process.terminate();
    if (!m_process.waitForFinished(STOP_TIMEOUT_MS))
        return false;
    *exitCode = m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    return true;
}

std::string SimProgramProcess::Unrefused(const QStringList& arguments)
{
    StartProcess(arguments);
    if (!m_process.waitForFinished(START_TIMEOUT_MS))
        return "still running after " + std::to_string(START_TIMEOUT_MS) + " ms: " + Output().toStdString();
    if (m_process.exitStatus() != QProcess::NormalExit)
        return "crashed";
    // 2 is the exit code expected when the program refuses its arguments.
    if (m_process.exitCode() != 2)
        return "exit code " + std::to_string(m_process.exitCode());
    if (!Output().isEmpty())
        return "printed on stdout: " + Output().toStdString();
    return std::string();
}

QString SimProgramProcess::Output()
{
    m_output += m_process.readAllStandardOutput();
    // The whole buffer is decoded each time, so a multibyte character split across reads still
    // decodes correctly.
    return QString::fromLocal8Bit(m_output);
}

QString SimProgramProcess::ErrorOutput()
{
    m_errors += m_process.readAllStandardError();
    return QString::fromLocal8Bit(m_errors);
}

} // namespace lulib::test
