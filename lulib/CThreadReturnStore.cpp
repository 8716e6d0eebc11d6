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
    // Native thread-local storage holds the slots: there is no index to run
    // out of. The key is there for its destructor alone.
    if (!m_threadExitKeyCreated)
        m_threadExitKeyCreated = ::pthread_key_create(&m_threadExitKey, &CThreadReturnStore::OnThreadExit) == 0;
    return true;
}

void CThreadReturnStore::CreateThreadReturnSlot()
{
    ThreadReturnSlot* record = TakeSlotRecord();
    t_returnSlot = record;
    if (m_threadExitKeyCreated)
        ::pthread_setspecific(m_threadExitKey, record);
}

ThreadReturnSlot* CThreadReturnStore::TakeSlotRecord()
{
    QMutexLocker locker(&m_slotsLock);
    ThreadReturnSlot* record = nullptr;
    if (!m_endedThreadSlots.empty()) {
        // What it holds is overwritten before a getter hands it out.
        record = m_endedThreadSlots.back();
        m_endedThreadSlots.pop_back();
    } else {
        m_slots.push_back(std::make_unique<ThreadReturnSlot>());
        record = m_slots.back().get();
        record->store = this;
        for (QByteArray& text : record->texts)
            text.reserve(RETURN_TEXT_RESERVE);
    }
    record->index = m_createdSlots++;
    return record;
}

void CThreadReturnStore::OnThreadExit(void* slot)
{
    // Runs in the ending thread, which calls nothing of ours any more; it
    // can run while the process exits, so it reaches nothing but the store.
    ThreadReturnSlot* record = static_cast<ThreadReturnSlot*>(slot);
    if (t_returnSlot == record)
        t_returnSlot = nullptr;
    CThreadReturnStore* store = record->store;
    QMutexLocker locker(&store->m_slotsLock);
    store->m_endedThreadSlots.push_back(record);
}

void CThreadReturnStore::OnThreadDetach()
{
    // A thread's slot stays until the library is unloaded.
}

void CThreadReturnStore::FreeTlsIndex()
{
    // Threads that end from here on keep their slot. One whose end is
    // running already may still hand it back: the store stays for that.
    if (m_threadExitKeyCreated.exchange(false))
        ::pthread_key_delete(m_threadExitKey);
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

quint32 CThreadReturnStore::GetSlotIndex()
{
    return EnsureThreadReturnSlot().index;
}

quint32 CThreadReturnStore::GetSlotCount()
{
    QMutexLocker locker(&m_slotsLock);
    return m_createdSlots;
}

quint32 CThreadReturnStore::GetSlotRecordCount()
{
    QMutexLocker locker(&m_slotsLock);
    return quint32(m_slots.size());
}

} // namespace lulib
