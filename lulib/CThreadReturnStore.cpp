#include "CThreadReturnStore.h"

#include "LuAssert.h"

#include <QMutexLocker>

namespace lulib {

namespace {

// The calling thread's slot; null until its first use.
thread_local ThreadReturnSlot* t_returnSlot = nullptr;

// Room every text entry starts with: texts up to this length never move.
const int RETURN_TEXT_RESERVE = 256;

unsigned int CheckedEntry(unsigned int entry, unsigned int count)
{
    LU_ASSERT(entry < count);
    return entry < count ? entry : 0;
}

} // namespace

CThreadReturnStore::CThreadReturnStore() = default;
CThreadReturnStore::~CThreadReturnStore() = default;

bool CThreadReturnStore::AllocTlsIndex()
{
    // Native thread-local storage: there is no index to run out of.
    return true;
}

void CThreadReturnStore::CreateThreadReturnSlot()
{
    std::unique_ptr<ThreadReturnSlot> slot(new ThreadReturnSlot());
    ThreadReturnSlot* record = slot.get();
    for (QByteArray& text : record->texts)
        text.reserve(RETURN_TEXT_RESERVE);
    {
        QMutexLocker locker(&m_slotsLock);
        record->index = quint32(m_slots.size());
        m_slots.push_back(std::move(slot));
    }
    t_returnSlot = record;
}

void CThreadReturnStore::OnThreadDetach()
{
    // A thread's slot stays until the library is unloaded.
}

void CThreadReturnStore::FreeTlsIndex()
{
    t_returnSlot = nullptr;
}

ThreadReturnSlot& CThreadReturnStore::EnsureThreadReturnSlot()
{
    if (!t_returnSlot)
        CreateThreadReturnSlot();
    return *t_returnSlot;
}

QByteArray& CThreadReturnStore::GetReturnString(unsigned int entry)
{
    return EnsureThreadReturnSlot().texts[CheckedEntry(entry, RETURN_TEXT_COUNT)];
}

QStringList& CThreadReturnStore::GetConnectionParamsBuffer(unsigned int entry)
{
    CheckedEntry(entry, 1);
    return EnsureThreadReturnSlot().connectionParams;
}

TReturnArray<ILuController*>& CThreadReturnStore::GetControllerArray(unsigned int entry)
{
    return EnsureThreadReturnSlot().controllerArrays[CheckedEntry(entry, RETURN_CONTROLLERS_COUNT)];
}

lulib_EventMessage& CThreadReturnStore::GetEventRecord(unsigned int entry)
{
    return EnsureThreadReturnSlot().eventRecords[CheckedEntry(entry, RETURN_EVENT_COUNT)];
}

TReturnArray<int>& CThreadReturnStore::GetChannelArray(unsigned int entry)
{
    CheckedEntry(entry, 1);
    return EnsureThreadReturnSlot().channelArray;
}

TReturnArray<unsigned char>& CThreadReturnStore::GetByteArray(unsigned int entry)
{
    return EnsureThreadReturnSlot().byteArrays[CheckedEntry(entry, RETURN_BYTES_COUNT)];
}

void CThreadReturnStore::SetSlotIndex(quint32 index)
{
    EnsureThreadReturnSlot().index = index;
}

quint32 CThreadReturnStore::GetSlotIndex()
{
    return EnsureThreadReturnSlot().index;
}

quint32 CThreadReturnStore::GetSlotCount()
{
    QMutexLocker locker(&m_slotsLock);
    return quint32(m_slots.size());
}

} // namespace lulib
