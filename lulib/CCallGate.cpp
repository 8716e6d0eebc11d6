/*
 * Admits calls under one mutex and counts those inside. Closing sets the flag, then waits on the
 * condition until the count reaches zero, which the last Leave signals.
 */
#include "CCallGate.h"

#include <QMutexLocker>

namespace lulib {

bool CCallGate::Enter()
{
    QMutexLocker locker(&m_lock);
    if (m_closed)
        return false;
    ++m_inside;
    return true;
}

void CCallGate::Leave()
{
    QMutexLocker locker(&m_lock);
    if (--m_inside == 0)
        m_empty.wakeAll();
}

bool CCallGate::IsClosed() const
{
    QMutexLocker locker(&m_lock);
    return m_closed;
}

void CCallGate::CloseAndWaitUntilEmpty()
{
    QMutexLocker locker(&m_lock);
    m_closed = true;
    while (m_inside > 0)
        m_empty.wait(&m_lock);
}

} // namespace lulib
