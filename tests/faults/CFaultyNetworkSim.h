#pragma once

#include "CNetworkProtocolSim.h"

#include <QByteArray>
#include <QHash>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace lulib::faults {

// What the device does when a given request line arrives.
enum class DeviceFault
{
    None,          // the normal answer
    Silent,        // no answer at all
    Drop,          // closes the connection instead of answering
    HalfThenDrop,  // the first half of the answer, then closes the connection
    HalfThenSilent,// the first half of the answer, then nothing
    Garbage,       // lines of noise that no reply table knows, no group end
    Megabytes,     // megabytes of noise lines, no group end
    Late,          // the normal answer, but only after LateAnswerMs
};

// A network controller that speaks the whole line protocol promptly and
// misbehaves on request: per request line it can fall silent, drop the
// connection, answer half, answer noise, answer megabytes or answer too late.
class CFaultyNetworkSim : public sim::CNetworkProtocolSim
{
public:
    static constexpr int LateAnswerMs = 1500;
    // A raw request line the device answers (with RawAnswer, ended by ';').
    static const char* const RawRequest;
    static const char* const RawAnswer;

    explicit CFaultyNetworkSim(const sim::NetworkDeviceIdentity& identity,
                               const sim::CNetworkControllerSim::Options& options = {});
    ~CFaultyNetworkSim() override;

    // The fault for request lines equal to line, or (for a line that ends in
    // '#') beginning with it; None restores the normal answer.
    void SetFault(const QByteArray& line, DeviceFault fault);
    void ClearFaults();

protected:
    QByteArray AnswerLine(const QByteArray& line) override;

private:
    DeviceFault FaultFor(const QByteArray& line) const;
    void RequestDrop();
    void DropLoop();

    mutable std::mutex m_lock;
    QHash<QByteArray, DeviceFault> m_faults;

    // Connections are closed from a thread of their own: the device thread
    // that answers cannot wait for itself.
    std::mutex m_dropLock;
    std::condition_variable m_dropWanted;
    int m_pendingDrops = 0;
    bool m_quit = false;
    std::thread m_dropper;
};

} // namespace lulib::faults
