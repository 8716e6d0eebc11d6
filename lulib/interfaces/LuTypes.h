#pragma once

#include <QtGlobal>

namespace lulib {

// Value sets shared by the library, its host interface and the client.
// Transactions, running modes and connection types are one bit each, so sets
// of them travel as masks; hence plain unsigned types with named constants.

typedef quint16 UINT16;
typedef quint32 UINT32;

typedef quint32 Transaction;
enum : quint32 {
    TRANSACTION_NONE = 0,
    TRANSACTION_READ_ALL = 1,
    TRANSACTION_READ_PARAMS = 2,
    TRANSACTION_READ_STATUS = 4,
    TRANSACTION_READ_LIGHTHEAD = 8,
    TRANSACTION_WRITE_PARAMS = 16,
    TRANSACTION_RAW = 32,
    TRANSACTION_READ_TRIGGER_ACTIVE = 64,
    TRANSACTION_WRITE_TRIGGER_ACTIVE = 128
};

typedef quint32 TransactionState;
enum : quint32 {
    TRANSACTION_STATE_IDLE = 0,
    TRANSACTION_STATE_RUNNING = 1,
    TRANSACTION_STATE_DONE = 2
};

typedef quint32 RunningMode;
enum : quint32 {
    RUNNING_MODE_OFF = 1,
    RUNNING_MODE_EXTERNAL_TRIGGER = 2,
    RUNNING_MODE_CONTINUOUS = 4,
    RUNNING_MODE_SOFTWARE_TRIGGER = 8,
    RUNNING_MODE_EXTERNAL_SWITCH = 16,
    RUNNING_MODE_TRIGGER = 32,
    RUNNING_MODE_INTERNAL_TRIGGER = 64
};

typedef quint32 TriggerEdge;
enum : quint32 {
    TRIGGER_EDGE_POSITIVE = 1,
    TRIGGER_EDGE_NEGATIVE = 2
};

typedef quint32 TriggerMode;
enum : quint32 {
    TRIGGER_MODE_DISABLED = 0,
    TRIGGER_MODE_ENABLED = 1
};

typedef quint32 ConnectionType;
enum : quint32 {
    CONNECTION_TYPE_SERIAL = 1,
    CONNECTION_TYPE_ETHERNET = 4,
    CONNECTION_TYPE_NETWORK_MASK = 0x1C
};

// Result a worker slot hands back to a blocking caller.
enum WorkerResult : quint32 {
    WORKER_RESULT_DONE = 0,
    WORKER_RESULT_FAILED = 1,
    WORKER_RESULT_TIMEOUT = 2
};

} // namespace lulib
