#pragma once

#include <QProcess>
#include <QString>

namespace lulib::bench {

// Simulated network controllers in a child process of their own (this
// program started with --serve-sims), so that the CPU time and memory this
// process shows are the library's alone. The child runs in the same private
// network namespace and stops when its input closes.
class CSimProcess
{
public:
    CSimProcess() = default;
    ~CSimProcess();

    CSimProcess(const CSimProcess&) = delete;
    CSimProcess& operator=(const CSimProcess&) = delete;

    // Starts count devices (MakeNetworkDevice 0 .. count-1); false when the
    // child does not report them all running within the time.
    bool Start(int count, int timeoutMs);
    void Stop();

private:
    QProcess m_process;
};

// The child's side: starts the devices, prints "ready", serves until its
// standard input ends. The process exit code.
int ServeSims(int count);

} // namespace lulib::bench
