#pragma once

#include <QtGlobal>

namespace lulib::firmware {

// The library's raw-send transaction of one connected controller, as the
// EEPROM step uses it; the updater passes its library controller in.
class IRawSendController
{
public:
    virtual ~IRawSendController() = default;
    // The buffers stay the caller's and must outlive the transaction.
    virtual void SetBuffersForRawSend(const char* request, quint32 requestSize, char* reply, quint32 replySize,
                                      const char* terminator, quint32 terminatorSize) = 0;
    virtual bool BeginRawSend() = 0;
    virtual bool IsTransactionDone() = 0;
    virtual bool WaitForTransaction() = 0;
    virtual void AbortTransaction() = 0;
};

} // namespace lulib::firmware
