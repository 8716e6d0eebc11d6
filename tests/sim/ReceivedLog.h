#pragma once

#include <QByteArray>
#include <QList>
#include <QMutex>

#include <functional>

namespace lulib::sim {

// Thread-safe record of everything a simulated device received, in order, so
// that tests can assert on the exact bytes or lines the device saw.
class ReceivedLog
{
public:
    // Sees every entry as it arrives, in the device's thread (the simulator
    // program writes them to its log file). Set before the device starts.
    using Tap = std::function<void(const QByteArray& entry)>;
    void SetTap(Tap tap);

    void Append(const QByteArray& entry);
    // Shows an entry to the tap without keeping it: what the device received
    // that tests do not assert on (a serial device's one-byte commands).
    void TapOnly(const QByteArray& entry);
    QList<QByteArray> Entries() const;
    int Count() const;
    void Clear();

private:
    mutable QMutex m_lock;
    QList<QByteArray> m_entries;
    Tap m_tap;
};

} // namespace lulib::sim
