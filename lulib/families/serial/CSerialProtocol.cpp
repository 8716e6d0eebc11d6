#include "CSerialProtocol.h"

#include "interfaces/LuTypes.h"

#include <cmath>
#include <limits>

namespace lulib {

namespace {

// Decimal integer of a text, white space around it ignored; 0 when it is no
// number. Kept as 64 bits so that the callers can take the low bits they
// store.
qint64 ToInteger(const QString& text)
{
    bool ok = false;
    // Trimming also drops a trailing CR, so " 42\r" gives 42; "x" or an empty text gives 0.
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok ? value : 0;
}

// Decimal number read in single precision; 0 when it is no number.
double ToNumber(const QString& text)
{
    bool ok = false;
    // The value passes through float, so it keeps only single precision before it is widened.
    const float value = text.trimmed().toFloat(&ok);
    return ok ? static_cast<double>(value) : 0.0;
}

// A number cut to an integer and kept to its low 8 bits. Values that no
// integer holds (not finite, or huge) give 0 rather than an undefined cast.
quint8 NumberToByte(double value)
{
    // 9e18 lies below the qint64 limit, so the first cast is defined. The second keeps the low 8
    // bits: 300.7 gives 300 and then 44, and -1.5 gives -1 and then 255.
    if (!std::isfinite(value) || std::fabs(value) >= 9.0e18)
        return 0;
    return static_cast<quint8>(static_cast<qint64>(value));
}

// The integer up to the next '#' of rest and the integer after it.
void SplitPair(const QString& rest, qint64* first, qint64* second)
{
    // "3#120" gives 3 and 120; "7", with no '#', gives 7 and 0.
    const int hash = rest.indexOf(QLatin1Char('#'));
    if (hash < 0) {
        *first = ToInteger(rest);
        *second = 0;
        return;
    }
    *first = ToInteger(rest.left(hash));
    *second = ToInteger(rest.mid(hash + 1));
}

} // namespace

CSerialProtocol::ReplyKind CSerialProtocol::ParseReplyLine(const QString& line, SerialParamsData& params,
                                                           QString* model)
{
    // Both the tag and the second character are read below, so a line needs at least two
    // characters.
    if (line.size() < 2)
        return REPLY_IGNORED;
    const QChar tag = line.at(0);
    const QChar second = line.at(1);
    const bool hashSecond = second == QLatin1Char('#');
    const QString rest = line.mid(2);

    switch (tag.unicode()) {
    case 'C': {
        if (!hashSecond)
            return REPLY_IGNORED;
        qint64 index = 0;
        qint64 code = 0;
        SplitPair(rest, &index, &code);
        // An index outside the list, for example an output the model lacks, is dropped. The code
        // itself keeps only its low 8 bits, so 300 is stored as 44.
        if (index < 0 || index >= params.currentCodes.size())
            return REPLY_IGNORED;
        params.currentCodes[static_cast<int>(index)] = static_cast<quint8>(code);
        return REPLY_VALUE;
    }
    case 'D':
        if (!hashSecond)
            return REPLY_IGNORED;
        // The 64-bit integer is cut to its low 32 bits; the same holds for the other quint32
        // fields below.
        params.delayTime = static_cast<quint32>(ToInteger(rest));
        return REPLY_VALUE;
    case 'E':
        if (!hashSecond)
            return REPLY_IGNORED;
        params.faultCode = static_cast<quint8>(ToInteger(rest));
        return REPLY_VALUE;
    case 'F':
        if (!hashSecond)
            return REPLY_IGNORED;
        params.offTime = static_cast<quint32>(ToInteger(rest));
        return REPLY_VALUE;
    case 'I':
        // "IC" lines read the value from the fourth character on, past the separator.
        if (second == QLatin1Char('C')) {
            // The third character is a separator the device always sends.
            params.icValue = NumberToByte(ToNumber(line.mid(3)));
            return REPLY_VALUE;
        }
        if (second == QLatin1Char('D')) {
            qint64 index = 0;
            qint64 value = 0;
            SplitPair(line.mid(3), &index, &value);
            // Only outputs 1 and 2 exist here; they land in analogId[0] and analogId[1].
            if (index != 1 && index != 2)
                return REPLY_IGNORED;
            params.analogId[index - 1] = static_cast<quint8>(value);
            return REPLY_VALUE;
        }
        // Compares characters 1 to 3, so "IVI#12.5" stores 12.5 as the input reading.
        if (line.mid(1, 3) == QLatin1String("VI#")) {
            params.inputVoltageReading = ToNumber(line.mid(4));
            return REPLY_VALUE;
        }
        if (line.mid(1, 3) == QLatin1String("VO#")) {
            params.outputVoltageReading = ToNumber(line.mid(4));
            return REPLY_VALUE;
        }
        return REPLY_IGNORED;
    case 'M':
        if (!hashSecond)
            return REPLY_IGNORED;
        // A mode number other than 1, 2 or 3 becomes the off mode.
        params.runningMode = CodeToRunningMode(static_cast<quint8>(ToInteger(rest)));
        return REPLY_VALUE;
    case 'N':
        if (!hashSecond)
            return REPLY_IGNORED;
        params.onTime = static_cast<quint32>(ToInteger(rest));
        return REPLY_VALUE;
    case 'R':
        if (!hashSecond)
            return REPLY_IGNORED;
        // 0 means positive, and any other number means negative.
        params.triggerEdge = static_cast<quint8>(ToInteger(rest)) == 0 ? TRIGGER_EDGE_POSITIVE
                                                                       : TRIGGER_EDGE_NEGATIVE;
        return REPLY_VALUE;
    case 'S':
        if (!hashSecond)
            return REPLY_IGNORED;
        params.highRangeMask = static_cast<quint8>(ToInteger(rest));
        return REPLY_VALUE;
    case 'T':
        if (!hashSecond)
            return REPLY_IGNORED;
        params.temperature = ToNumber(rest);
        return REPLY_VALUE;
    case 'U':
        if (!hashSecond)
            return REPLY_IGNORED;
        params.voltageCode = static_cast<quint8>(ToInteger(rest));
        return REPLY_VALUE;
    case 'V':
        if (!hashSecond)
            return REPLY_IGNORED;
        // simplified() strips the CR and collapses inner runs of white space.
        params.firmwareVersion = rest.simplified();
        return REPLY_VALUE;
    case 'Y':
        if (!hashSecond)
            return REPLY_IGNORED;
        if (model)
            *model = rest.simplified();
        // The Y line ends the report, even when the caller passes no model pointer.
        return REPLY_REPORT_END;
    default:
        return REPLY_IGNORED;
    }
}

QList<QByteArray> CSerialProtocol::WriteCommands(const SerialParamsData& params)
{
    QList<QByteArray> commands;
    // Times travel as 16 bits, so 70000 ticks go out as 4464.
    commands << "D#" + QByteArray::number(params.delayTime & 0xFFFFu) + LINE_END;
    commands << "N#" + QByteArray::number(params.onTime & 0xFFFFu) + LINE_END;
    commands << "F#" + QByteArray::number(params.offTime & 0xFFFFu) + LINE_END;
    commands << "S#" + QByteArray::number(params.highRangeMask) + LINE_END;
    // One command per entry of currentCodes, in index order, for example "C#0#40\r".
    for (int i = 0; i < params.currentCodes.size(); ++i)
        commands << "C#" + QByteArray::number(i) + "#" + QByteArray::number(params.currentCodes.at(i)) + LINE_END;
    commands << "U#" + QByteArray::number(params.voltageCode) + LINE_END;
    // The inverse of the R parsing: negative goes out as 1, anything else as 0.
    commands << "R#" + QByteArray::number(params.triggerEdge == TRIGGER_EDGE_NEGATIVE ? 1 : 0) + LINE_END;
    commands << "M#" + QByteArray::number(RunningModeToCode(params.runningMode)) + LINE_END;
    return commands;
}

quint32 CSerialProtocol::RunningModeToCode(quint32 runningMode)
{
    // The inverse of CodeToRunningMode for the three modes it names; off and any unknown value
    // give 0.
    switch (runningMode) {
    case RUNNING_MODE_EXTERNAL_TRIGGER:
        return 1;
    case RUNNING_MODE_CONTINUOUS:
        return 2;
    case RUNNING_MODE_SOFTWARE_TRIGGER:
        return 3;
    default:
        return 0;
    }
}

quint32 CSerialProtocol::CodeToRunningMode(quint8 code)
{
    switch (code) {
    case 1:
        return RUNNING_MODE_EXTERNAL_TRIGGER;
    case 2:
        return RUNNING_MODE_CONTINUOUS;
    case 3:
        return RUNNING_MODE_SOFTWARE_TRIGGER;
    default:
        return RUNNING_MODE_OFF;
    }
}

quint32 CSerialProtocol::SecondsToTicks(double seconds, double timeStep)
{
    // ticks x step / step can land just below the whole count (123 -> 122.99..);
    // a millionth of a tick lifts it back without rounding real fractions up.
    const double ticks = seconds / timeStep + 1e-6;
    // A negative or NaN result gives 0, and 2.5 ticks give 2.500001 and then 2.
    if (!(ticks > 0.0))
        return 0;
    // Values at or above the quint32 limit are clamped to it instead of overflowing the cast.
    if (ticks >= static_cast<double>(std::numeric_limits<quint32>::max()))
        return std::numeric_limits<quint32>::max();
    return static_cast<quint32>(ticks);
}

bool CSerialProtocol::IsFamilyModel(const QString& model)
{
    // An exact, case-sensitive match. The model text reaches here already simplified.
    return model == QLatin1String("LU1") || model == QLatin1String("LU6");
}

} // namespace lulib
