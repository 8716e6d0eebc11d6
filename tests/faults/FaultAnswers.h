#pragma once

#include "DeviceFault.h"

#include <QByteArray>
#include <QHash>

#include <mutex>

namespace lulib::faults {

// Lines of noise that no reply table of the device protocols knows.
QByteArray NoiseLines(int count);
// About two megabytes of noise lines.
QByteArray MegabyteNoise();

// The faults a simulated device has been told to commit, by request, and
// what they make of the device's normal answer. Thread-safe.
class CFaultTable
{
public:
    // The fault for requests equal to request, or (for a request that ends
    // in '#') beginning with it, from its (skip + 1)-th occurrence on; None
    // restores the normal answer.
    void Set(const QByteArray& request, DeviceFault fault, int skip = 0);
    void Clear();

    // The fault this request meets now (counting it as an occurrence).
    DeviceFault Take(const QByteArray& request);

    // The answer under a fault that keeps the device in place (not Drop,
    // HalfThenDrop or Late, which the device carries out itself).
    static QByteArray Apply(DeviceFault fault, const QByteArray& normal);

private:
    struct Entry
    {
        DeviceFault fault = DeviceFault::None;
        int skip = 0;
    };
    std::mutex m_lock;
    QHash<QByteArray, Entry> m_entries;
};

} // namespace lulib::faults
