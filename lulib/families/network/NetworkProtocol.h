#pragma once

#include "NetworkParamsData.h"

#include <QByteArray>
#include <QList>

namespace lulib {

// Units of the line: seconds per time tick, amperes per current count, and
// whether this family's analog lighthead identification is valid.
struct NetworkLineUnits
{
    double timeStep = 1e-6;
    double currentStep = 0.001;
    bool analogIdValid = false;
};

// The four fields of a fault or limit message ("XL#").
struct NetworkDeviceMessage
{
    quint32 level = 0;
    quint32 code = 0;
    qint32 p1 = 0;
    qint32 p2 = 0;
};

// What one reply line meant to the transaction that read it.
enum class NetworkReplyKind
{
    Ignored,        // another group or item, a bad index, too few fields
    Value,          // stored into the record
    GroupEnd,       // the end of the reply the transaction waits for
    ReadAllEnd,     // "A!": the caller decides whether the lighthead is read too
    DeviceMessage,  // "XL#": the message is handed back
};

// The command protocol of the Ethernet and high-power controllers: ASCII
// lines ending in CR, fields separated by "#", the first two characters of a
// reply naming its group and item ("!" as item ends the group).
namespace NetworkProtocol {

// Requests of the handshakes and the reads, each with its CR (constants,
// so that objects of other files may be built from them at start-up).
inline constexpr char OPEN_HANDSHAKE[] = "+\r";
inline constexpr char CLOSE_HANDSHAKE[] = "-\r";
inline constexpr char READ_ALL[] = "RA\r";
inline constexpr char READ_PARAMS[] = "RP\r";
inline constexpr char READ_STATUS[] = "RT\r";
inline constexpr char READ_LIGHTHEAD[] = "RL\r";
inline constexpr char READ_TRIGGER_ACTIVE[] = "RN\r";

// The read request of a read transaction type; empty for other types.
QByteArray ReadRequest(quint32 transaction);

// A reply line of a read into the record. Lines with an index outside the
// record's lists or with too few fields are ignored; "L!" clears a signature
// whose pages did not all arrive.
NetworkReplyKind ParseReadReply(const QByteArray& line, NetworkParamsData& record,
                                const NetworkLineUnits& units, NetworkDeviceMessage* message);

// A reply line of a write: the end of the group endGroup ('S' after a
// parameter set, 'N' after trigger-active flags) and device messages count,
// every other line is ignored.
NetworkReplyKind ParseWriteReply(const QByteArray& line, char endGroup, NetworkDeviceMessage* message);

// The writes of a parameter set, in order: "PE", per trigger input "PT" with
// "PN", per voltage output "PO", per current output "PC" with "PI", "PM", "SP".
QList<QByteArray> FormatParamsWrite(const NetworkParamsData& record, const NetworkLineUnits& units);

// One "N#" write per trigger input with its active flag.
QList<QByteArray> FormatTriggerActiveWrite(const NetworkParamsData& record);

// "XT#" with the trigger index.
QByteArray FormatSoftwareTrigger(int triggerIndex);

// value / step + 0.5, truncated; a value outside the unsigned 32-bit range
// is held at its nearest end.
quint32 ToCounts(double value, double step);

} // namespace NetworkProtocol

} // namespace lulib
