#pragma once

#include "SerialParamsData.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace lulib {

// The command language of the serial-family line: ASCII commands ending in
// CR (except the programming-mode request "*"), and the reply lines of the
// "GA" report. Pure conversions; the transaction steps live in the
// controller class.
class CSerialProtocol
{
public:
    static constexpr char ENTER_PROGRAMMING[] = "*";    // the one command without CR
    static constexpr char PROGRAMMING_ON[] = "P#1\r";   // answer: programming mode entered
    static constexpr char LEAVE_PROGRAMMING[] = "PC\r";
    static constexpr char PROGRAMMING_OFF[] = "P#0\r";  // answer: programming mode left
    static constexpr char REPORT_ALL[] = "GA\r";
    static constexpr char SOFTWARE_TRIGGER[] = "B\r";
    static constexpr char LINE_END[] = "\r";

    enum ReplyKind {
        REPLY_IGNORED,     // not a line of the report, or nothing to store
        REPLY_VALUE,       // a value was stored into the record
        REPLY_REPORT_END   // the Y line: end of the report, model text given
    };

    // Handles one reply line (its CR may still be attached) into params.
    // The number of current outputs is the length of params.currentCodes.
    static ReplyKind ParseReplyLine(const QString& line, SerialParamsData& params, QString* model);

    // The set commands of a write, in the order the device expects them:
    // D, N, F, S, one C per current output from index 0, U, R, M.
    static QList<QByteArray> WriteCommands(const SerialParamsData& params);

    // Running-mode bit of the model to the device's mode number and back.
    static quint32 RunningModeToCode(quint32 runningMode);
    static quint32 CodeToRunningMode(quint8 code);

    // Seconds to whole ticks. Fractions of a tick are cut off, but a time
    // that came from a tick count (ticks x step) gives that count back.
    static quint32 SecondsToTicks(double seconds, double timeStep);

    // True when the Y line's model is one of the family.
    static bool IsFamilyModel(const QString& model);
};

} // namespace lulib
