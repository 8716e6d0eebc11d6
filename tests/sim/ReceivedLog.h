#pragma once

#include <QByteArray>
#include <QList>
#include <QMutex>

namespace lulib::sim {

// Thread-safe record of everything a simulated device received, in order, so
// that tests can assert on the exact bytes or lines the device saw.
class ReceivedLog
{
public:
    void Append(const QByteArray& entry);
    QList<QByteArray> Entries() const;
    int Count() const;
    void Clear();

private:
    mutable QMutex m_lock;
    QList<QByteArray> m_entries;
};

} // namespace lulib::sim
