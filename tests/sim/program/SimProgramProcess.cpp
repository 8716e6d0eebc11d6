#include "SimProgramProcess.h"

#include <QDeadlineTimer>

namespace lulib::test {

namespace {

// Generous: a loaded two-core machine starts seven devices slowly.
constexpr int START_TIMEOUT_MS = 30000;
constexpr int STOP_TIMEOUT_MS = 15000;

} // namespace

SimProgramProcess::~SimProgramProcess()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(STOP_TIMEOUT_MS);
    }
}

bool SimProgramProcess::Start(const QStringList& arguments)
{
    m_process.start(QStringLiteral(LULIB_SIM_PROGRAM), arguments);
    QDeadlineTimer deadline(START_TIMEOUT_MS);
    if (!m_process.waitForStarted(int(deadline.remainingTime())))
        return false;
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

bool SimProgramProcess::Run(const QStringList& arguments, int* exitCode)
{
    m_process.start(QStringLiteral(LULIB_SIM_PROGRAM), arguments);
    if (!m_process.waitForFinished(START_TIMEOUT_MS))
        return false;
    *exitCode = m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    return true;
}

QString SimProgramProcess::Output()
{
    m_output += m_process.readAllStandardOutput();
    return QString::fromLocal8Bit(m_output);
}

QString SimProgramProcess::ErrorOutput()
{
    m_errors += m_process.readAllStandardError();
    return QString::fromLocal8Bit(m_errors);
}

} // namespace lulib::test
