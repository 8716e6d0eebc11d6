#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace lulib::test {

// lulib-sim run by a test, every wait bounded.
class SimProgramProcess
{
public:
    ~SimProgramProcess();

    // Starts it and waits for "lulib-sim: ready"; false when it exits or
    // the time runs out first.
    bool Start(const QStringList& arguments);
    // SIGTERM, then waits for the exit; false when it was not running or
    // does not end in time.
    bool Terminate(int* exitCode);
    // Runs it to its end (for arguments it refuses); false when it does not
    // end in time.
    bool Run(const QStringList& arguments, int* exitCode);

    // Everything it printed so far on stdout, and on stderr.
    QString Output();
    QString ErrorOutput();

private:
    QProcess m_process;
    QByteArray m_output;
    QByteArray m_errors;
};

} // namespace lulib::test
