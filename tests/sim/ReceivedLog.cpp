#include "ReceivedLog.h"

#include <QMutexLocker>

namespace lulib::sim {

void ReceivedLog::SetTap(Tap tap)
{
    QMutexLocker locker(&m_lock);
    m_tap = std::move(tap);
}

void ReceivedLog::Append(const QByteArray& entry)
{
    QMutexLocker locker(&m_lock);
    m_entries.append(entry);
    // Under the lock, so the tap sees the entries in the order they are kept.
    if (m_tap)
        m_tap(entry);
}

void ReceivedLog::TapOnly(const QByteArray& entry)
{
    QMutexLocker locker(&m_lock);
    if (m_tap)
        m_tap(entry);
}

QList<QByteArray> ReceivedLog::Entries() const
{
    QMutexLocker locker(&m_lock);
    return m_entries;
}

int ReceivedLog::Count() const
{
    QMutexLocker locker(&m_lock);
    return m_entries.size();
}

void ReceivedLog::Clear()
{
    QMutexLocker locker(&m_lock);
    m_entries.clear();
}

} // namespace lulib::sim
