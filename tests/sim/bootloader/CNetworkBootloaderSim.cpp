/*
 * Simulates a network controller's application and bootloader on two UDP sockets in a worker
 * thread. Datagrams on each port are logged and then answered by AnswerApplicationCommand or
 * AnswerFrame, which change the shared BootloaderSimState under m_lock; m_threadLock only puts
 * Start, Stop and MoveTo in turn. A frame that resets the device records the flashed program, and
 * the socket handler passes it to the program-start handler after AnswerDatagrams returns.
 */
#include "CNetworkBootloaderSim.h"

#include "PrivateNetwork.h"

#include <QMutexLocker>
#include <QUdpSocket>

namespace lulib::sim {

namespace {

constexpr quint16 kApplicationPort = 30311;
constexpr quint16 kBootloaderPort = 16388;
const QByteArray kApplicationAnswer = QByteArrayLiteral("Brivona!");
constexpr int kFrameHeaderSize = 7;
constexpr int kReplySize = 18;

// Reads a big-endian 16-bit word: bytes 0x12 0x34 give 0x1234. PutWord writes in the same order.
quint16 WordAt(const QByteArray& bytes, int offset)
{
    return quint16(quint8(bytes.at(offset)) << 8 | quint8(bytes.at(offset + 1)));
}

void PutWord(QByteArray& bytes, int offset, quint16 value)
{
    bytes[offset] = char(value >> 8);
    bytes[offset + 1] = char(value & 0xFF);
}

// Builds an 18-byte reply: marker, id, sequence and command in the header, the id again at offset
// 10 and the status at offset 16, with every other byte zero.
QByteArray Reply(quint16 id, quint16 sequence, quint8 command, quint16 status)
{
    QByteArray reply(kReplySize, '\0');
    PutWord(reply, 0, 0x5AA5);
    PutWord(reply, 2, id);
    PutWord(reply, 4, sequence);
    reply[6] = char(command);
    PutWord(reply, 10, id);
    PutWord(reply, 16, status);
    return reply;
}

} // namespace

CNetworkBootloaderSim::CNetworkBootloaderSim(const QHostAddress& address, const QString& serialNumber,
                                             const BootloaderSimFaults& faults, bool startInBootloader)
    : m_address(address)
    , m_serialNumber(serialNumber)
    , m_controllerId(quint16(serialNumber.right(4).toUInt(nullptr, 16)))
    , m_faults(faults)
{
    m_state.inBootloader = startInBootloader;
}

CNetworkBootloaderSim::~CNetworkBootloaderSim()
{
    Stop();
}

bool CNetworkBootloaderSim::Start()
{
    std::lock_guard<std::mutex> locker(m_threadLock);
    return StartThread();
}

void CNetworkBootloaderSim::Stop()
{
    std::lock_guard<std::mutex> locker(m_threadLock);
    m_thread.Stop();
}

bool CNetworkBootloaderSim::IsRunning() const
{
    std::lock_guard<std::mutex> locker(m_threadLock);
    return m_thread.IsRunning();
}

bool CNetworkBootloaderSim::StartThread()
{
    if (m_thread.IsRunning() || !InPrivateNetwork())
        return false;
    return m_thread.Start([this](QObject* context) {
        // Both sockets take context as their parent, so Qt deletes them along with it.
        auto* applicationSocket = new QUdpSocket(context);
        auto* bootloaderSocket = new QUdpSocket(context);
        QObject::connect(applicationSocket, &QUdpSocket::readyRead, applicationSocket, [this, applicationSocket]() {
            AnswerDatagrams(*applicationSocket,
                            [this](const QByteArray& datagram) { return OnApplicationDatagram(datagram); });
        });
        QObject::connect(bootloaderSocket, &QUdpSocket::readyRead, bootloaderSocket, [this, bootloaderSocket]() {
            AnswerDatagrams(*bootloaderSocket, [this](const QByteArray& frame) { return OnBootloaderFrame(frame); });
            // Started once its reset is answered, as a controller does.
            if (m_startedProgram && m_programStart)
                m_programStart(*m_startedProgram);
            // Cleared even when no handler is set, so a later frame does not start the same
            // program again.
            m_startedProgram.reset();
        });
        // The discovery simulator may share the application port.
        return (!m_bindApplicationPort || BindSharedPort(*applicationSocket, m_address, kApplicationPort))
               && bootloaderSocket->bind(m_address, kBootloaderPort);
    });
}

bool CNetworkBootloaderSim::MoveTo(const QHostAddress& address)
{
    std::lock_guard<std::mutex> locker(m_threadLock);
    if (!m_thread.IsRunning()) {
        m_address = address;
        return true;
    }
    // m_threadLock is held for the whole move, so a concurrent Stop waits and then stops the
    // bootloader on its new or restored address.
    const QHostAddress old = m_address;
    m_thread.Stop();
    m_address = address;
    if (StartThread())
        return true;
    // When the bind fails, the old address is restored and the thread is started there again; the
    // return value says only that the move failed.
    m_address = old;
    StartThread();
    return false;
}

BootloaderSimState CNetworkBootloaderSim::State() const
{
    QMutexLocker locker(&m_lock);
    return m_state;
}

QList<QByteArray> CNetworkBootloaderSim::OnApplicationDatagram(const QByteArray& datagram)
{
    m_applicationDatagrams.Append(datagram);
    const QByteArray answer = AnswerApplicationCommand(datagram);
    if (answer.isEmpty())
        return {};
    return {answer};
}

QByteArray CNetworkBootloaderSim::AnswerApplicationCommand(const QByteArray& datagram)
{
    const QByteArray erase = "Brivona#E#" + m_serialNumber.toLatin1();
    const QByteArray reset = "Brivona#B#" + m_serialNumber.toLatin1();
    // Each command is compared as a whole, so a datagram with anything after the serial number is
    // ignored.
    QMutexLocker locker(&m_lock);
    // In its bootloader the controller runs no application to answer.
    if (m_state.inBootloader || m_faults.silentApplication || (datagram != erase && datagram != reset))
        return QByteArray();
    if (datagram == erase) {
        ++m_state.eepromErases;
    } else {
        ++m_state.bootloaderEntries;
        m_state.inBootloader = true;
    }
    return kApplicationAnswer;
}

QList<QByteArray> CNetworkBootloaderSim::OnBootloaderFrame(const QByteArray& frame)
{
    m_bootloaderFrames.Append(frame);
    // Comparing the state before and after the frame finds the frame that reset into the program;
    // that program's bytes are then kept for the socket handler.
    const bool wasInBootloader = State().inBootloader;
    const QByteArray reply = AnswerFrame(frame);
    const BootloaderSimState state = State();
    if (wasInBootloader && !state.inBootloader)
        m_startedProgram = state.programMemory;
    if (reply.isEmpty())
        return {};
    return {reply};
}

QByteArray CNetworkBootloaderSim::AnswerFrame(const QByteArray& frame)
{
    QMutexLocker locker(&m_lock);
    // A frame shorter than seven bytes, with another marker or with another controller's id, gets
    // no answer.
    if (!m_state.inBootloader || m_faults.silentBootloader || frame.size() < kFrameHeaderSize
        || WordAt(frame, 0) != 0x5AA5 || WordAt(frame, 2) != m_controllerId)
        return QByteArray();
    const quint16 sequence = WordAt(frame, 4);
    const quint8 command = quint8(frame.at(6));
    const QByteArray payload = frame.mid(kFrameHeaderSize);
    quint16 status = 0;
    switch (command) {
    case 3:
        status = 0x4000;
        break;
    case 7:
        ++m_state.programErases;
        m_state.programMemory.clear();
        status = 0x2000;
        break;
    case 4:
        if (payload.isEmpty() || payload.size() > 24)
            return QByteArray();
        if (m_state.slices == m_faults.failedSlice)
            break;   // refused: a status without the acknowledge bits
        // A resend with the same sequence is acknowledged but not appended; m_lastProgramSequence
        // starts at -1, which no 16-bit sequence equals.
        if (sequence != m_lastProgramSequence) {
            m_lastProgramSequence = sequence;
            m_state.programMemory.append(payload);
            ++m_state.slices;
        }
        status = 0x0008;
        break;
    case 9:
        ++m_state.resets;
        m_state.inBootloader = false;
        status = 0x4000;
        break;
    default:
        return QByteArray();
    }
    // A malformed answer: right in every field but the sequence number.
    return Reply(m_controllerId, m_faults.badReplies ? quint16(sequence + 1) : sequence, command, status);
}

} // namespace lulib::sim
