/*
 * Extends the controller simulator with the TCP command protocol, answered from a
 * NetworkDeviceState. The read requests RA, RP, RT, RL and RN are answered from m_state as
 * CR-ended tagged lines closed by a group end. Parameter lines go to the m_pending copy, which "+"
 * resets from m_state and "SP" commits. "N" sets trigger flags, "UF" opens a raw EEPROM block,
 * "UL" writes one page and "XT" counts a software trigger. Tests can inject reply lines, cut the
 * next reply or fix the answer to a line. m_lock guards all of this, because AnswerLine runs in
 * the sim thread while tests call the setters.
 */
#include "CNetworkProtocolSim.h"

#include <QMutexLocker>

namespace lulib::sim {

namespace {

QByteArray Num(qint64 value)
{
    return QByteArray::number(value);
}

// Seven significant digits in the shortest form, so 29.75f gives "29.75" and 12.5f gives "12.5".
QByteArray Fraction(float value)
{
    return QByteArray::number(double(value), 'g', 7);
}

// The marker that closes a reply. "RA" gives "A!"; other reads take their second letter, so "RT"
// gives "T!". Any request not listed needs at least two characters.
QByteArray GroupEnd(const QByteArray& request)
{
    if (request == "RA")
        return "A!";
    if (request == "SP")
        return "S!";
    if (request == "N")
        return "N!";
    return QByteArray(1, request.at(1)) + '!';
}

// A missing or non-numeric field reads as 0.
int Field(const QList<QByteArray>& fields, int index)
{
    return index < fields.size() ? fields.at(index).toInt() : 0;
}

template <typename T>
T* Entry(QList<T>& list, const QList<QByteArray>& fields)
{
    // The index is field 1. With four triggers, "PT#5#..." yields nullptr and the line is ignored,
    // as is a line with no index at all.
    const int i = Field(fields, 1);
    return (fields.size() > 1 && i >= 0 && i < list.size()) ? &list[i] : nullptr;
}

} // namespace

CNetworkProtocolSim::CNetworkProtocolSim(const NetworkDeviceIdentity& identity, const Options& options)
    : CNetworkControllerSim(identity, options)
    , m_state(DefaultState(identity))
    , m_pending(m_state)
{
}

CNetworkProtocolSim::~CNetworkProtocolSim()
{
    // Stops here as well, so the worker thread is gone before this class's state and overrides are
    // destroyed. The base destructor's Stop then does nothing.
    Stop();
}

NetworkDeviceState CNetworkProtocolSim::DefaultState(const NetworkDeviceIdentity& identity)
{
    NetworkDeviceState state;
    for (int i = 0; i < identity.triggerInputs; ++i) {
        NetworkDeviceState::Trigger trigger;
        trigger.eventCount = quint32(100 + i);
        state.triggers.append(trigger);
    }
    for (int i = 0; i < identity.currentOutputs; ++i) {
        NetworkDeviceState::Current current;
        // Outputs beyond the trigger inputs point at trigger 0, so two triggers and three outputs
        // give indices 0, 1, 0.
        current.triggerIndex = i < identity.triggerInputs ? i : 0;
        current.loadCurrentCounts = 250.0f + i;
        current.loadVoltage = 12.5f + i;
        state.currents.append(current);
    }
    for (int i = 0; i < identity.voltageOutputs; ++i) {
        NetworkDeviceState::Voltage voltage;
        voltage.volts = int(identity.minVoltage);
        voltage.optimal = 30.5f;
        voltage.measured = 29.75f;
        state.voltages.append(voltage);
    }
    state.temperature = 31.5f;
    state.inputVoltage = 47.25f;
    state.maxInputPower = 120.5f;
    return state;
}

NetworkDeviceState CNetworkProtocolSim::State() const
{
    QMutexLocker locker(&m_lock);
    return m_state;
}

void CNetworkProtocolSim::SetState(const NetworkDeviceState& state)
{
    QMutexLocker locker(&m_lock);
    m_state = state;
    // Both copies are replaced, so a parameter set in progress restarts from the new state.
    m_pending = state;
}

void CNetworkProtocolSim::InjectLines(const QByteArray& request, const QList<QByteArray>& lines)
{
    QMutexLocker locker(&m_lock);
    m_injected[request] += lines;
}

void CNetworkProtocolSim::CutNextReply(const QByteArray& request, int lines)
{
    QMutexLocker locker(&m_lock);
    // Applies only to the next reply to that request; a second call before that reply replaces the
    // count.
    m_cuts[request] = lines;
}

void CNetworkProtocolSim::SetRawAnswer(const QByteArray& line, const QByteArray& answer)
{
    QMutexLocker locker(&m_lock);
    // Matched against the whole line before anything else, so a line with a fixed answer changes
    // no state. A fixed answer for "+" also stops the pending copy from being reset.
    m_rawAnswers[line] = answer;
}

int CNetworkProtocolSim::SoftwareTriggerCount() const
{
    QMutexLocker locker(&m_lock);
    return m_softwareTriggers;
}

QList<QByteArray> CNetworkProtocolSim::EepromImages() const
{
    QMutexLocker locker(&m_lock);
    return m_eepromImages;
}

void CNetworkProtocolSim::SetEepromAnswer(const QByteArray& answer)
{
    QMutexLocker locker(&m_lock);
    m_eepromAnswer = answer;
}

int CNetworkProtocolSim::ExpectedRawBytes()
{
    QMutexLocker locker(&m_lock);
    return m_eepromBytesExpected;
}

QByteArray CNetworkProtocolSim::AnswerRawBytes(const QByteArray& bytes)
{
    QMutexLocker locker(&m_lock);
    m_eepromImages.last().append(bytes);
    m_eepromBytesExpected -= int(bytes.size());
    // The worker passes at most the expected count, so the count reaches 0 exactly and only the
    // last chunk gets the answer.
    return m_eepromBytesExpected == 0 ? m_eepromAnswer : QByteArray();
}

QList<QByteArray> CNetworkProtocolSim::ReplyLines(const QByteArray& request) const
{
    QMutexLocker locker(&m_lock);
    return ReplyLinesLocked(request);
}

// Expects m_lock to be held. RA joins the RP, RT, RL and RN groups in that order, but only RL
// lists the EEPROM pages. With one trigger, one voltage output and no currents, RP gives PE, PT#0,
// PN#0, PO#0 and PM#0.
QList<QByteArray> CNetworkProtocolSim::ReplyLinesLocked(const QByteArray& request) const
{
    const NetworkDeviceState& s = m_state;
    QList<QByteArray> lines;
    if (request == "RP" || request == "RA") {
        lines.append("PE#" + Num(s.edge));
        for (int i = 0; i < s.triggers.size(); ++i) {
            const NetworkDeviceState::Trigger& t = s.triggers.at(i);
            lines.append("PT#" + Num(i) + '#' + Num(t.delay) + '#' + Num(t.on) + '#' + Num(t.off));
            lines.append("PN#" + Num(i) + '#' + Num(t.mode));
        }
        for (int i = 0; i < s.voltages.size(); ++i)
            lines.append("PO#" + Num(i) + '#' + Num(s.voltages.at(i).volts) + '#' + Num(s.voltages.at(i).autosense));
        for (int i = 0; i < s.currents.size(); ++i) {
            lines.append("PC#" + Num(i) + '#' + Num(s.currents.at(i).counts));
            lines.append("PI#" + Num(i) + '#' + Num(s.currents.at(i).triggerIndex));
        }
        lines.append("PM#0#" + Num(s.modeCode));
    }
    if (request == "RT" || request == "RA") {
        lines.append("TE#" + Num(s.faultCode));
        lines.append("TH#" + Fraction(s.temperature));
        lines.append("TI#" + Fraction(s.inputVoltage));
        lines.append("TL#" + Fraction(s.maxInputPower));
        for (int i = 0; i < s.voltages.size(); ++i)
            lines.append("TO#" + Num(i) + '#' + Fraction(s.voltages.at(i).optimal) + '#'
                         + Fraction(s.voltages.at(i).measured));
        for (int i = 0; i < s.currents.size(); ++i) {
            lines.append("TC#" + Num(i) + '#' + Fraction(s.currents.at(i).loadCurrentCounts));
            lines.append("TV#" + Num(i) + '#' + Fraction(s.currents.at(i).loadVoltage));
        }
        for (int i = 0; i < s.triggers.size(); ++i)
            lines.append("TR#" + Num(i) + '#' + Num(s.triggers.at(i).eventCount));
    }
    if (request == "RL" || request == "RA") {
        if (s.hasAnalogId)
            lines.append("LA#" + Num(s.analogId));
        if (!s.signatureId.isEmpty())
            lines.append("LS#" + s.signatureId.toHex().toUpper());
        if (request == "RL") {
            for (int i = 0; i < s.eepromPages.size(); ++i)
                lines.append("LM#" + Num(i) + '#' + s.eepromPages.at(i).toHex().toUpper());
        }
    }
    if (request == "RN" || request == "RA") {
        for (int i = 0; i < s.triggers.size(); ++i)
            lines.append("NN#" + Num(i) + '#' + Num(s.triggers.at(i).activeFlags));
    }
    return lines;
}

QByteArray CNetworkProtocolSim::Reply(const QByteArray& request, QList<QByteArray> lines)
{
    // Injected lines come after the state lines and before the group end. A cut then counts from
    // the start, so a cut of 2 on a longer reply drops the end marker too.
    lines += m_injected.take(request);
    lines.append(GroupEnd(request));
    if (m_cuts.contains(request))
        lines = lines.mid(0, m_cuts.take(request));
    QByteArray reply;
    for (const QByteArray& line : lines)
        reply += line + '\r';
    return reply;
}

QByteArray CNetworkProtocolSim::WriteEepromPage(const QList<QByteArray>& fields)
{
    bool ok = false;
    const int page = fields.at(1).toInt(&ok);
    const QByteArray data = QByteArray::fromHex(fields.at(2));
    // A page is stored only for a valid index and exactly 64 hex digits that decode to 32 bytes.
    // It goes straight to m_state, not to the pending copy.
    const bool stored = ok && page >= 0 && page < m_state.eepromPages.size() && fields.at(2).size() == 64
                        && data.size() == 32;
    if (stored)
        m_state.eepromPages[page] = data;
    return stored ? QByteArray("UL#0\rU!\r") : QByteArray("UL#1\rU!\r");
}

void CNetworkProtocolSim::StoreParameterLine(const QList<QByteArray>& fields)
{
    // Parameters land in the pending copy, and reads keep showing m_state until "SP".
    NetworkDeviceState& p = m_pending;
    const QByteArray& tag = fields.first();
    if (tag == "PE") {
        p.edge = Field(fields, 1);
    } else if (tag == "PM") {
        p.modeCode = Field(fields, 2);
    } else if (tag == "PT") {
        if (NetworkDeviceState::Trigger* t = Entry(p.triggers, fields)) {
            t->delay = quint32(Field(fields, 2));
            t->on = quint32(Field(fields, 3));
            t->off = quint32(Field(fields, 4));
        }
    } else if (tag == "PN") {
        if (NetworkDeviceState::Trigger* t = Entry(p.triggers, fields))
            t->mode = Field(fields, 2);
    } else if (tag == "PO") {
        if (NetworkDeviceState::Voltage* v = Entry(p.voltages, fields)) {
            v->volts = Field(fields, 2);
            v->autosense = Field(fields, 3);
        }
    } else if (tag == "PC") {
        if (NetworkDeviceState::Current* c = Entry(p.currents, fields))
            c->counts = quint32(Field(fields, 2));
    } else if (tag == "PI") {
        if (NetworkDeviceState::Current* c = Entry(p.currents, fields))
            c->triggerIndex = Field(fields, 2);
    }
}

QByteArray CNetworkProtocolSim::AnswerLine(const QByteArray& line)
{
    QMutexLocker locker(&m_lock);
    if (m_rawAnswers.contains(line))
        return m_rawAnswers.value(line);
    // A parameter set starts from what the device holds.
    if (line == "+")
        m_pending = m_state;

    const QList<QByteArray> fields = line.split('#');
    const QByteArray& tag = fields.first();
    if (line == "RA" || line == "RP" || line == "RT" || line == "RL" || line == "RN")
        return Reply(line, ReplyLinesLocked(line));
    if (tag == "PE" || tag == "PT" || tag == "PN" || tag == "PO" || tag == "PC" || tag == "PI" || tag == "PM") {
        StoreParameterLine(fields);
        return QByteArray();
    }
    if (line == "SP") {
        m_state = m_pending;
        return Reply(line, {});
    }
    if (tag == "N") {
        if (NetworkDeviceState::Trigger* t = Entry(m_state.triggers, fields))
            t->activeFlags = Field(fields, 2) ? 2 : 0;
        m_pending = m_state;
        // The device confirms the flags after the last input's.
        return Field(fields, 1) == m_state.triggers.size() - 1 ? Reply("N", {}) : QByteArray();
    }
    // The form is "UF#length#" with an empty third field. A length of 0 gets the EEPROM answer at
    // once and leaves an empty image.
    if (tag == "UF" && fields.size() == 3 && fields[2].isEmpty()) {
        bool ok = false;
        const int length = fields[1].toInt(&ok);
        if (!ok || length < 0)
            return QByteArrayLiteral("UR#1\rU!\r");   // no length the device could take
        m_eepromImages.append(QByteArray());
        // From here ExpectedRawBytes is nonzero, so the worker sends the next bytes, CR included,
        // to AnswerRawBytes.
        m_eepromBytesExpected = length;
        return length == 0 ? m_eepromAnswer : QByteArray();
    }
    if (tag == "UL" && fields.size() == 3)
        return WriteEepromPage(fields);
    if (tag == "XT") {
        // Counted even for an index outside the triggers, which then raises no event count.
        ++m_softwareTriggers;
        const int i = Field(fields, 1);
        if (i >= 0 && i < m_state.triggers.size())
            ++m_state.triggers[i].eventCount;
        return QByteArray();
    }
    // "+" and "-" reach the base here, "+" after it has reset the pending copy, and the base then
    // echoes them.
    locker.unlock();
    return CNetworkControllerSim::AnswerLine(line);
}

} // namespace lulib::sim
