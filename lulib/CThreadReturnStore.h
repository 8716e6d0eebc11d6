#pragma once

#include "LuLibSDK.h"
#include "TReturnArray.h"

#include <QByteArray>
#include <QMutex>
#include <QStringList>

#include <atomic>
#include <memory>
#include <pthread.h>
#include <vector>

namespace lulib {

class ILuController;

// Entries of a thread's return slot, one per exported function that returns
// through it.
enum ReturnText : unsigned int {
    RETURN_TEXT_CONNECTION_PARAM = 0,
    RETURN_TEXT_UNIQUE_ADDRESS = 1,
    RETURN_TEXT_CONTROLLER_MODEL = 2,
    RETURN_TEXT_CONTROLLER_VENDOR = 3,
    RETURN_TEXT_SERIAL_NUMBER = 4,
    RETURN_TEXT_FIRMWARE_VERSION = 5,
    RETURN_TEXT_HARDWARE_VERSION = 6,
    RETURN_TEXT_USER_DEFINED_NAME = 7,
    RETURN_TEXT_FAULT_TEXT = 8,
    RETURN_TEXT_STATUS_INFO_NAME = 9,
    RETURN_TEXT_STATUS_INFO_VALUE = 10,
    RETURN_TEXT_DESCRIPTION_FILE_NAME = 11,
    RETURN_TEXT_SUPPORTED_CONTROLLERS = 12,
    RETURN_TEXT_IP_ADDRESS = 13,
    RETURN_TEXT_MAC_ADDRESS = 14,
    RETURN_TEXT_API_VERSION = 15,
    RETURN_TEXT_LIGHTHEAD_VENDOR = 16,
    RETURN_TEXT_LIGHTHEAD_MODEL = 17,
    RETURN_TEXT_LIGHTHEAD_SERIAL_NUMBER = 18,
    RETURN_TEXT_SIGNATURE_ID = 19,
    RETURN_TEXT_CIRCUIT_DESCRIPTION = 20,
    RETURN_TEXT_COUNT = 21
};

enum ReturnControllerArray : unsigned int {
    RETURN_CONTROLLERS_ALL = 0,
    RETURN_CONTROLLERS_SELECTED = 1,
    RETURN_CONTROLLERS_COUNT = 2
};

enum ReturnEventRecord : unsigned int {
    RETURN_EVENT_CONNECT = 0,
    RETURN_EVENT_DISCONNECT = 1,
    RETURN_EVENT_LOG_MESSAGE = 2,
    RETURN_EVENT_COUNT = 3
};

enum ReturnByteArray : unsigned int {
    RETURN_BYTES_SIGNATURE_ID = 0,
    RETURN_BYTES_SIGNATURE_PAGE = 1,
    RETURN_BYTES_COUNT = 2
};

class CThreadReturnStore;

// One thread's results. Never moved or freed, so a pointer into it stays
// valid whatever other threads do. Once its thread has ended, a thread
// started later takes it over and overwrites what it holds.
struct ThreadReturnSlot
{
    CThreadReturnStore* store = nullptr;
    quint32 index = 0;
    QByteArray texts[RETURN_TEXT_COUNT];  // UTF-8, zero-terminated
    QStringList connectionParams;
    TReturnArray<ILuController*> controllerArrays[RETURN_CONTROLLERS_COUNT];
    lulib_EventMessage eventRecords[RETURN_EVENT_COUNT] = {};
    TReturnArray<int> channelArray;
    TReturnArray<unsigned char> byteArrays[RETURN_BYTES_COUNT];
};

// Per-thread storage of the texts, arrays and event records that the C API
// hands out. Each thread reaches its own slot through a thread-local pointer;
// a thread's slot is created at its first use. The slot of a thread that has
// ended serves the next new thread, so a host that calls from ever new
// threads holds no more slots than it runs threads at once. The store is
// never destroyed (LibraryEntry.cpp): a thread's end hands its slot back to
// it, also while the process exits.
class CThreadReturnStore
{
public:
    CThreadReturnStore();
    ~CThreadReturnStore();
    CThreadReturnStore(const CThreadReturnStore&) = delete;
    CThreadReturnStore& operator=(const CThreadReturnStore&) = delete;

    // Entry-point notifications.
    bool AllocTlsIndex();
    void CreateThreadReturnSlot();
    void OnThreadDetach();
    void FreeTlsIndex();

    // The calling thread's entries; its slot is created first when missing.
    QByteArray& GetReturnString(unsigned int entry);
    QStringList& GetConnectionParamsBuffer(unsigned int entry);
    TReturnArray<ILuController*>& GetControllerArray(unsigned int entry);
    lulib_EventMessage& GetEventRecord(unsigned int entry);
    TReturnArray<int>& GetChannelArray(unsigned int entry);
    TReturnArray<unsigned char>& GetByteArray(unsigned int entry);

    quint32 GetSlotIndex();
    // Number of slots created so far, and of the slot records in memory.
    quint32 GetSlotCount();
    quint32 GetSlotRecordCount();

private:
    ThreadReturnSlot& EnsureThreadReturnSlot();
    ThreadReturnSlot* TakeSlotRecord();
    static void OnThreadExit(void* slot);

    // Only its destructor is used: it tells that a thread has ended.
    pthread_key_t m_threadExitKey{};
    std::atomic<bool> m_threadExitKeyCreated{false};
    QMutex m_slotsLock;
    std::vector<std::unique_ptr<ThreadReturnSlot>> m_slots;  // guarded by m_slotsLock
    std::vector<ThreadReturnSlot*> m_endedThreadSlots;       // guarded by m_slotsLock
    quint32 m_createdSlots = 0;                              // guarded by m_slotsLock
};

} // namespace lulib
