#pragma once

#include <QProcess>
#include <QString>

#include <functional>
#include <memory>

namespace lulib::sim {
class CNetworkControllerSim;
}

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

    // What the devices speak: discovery and the handshakes only, or the
    // whole line protocol (reads, writes) as well.
    enum Kind { HandshakesOnly, Protocol };

    // Starts count devices (MakeNetworkDevice 0 .. count-1); false when the
    // child does not report them all running within the time.
    bool Start(int count, int timeoutMs, Kind kind = HandshakesOnly);
    void Stop();

private:
    QProcess m_process;
};

// Makes the simulator of device index (MakeNetworkDevice(index)).
using NetworkSimFactory = std::function<std::unique_ptr<sim::CNetworkControllerSim>(int index)>;

// The child's argument for each kind of device, and its factory.
const char* ServeSimsArgument(CSimProcess::Kind kind);
NetworkSimFactory SimFactory(CSimProcess::Kind kind);

// The child's side: starts the devices, prints "ready", serves until its
// standard input ends. Without a factory the devices answer discovery and
// the handshakes only. The process exit code.
int ServeSims(int count, const NetworkSimFactory& makeSim = nullptr);

} // namespace lulib::bench
