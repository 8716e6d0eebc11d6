// Reply lines of an Ethernet or high-power controller, read one after
// another as a read and a write take them from the TCP stream (each ends at
// its CR), "XL#" fault and limit messages among them. A lighthead image that
// a read completes becomes a lighthead; the record read is formatted back
// into the writes of a send. Setting bytes: current outputs, voltage outputs,
// trigger inputs, whether the family's analog lighthead ID counts, and the
// size of the chunks in which the bytes arrive (0: all at once).
#include "FuzzConnection.h"
#include "FuzzInput.h"
#include "FuzzLighthead.h"

#include "families/network/NetworkDeviceMessage.h"
#include "families/network/NetworkProtocol.h"
#include "lighthead/CDIDLightheadFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace lulib;
    fuzz::CFuzzInput input(data, size);
    const int currentOutputs = input.TakeByte();
    const int voltageOutputs = input.TakeByte();
    const int triggerInputs = input.TakeByte();
    NetworkLineUnits units;
    units.analogIdValid = (input.TakeByte() & 1) != 0;
    const int chunkSize = input.TakeByte();
    fuzz::CFuzzConnection connection(input.Rest(), chunkSize);

    NetworkParamsData record;
    record.Resize(triggerInputs, currentOutputs, voltageOutputs);
    record.Reset();
    for (const QString& text : fuzz::ReadLines(connection, QStringLiteral("\r"))) {
        const QByteArray line = text.toLatin1();
        NetworkDeviceMessage message;
        const NetworkReplyKind kind = NetworkProtocol::ParseReadReply(line, record, units, &message);
        if (kind == NetworkReplyKind::DeviceMessage)
            NetworkDeviceMessageText(message.code, message.p1, message.p2);
        if (kind == NetworkReplyKind::GroupEnd && line.startsWith('L')) {
            LULIB_FUZZ_CHECK(record.signature.ArePagesFull() || record.signature.GetPagesCount() == 0);
            CDIDLightheadFormat format;
            if (format.ReadFromSignature(record.signature))
                fuzz::ExerciseLighthead(format);
        }
        for (char endGroup : {'S', 'N'}) {
            NetworkDeviceMessage writeMessage;
            if (NetworkProtocol::ParseWriteReply(line, endGroup, &writeMessage) == NetworkReplyKind::DeviceMessage)
                NetworkDeviceMessageText(writeMessage.code, writeMessage.p1, writeMessage.p2);
        }
    }
    // No reply changes how many inputs and outputs the record has.
    LULIB_FUZZ_CHECK(record.currents.size() == currentOutputs && record.voltages.size() == voltageOutputs
                     && record.triggers.size() == triggerInputs);
    NetworkProtocol::FormatParamsWrite(record, units);
    NetworkProtocol::FormatTriggerActiveWrite(record);
    return 0;
}
