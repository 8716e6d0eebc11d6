/*
 * Builds the answers a simulated device gives under injected faults. A mutex-guarded table maps
 * requests to faults, Take decides for each occurrence whether a fault applies, and Apply turns
 * the normal answer into the faulty one, drawing on the noise helpers for garbage.
 */
#include "FaultAnswers.h"

namespace lulib::faults {

namespace {
// 40000 lines of 50 bytes make 2,000,000 bytes.
const int kMegabyteNoiseLines = 40000;   // lines of 50 bytes
}

QByteArray NoiseLines(int count)
{
    // Groups and items no reply table knows, numbers out of any range.
    static const QByteArray lines[] = {"ZZ#1#2#3\r", "Q\r", "T?#99999999999\r", "##########\r", "XL\r",
                                       "AA!\r", "K#-5#x#y#z\r", "\x01\x02\x7f\r", "W!\r", "J\r"};
    QByteArray noise;
    for (int i = 0; i < count; ++i)
        noise += lines[i % (sizeof(lines) / sizeof(lines[0]))];
    return noise;
}

QByteArray MegabyteNoise()
{
    const QByteArray line = QByteArray(48, 'G') + "#\r";
    QByteArray noise;
    noise.reserve(kMegabyteNoiseLines * line.size());
    for (int i = 0; i < kMegabyteNoiseLines; ++i)
        noise += line;
    return noise;
}

void CFaultTable::Set(const QByteArray& request, DeviceFault fault, int skip)
{
    std::lock_guard<std::mutex> locker(m_lock);
    // Setting None removes the entry, so Take returns None for that request again.
    if (fault == DeviceFault::None)
        m_entries.remove(request);
    else
        m_entries.insert(request, Entry{fault, skip});
}

void CFaultTable::Clear()
{
    std::lock_guard<std::mutex> locker(m_lock);
    m_entries.clear();
}

DeviceFault CFaultTable::Take(const QByteArray& request)
{
    std::lock_guard<std::mutex> locker(m_lock);
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        const QByteArray& key = it.key();
        // A key ending in '#' matches as a prefix, so "ZZ#" matches "ZZ#1#2". Other keys need
        // exact equality, and the first match in hash order wins.
        if (request != key && !(key.endsWith('#') && request.startsWith(key)))
            continue;
        // With a skip of 2, two occurrences pass normally and the third meets the fault.
        if (it->skip > 0) {
            --it->skip;
            return DeviceFault::None;
        }
        const DeviceFault fault = it->fault;
        // One late answer is enough: the device catches up afterwards.
        if (fault == DeviceFault::Late)
            m_entries.erase(it);
        return fault;
    }
    return DeviceFault::None;
}

QByteArray CFaultTable::Apply(DeviceFault fault, const QByteArray& normal)
{
    switch (fault) {
    case DeviceFault::Silent:
    case DeviceFault::Drop:
        return QByteArray();
    case DeviceFault::HalfThenDrop:
    case DeviceFault::HalfThenSilent:
        // Rounds down, so a 7-byte answer keeps 3 bytes.
        return normal.left(normal.size() / 2);
    case DeviceFault::Garbage:
        return NoiseLines(50);
    case DeviceFault::Megabytes:
        return MegabyteNoise();
    case DeviceFault::None:
    case DeviceFault::Late:
        break;
    }
    return normal;
}

} // namespace lulib::faults
