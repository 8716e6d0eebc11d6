#include "CFaultySerialLuxSim.h"

#include <QThread>

namespace lulib::faults {

namespace {
const int kHangUpDelayMs = 30;
}

CFaultySerialLuxSim::CFaultySerialLuxSim(const QByteArray& model)
    : CSerialLuxDeviceSim(model)
    , m_hangUp(std::make_unique<CDeferredAction>([this] { Stop(); }, kHangUpDelayMs))
{
}

CFaultySerialLuxSim::~CFaultySerialLuxSim()
{
    // A hang-up in progress ends first: only one thread may stop the device.
    m_hangUp.reset();
    Stop();
}

QByteArray CFaultySerialLuxSim::AnswerByteCommand(char byte)
{
    const QByteArray normal = CSerialLuxDeviceSim::AnswerByteCommand(byte);
    if (m_hungUp)
        return normal.isNull() ? normal : QByteArray("");
    // A null answer: the byte is no command and belongs to the next line.
    return normal.isNull() ? normal : Misbehave(QByteArray(1, byte), normal);
}

QByteArray CFaultySerialLuxSim::AnswerLine(const QByteArray& line)
{
    if (m_hungUp)
        return QByteArray();
    return Misbehave(line, CSerialLuxDeviceSim::AnswerLine(line));
}

QByteArray CFaultySerialLuxSim::Misbehave(const QByteArray& request, const QByteArray& normal)
{
    const DeviceFault fault = m_faults.Take(request);
    if (fault == DeviceFault::Drop || fault == DeviceFault::HalfThenDrop) {
        m_hungUp = true;
        m_hangUp->Request();
    }
    if (fault == DeviceFault::Late)
        QThread::msleep(kLateAnswerMs);
    const QByteArray answer = CFaultTable::Apply(fault, normal);
    // A byte command the device leaves unanswered is still a command.
    return answer.isNull() && !normal.isNull() ? QByteArray("") : answer;
}

} // namespace lulib::faults
