/*
 * Simulates a serial-family controller whose values and answering rules sit behind m_lock. Tests
 * read and replace them through GetState, SetState and SetBehaviour, while the device thread
 * answers the '*' byte and each line from the same fields.
 */
#include "CSerialLuxDeviceSim.h"

namespace lulib::sim {

namespace {

// The integer after the first '#', or after the second for the C command.
int Field(const QByteArray& line, int index)
{
    // Example: "C#3#120" gives 3 for index 1 and 120 for index 2; a missing field, or one that is
    // not a number, gives 0.
    const QList<QByteArray> fields = line.split('#');
    return index < fields.size() ? fields.at(index).trimmed().toInt() : 0;
}

} // namespace

CSerialLuxDeviceSim::CSerialLuxDeviceSim(const QByteArray& model, const Options& options)
    : CSerialCommandDeviceSim(options)
{
    m_state.model = model;
    // LU6 gets six current channels; any other model gets one.
    m_state.currentCodes = QList<int>(model == "LU6" ? 6 : 1, 0);
}

CSerialLuxDeviceSim::~CSerialLuxDeviceSim()
{
    // The device thread may still be in AnswerLine using m_lock and m_state, so it is stopped
    // before these members are destroyed.
    Stop();
}

CSerialLuxDeviceSim::State CSerialLuxDeviceSim::GetState() const
{
    std::lock_guard<std::mutex> locker(m_lock);
    return m_state;
}

void CSerialLuxDeviceSim::SetState(const State& state)
{
    std::lock_guard<std::mutex> locker(m_lock);
    m_state = state;
}

void CSerialLuxDeviceSim::SetBehaviour(const Behaviour& behaviour)
{
    std::lock_guard<std::mutex> locker(m_lock);
    m_behaviour = behaviour;
}

QList<QByteArray> CSerialLuxDeviceSim::Report() const
{
    std::lock_guard<std::mutex> locker(m_lock);
    return ReportOf(m_state, true);
}

// Callers hold m_lock. The lines run V, one C per channel, the set values, the readings, the fixed
// IC and ID lines, and Y last when withEnd is true.
QList<QByteArray> CSerialLuxDeviceSim::ReportOf(const State& s, bool withEnd) const
{
    QList<QByteArray> lines;
    lines << "V#" + s.firmwareVersion;
    for (int i = 0; i < s.currentCodes.size(); ++i)
        lines << "C#" + QByteArray::number(i) + "#" + QByteArray::number(s.currentCodes.at(i));
    lines << "S#" + QByteArray::number(s.highRangeMask) << "U#" + QByteArray::number(s.voltageCode)
          << "D#" + QByteArray::number(s.delay) << "N#" + QByteArray::number(s.onTime)
          << "F#" + QByteArray::number(s.offTime) << "M#" + QByteArray::number(s.modeCode)
          << "R#" + QByteArray::number(s.edgeCode) << "E#" + QByteArray::number(s.faultCode)
          << "T#" + s.temperature << "IVI#" + s.inputVoltageReading << "IVO#" + s.outputVoltageReading
          << "IC#12" << "ID#1#3" << "ID#2#4";
    if (withEnd)
        lines << "Y#" + s.model;
    return lines;
}

QByteArray CSerialLuxDeviceSim::AnswerByteCommand(char byte)
{
    if (byte != '*')
        return QByteArray();
    std::lock_guard<std::mutex> locker(m_lock);
    // An empty probe answer is still a non-null array, so '*' is taken as a command and not as
    // line text, but nothing is sent.
    return m_behaviour.probeAnswer.isEmpty() ? QByteArray("") : m_behaviour.probeAnswer + "\r";
}

QByteArray CSerialLuxDeviceSim::AnswerLine(const QByteArray& line)
{
    std::lock_guard<std::mutex> locker(m_lock);
    State& s = m_state;
    if (line == "T") {
        if (!m_behaviour.answerIdentify)
            return QByteArray();
        return "Y#" + (m_behaviour.identifyModel.isEmpty() ? s.model : m_behaviour.identifyModel) + "\r";
    }
    if (line == "PC")
        return m_behaviour.answerLeave ? QByteArray("P#0\r") : QByteArray();
    if (line == "GA") {
        // Report lines set in the behaviour replace the whole report, Y line included; endReport
        // applies only to the state's report.
        const QList<QByteArray> lines =
            m_behaviour.reportLines.isEmpty() ? ReportOf(s, m_behaviour.endReport) : m_behaviour.reportLines;
        QByteArray answer;
        for (const QByteArray& reportLine : lines)
            answer += reportLine + "\r";
        return answer;
    }
    if (line == "B") {
        ++s.softwareTriggers;
        return QByteArray();
    }
    // Set commands need a letter followed by '#'; unknown letters and other lines change nothing,
    // and no set command gets a reply.
    if (line.size() < 2 || line.at(1) != '#')
        return QByteArray();
    switch (line.at(0)) {
    case 'D': s.delay = Field(line, 1); break;
    case 'N': s.onTime = Field(line, 1); break;
    case 'F': s.offTime = Field(line, 1); break;
    case 'S': s.highRangeMask = Field(line, 1); break;
    case 'U': s.voltageCode = Field(line, 1); break;
    case 'R': s.edgeCode = Field(line, 1); break;
    case 'M': s.modeCode = Field(line, 1); break;
    case 'C': {
        const int index = Field(line, 1);
        // A channel index out of range is ignored.
        if (index >= 0 && index < s.currentCodes.size())
            s.currentCodes[index] = Field(line, 2);
        break;
    }
    default: break;
    }
    return QByteArray();
}

} // namespace lulib::sim
