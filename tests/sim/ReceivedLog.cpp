#include "ReceivedLog.h"

#include <QMutexLocker>

namespace lulib::sim {

void ReceivedLog::Append(const QByteArray& entry)
{
    QMutexLocker locker(&m_lock);
    m_entries.append(entry);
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
