// One transaction of an Ethernet or high-power controller against a device
// whose reply is the input: the device answers the handshakes "+" and "-",
// and sends the input, in chunks, once the transaction's request has gone
// out. Every poll runs without a time budget, as a service tick that finds
// its time used up, until the input is used up; a complete transaction is
// ended (the reply reaches the controller model and, for a lighthead read,
// the lighthead), an incomplete one aborted. Setting bytes: the model
// (ENLUX, ENLU4, HVLUX), current outputs, voltage outputs, trigger inputs,
// the transaction type, the chunk size (0: all at once), and for a raw send
// the size of the host's reply buffer and its terminator.
#include "FuzzConnection.h"
#include "FuzzController.h"
#include "FuzzInput.h"
#include "FuzzLighthead.h"

#include "controller/CLuControllerBase.h"
#include "interfaces/ILuLighthead.h"
#include "interfaces/LuTypes.h"

#include <QElapsedTimer>

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace lulib;
    fuzz::CFuzzInput input(data, size);
    static const int kinds[] = {2, 3, 4};
    const int kind = kinds[input.TakeByte() % 3];
    const int currentOutputs = input.TakeByte();
    const int voltageOutputs = input.TakeByte();
    const int triggerInputs = input.TakeByte();
    static const Transaction types[] = {TRANSACTION_READ_ALL, TRANSACTION_READ_PARAMS, TRANSACTION_READ_STATUS,
                                        TRANSACTION_READ_LIGHTHEAD, TRANSACTION_READ_TRIGGER_ACTIVE,
                                        TRANSACTION_WRITE_PARAMS, TRANSACTION_RAW,
                                        TRANSACTION_WRITE_TRIGGER_ACTIVE};
    const Transaction type = types[input.TakeByte() % 8];
    const int chunkSize = input.TakeByte();
    const int replySize = input.TakeByte();
    static const char* const terminators[] = {"\r", "\r\n", "", "#!"};
    const char* const terminator = terminators[input.TakeByte() % 4];

    auto* device = new fuzz::CFuzzConnection(input.Rest(), chunkSize);
    device->AddAnswer("+\r", "+\r");
    device->AddAnswer("-\r", "-\r");
    device->HoldUntilRequest();
    std::unique_ptr<CLuControllerBase> controller =
        fuzz::CreateController(kind, currentOutputs, voltageOutputs, triggerInputs, device);
    if (!(controller->GetAvailableTransactionTypes() & type))
        return 0;

    // The host's buffers, exactly as large as it says.
    const QByteArray request("XR\r");
    std::vector<char> reply(size_t(replySize), '\0');
    controller->SetBuffersForRawSend(request.constData(), quint32(request.size()),
                                     reply.empty() ? nullptr : reply.data(), quint32(reply.size()),
                                     terminator, quint32(qstrlen(terminator)));

    QElapsedTimer clock;
    clock.start();
    if (!controller->BeginDeviceTransaction(type, &clock, 0.0)) {
        controller->AbortDeviceTransaction();
        return 0;
    }
    // Each poll takes what has arrived; the polls end when two in a row
    // found nothing new.
    bool done = false;
    for (int idle = 0; !done && idle < 2;) {
        const qint64 available = device->BytesAvailable();
        const qsizetype pending = device->PendingChunks();
        done = controller->PollDeviceTransaction(&clock, 0.0);
        const bool unchanged = device->BytesAvailable() == available && device->PendingChunks() == pending;
        idle = unchanged ? idle + 1 : 0;
    }
    if (done)
        controller->EndDeviceTransaction(&clock, 0.0);
    else
        controller->AbortDeviceTransaction();

    fuzz::CheckModelValues(*controller);
    for (int i = 0; i < controller->GetLightheadCount(); ++i) {
        ILuLighthead* lighthead = controller->GetLighthead(i);
        LULIB_FUZZ_CHECK(lighthead != nullptr);
        for (int c = 0; c < lighthead->GetCircuitCount(); ++c)
            LULIB_FUZZ_CHECK(lighthead->GetCircuit(c) != nullptr);
    }
    controller->CheckParams();
    fuzz::CheckModelValues(*controller);
    return 0;
}
