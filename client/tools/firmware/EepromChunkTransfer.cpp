/*
 * Runs chunk 2 as one raw-send transaction: the request and a zeroed reply buffer go to the
 * controller, the send is started and polled, and only a transaction that completes with an
 * accepted reply counts.
 */
#include "EepromChunkTransfer.h"

#include "ApplicationCommands.h"
#include "IRawSendController.h"
#include "PollPause.h"

#include <cstring>

namespace lulib::firmware {

namespace {

const int kReplyBufferSize = 256;

} // namespace

bool ProgramEepromChunk(IRawSendController& controller, const QByteArray& chunk2, int timeoutMs)
{
    const QByteArray request = EepromTransferRequest(chunk2);
    // Zeroed and searched only within its size: the library adds no terminator.
    QByteArray reply(kReplyBufferSize, '\0');
    const quint32 terminatorSize = quint32(std::strlen(kEepromTransferTerminator));
    controller.SetBuffersForRawSend(request.constData(), quint32(request.size()), reply.data(),
                                    quint32(reply.size()), kEepromTransferTerminator, terminatorSize);
    // A send that does not start fails without polling or aborting.
    if (!controller.BeginRawSend())
        return false;
    if (!PollUntil([&controller] { return controller.IsTransactionDone(); }, timeoutMs)) {
        controller.AbortTransaction();
        return false;
    }
    return controller.WaitForTransaction() && EepromTransferAccepted(reply.constData(), reply.size());
}

} // namespace lulib::firmware
