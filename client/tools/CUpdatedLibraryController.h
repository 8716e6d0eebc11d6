/*
 * Adapts a library controller handle to the update sequence's IUpdatedController interface. Each
 * override forwards to the call of the same name on the held handle, with two exceptions: a raw
 * send begins a transaction of type LULIB_TRANSACTION_RAW, and a transaction counts as open when
 * its type is anything but LULIB_TRANSACTION_NONE.
 */
#pragma once

#include "ILuControllerInterface.h"
#include "IUpdatedController.h"

namespace lulib {

// The library controller of an update, as the update sequence uses it.
class CUpdatedLibraryController : public firmware::IUpdatedController
{
public:
    // The handle is held by value for as long as the adapter lives.
    explicit CUpdatedLibraryController(ILuController controller)
        : m_controller(controller)
    {
    }

    void SetBuffersForRawSend(const char* request, quint32 requestSize, char* reply, quint32 replySize,
                              const char* terminator, quint32 terminatorSize) override
    {
        m_controller.SetBuffersForRawSend(request, requestSize, reply, replySize, terminator, terminatorSize);
    }
    bool BeginRawSend() override { return m_controller.BeginTransaction(LULIB_TRANSACTION_RAW); }
    bool IsTransactionDone() override { return m_controller.IsTransactionDone(); }
    bool WaitForTransaction() override { return m_controller.WaitForTransaction(); }
    void AbortTransaction() override { m_controller.AbortTransaction(); }

    // The sequence checks this before disconnecting and aborts any such transaction, so a type
    // left set cannot refuse the later raw send.
    bool HasOpenTransaction() override { return m_controller.GetTransaction() != LULIB_TRANSACTION_NONE; }
    bool Connect() override { return m_controller.Connect(); }
    bool IsConnected() override { return m_controller.IsConnected(); }
    void Disconnect() override { m_controller.Disconnect(); }

private:
    ILuController m_controller;
};

} // namespace lulib
