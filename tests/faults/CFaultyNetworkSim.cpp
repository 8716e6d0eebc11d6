#include "CFaultyNetworkSim.h"

#include <QThread>

namespace lulib::faults {

namespace {

const int kMegabyteNoiseLines = 40000;   // lines of 50 bytes: 2 MB
const int kDropDelayMs = 50;

QByteArray NoiseLines(int count)
{
    // Groups and items no reply table knows, numbers out of any range.
    static const QByteArray lines[] = {"ZZ#1#2#3\r", "Q\r", "P\r", "T?#99999999999\r", "##########\r",
                                       "XL\r", "AA!\r", "S\r", "PT#-5#x#y#z\r", "\x01\x02\x7f\r"};
    QByteArray noise;
    for (int i = 0; i < count; ++i)
        noise += lines[i % (sizeof(lines) / sizeof(lines[0]))];
    return noise;
}

QByteArray MegabyteNoise()
{
    QByteArray noise;
    noise.reserve(kMegabyteNoiseLines * 50);
    const QByteArray line = QByteArray(48, 'G') + "#\r";
    for (int i = 0; i < kMegabyteNoiseLines; ++i)
        noise += line;
    return noise;
}

} // namespace

const char* const CFaultyNetworkSim::RawRequest = "RAWPING";
const char* const CFaultyNetworkSim::RawAnswer = "RAWPONG;";

CFaultyNetworkSim::CFaultyNetworkSim(const sim::NetworkDeviceIdentity& identity,
                                     const sim::CNetworkControllerSim::Options& options)
    : CNetworkProtocolSim(identity, options)
    , m_dropper(&CFaultyNetworkSim::DropLoop, this)
{
    SetRawAnswer(RawRequest, RawAnswer);
}

CFaultyNetworkSim::~CFaultyNetworkSim()
{
    {
        std::lock_guard<std::mutex> locker(m_dropLock);
        m_quit = true;
    }
    m_dropWanted.notify_all();
    m_dropper.join();
    // The device thread calls AnswerLine: it must end before this object does.
    Stop();
}

void CFaultyNetworkSim::SetFault(const QByteArray& line, DeviceFault fault)
{
    std::lock_guard<std::mutex> locker(m_lock);
    if (fault == DeviceFault::None)
        m_faults.remove(line);
    else
        m_faults.insert(line, fault);
}

void CFaultyNetworkSim::ClearFaults()
{
    std::lock_guard<std::mutex> locker(m_lock);
    m_faults.clear();
}

DeviceFault CFaultyNetworkSim::FaultFor(const QByteArray& line) const
{
    std::lock_guard<std::mutex> locker(m_lock);
    for (auto it = m_faults.cbegin(); it != m_faults.cend(); ++it) {
        const QByteArray& key = it.key();
        if (line == key || (key.endsWith('#') && line.startsWith(key)))
            return it.value();
    }
    return DeviceFault::None;
}

QByteArray CFaultyNetworkSim::AnswerLine(const QByteArray& line)
{
    const QByteArray normal = CNetworkProtocolSim::AnswerLine(line);
    const QByteArray half = normal.left(normal.size() / 2);
    switch (FaultFor(line)) {
    case DeviceFault::None:
        return normal;
    case DeviceFault::Silent:
        return QByteArray();
    case DeviceFault::Drop:
        RequestDrop();
        return QByteArray();
    case DeviceFault::HalfThenDrop:
        RequestDrop();
        return half;
    case DeviceFault::HalfThenSilent:
        return half;
    case DeviceFault::Garbage:
        return NoiseLines(50);
    case DeviceFault::Megabytes:
        return MegabyteNoise();
    case DeviceFault::Late:
        // Holds up the device: later lines are answered after this one.
        QThread::msleep(LateAnswerMs);
        return normal;
    }
    return normal;
}

void CFaultyNetworkSim::RequestDrop()
{
    {
        std::lock_guard<std::mutex> locker(m_dropLock);
        ++m_pendingDrops;
    }
    m_dropWanted.notify_all();
}

void CFaultyNetworkSim::DropLoop()
{
    std::unique_lock<std::mutex> locker(m_dropLock);
    for (;;) {
        m_dropWanted.wait(locker, [this] { return m_quit || m_pendingDrops > 0; });
        if (m_quit)
            return;
        --m_pendingDrops;
        locker.unlock();
        // A moment for a half answer to leave before the connection goes.
        QThread::msleep(kDropDelayMs);
        DropConnections();
        locker.lock();
    }
}

} // namespace lulib::faults
