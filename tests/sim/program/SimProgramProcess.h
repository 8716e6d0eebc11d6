#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <string>

namespace lulib::test {

// lulib-sim run by a test, every wait bounded.
class SimProgramProcess
{
public:
    ~SimProgramProcess();

    // Before Start or Unrefused: lulib-sim runs as a user without privileges
    // (when the test runs as root), and through the given command, which gets
    // its path and arguments (tests/netns-run.sh).
    void RunAsUserWithoutPrivileges();
    void RunThrough(const QString& command) { m_launcher = command; }

    // Starts it and waits for "lulib-sim: ready"; false when it exits or
    // the time runs out first.
    bool Start(const QStringList& arguments);
    // SIGTERM, then waits for the exit; false when it was not running or
    // does not end in time.
    bool Terminate(int* exitCode);
    // Runs it to its end, for arguments it must refuse: empty when it did
    // (exit code 2, nothing on stdout), otherwise what it did instead. Its
    // message is in ErrorOutput.
    std::string Unrefused(const QStringList& arguments);

    // Everything it printed so far on stdout, and on stderr.
    QString Output();
    QString ErrorOutput();

private:
    void StartProcess(const QStringList& arguments);

    QProcess m_process;
    QString m_launcher;
    QByteArray m_output;
    QByteArray m_errors;
};

} // namespace lulib::test
