// The transactions of the Ethernet and high-power families over their line
// protocol: each is bracketed by the handshakes "+" and "-"; reads send one
// request and collect its reply group, writes send their commands at the
// first poll and wait for the device's confirmation.
#include "CLuControllerNetworkFamily.h"

#include "NetworkDeviceMessage.h"
#include "CLuLibAPI.h"
#include "lighthead/CEepromSignature.h"
#include "transport/IConnection.h"

#include <algorithm>

namespace lulib {

namespace {

const QString LINE_TERMINATOR = QStringLiteral("\r");
// Each handshake attempt waits this long for its answer.
constexpr double HANDSHAKE_ATTEMPT = 0.1;
// Pause between two rounds of reading while a reply is incomplete.
constexpr double READ_PAUSE = 0.02;

constexpr quint32 READ_TRANSACTIONS = TRANSACTION_READ_ALL | TRANSACTION_READ_PARAMS | TRANSACTION_READ_STATUS
                                      | TRANSACTION_READ_LIGHTHEAD | TRANSACTION_READ_TRIGGER_ACTIVE;

bool IsRead(Transaction type)
{
    return (type & READ_TRANSACTIONS) != 0 && (type & (type - 1)) == 0;
}

bool IsKnown(Transaction type)
{
    return IsRead(type) || type == TRANSACTION_WRITE_PARAMS || type == TRANSACTION_RAW
           || type == TRANSACTION_WRITE_TRIGGER_ACTIVE;
}

// Handshake attempts of HANDSHAKE_ATTEMPT seconds that fit into the time left.
int HandshakeAttempts(const QElapsedTimer* startTime, double maxWaitTime)
{
    return int(CLuLibAPI::GetRemainingTime(startTime, maxWaitTime) / HANDSHAKE_ATTEMPT);
}

} // namespace

bool CLuControllerNetworkFamily::BeginDeviceTransaction(Transaction type, const QElapsedTimer* startTime,
                                                        double maxWaitTime)
{
    const int attempts = HandshakeAttempts(startTime, maxWaitTime);
    CLuControllerBase::BeginDeviceTransaction(type, startTime, maxWaitTime);
    if (!IsKnown(type))
        return true;
    if (!m_connection
        || !CLuLibAPI::SendAndWaitForText(attempts, HANDSHAKE_ATTEMPT, m_connection,
                                          QString::fromLatin1(NetworkProtocol::OPEN_HANDSHAKE), QStringLiteral("+")))
        return false;

    m_replyComplete = false;
    if (IsRead(type))
        return BeginRead(type);
    switch (type) {
    case TRANSACTION_WRITE_PARAMS:
        return BeginWrite();
    case TRANSACTION_WRITE_TRIGGER_ACTIVE:
        return BeginTriggerActiveWrite();
    default:
        return BeginRawSend();
    }
}

bool CLuControllerNetworkFamily::BeginRead(Transaction type)
{
    m_connection->ReadAll();
    if (type == TRANSACTION_READ_ALL)
        m_deviceParams.Reset();
    Write(NetworkProtocol::ReadRequest(type));
    return true;
}

bool CLuControllerNetworkFamily::BeginWrite()
{
    CheckParams();
    GetParams(m_modelParams);
    m_deviceParams = m_modelParams;
    m_connection->ReadAll();
    return true;
}

bool CLuControllerNetworkFamily::BeginTriggerActiveWrite()
{
    CheckParams();
    const int count = qMin(m_triggerInputs.size(), qMin(m_modelParams.triggers.size(), m_deviceParams.triggers.size()));
    for (int i = 0; i < count; ++i) {
        const quint32 active = m_triggerInputs.at(i).active == 1 ? 1 : 0;
        m_modelParams.triggers[i].active = active;
        m_deviceParams.triggers[i].active = active;
    }
    m_connection->ReadAll();
    return true;
}

bool CLuControllerNetworkFamily::BeginRawSend()
{
    m_rawRequestData = m_rawRequest ? QByteArray(m_rawRequest, qsizetype(m_rawRequestSize)) : QByteArray();
    m_rawTerminatorData = m_rawTerminator ? QByteArray(m_rawTerminator, qsizetype(m_rawTerminatorSize)) : QByteArray();
    m_rawReplyData.clear();
    m_connection->ReadAll();
    return true;
}

bool CLuControllerNetworkFamily::PollDeviceTransaction(const QElapsedTimer* startTime, double maxWaitTime)
{
    CLuControllerBase::PollDeviceTransaction(startTime, maxWaitTime);
    const int attempts = HandshakeAttempts(startTime, maxWaitTime);
    if (!m_connection)
        return true;
    const Transaction type = GetTransaction();
    const bool firstPoll = GetTransactionStep() == 1;

    if (IsRead(type))
        return ReadReplies(startTime, maxWaitTime, attempts, &CLuControllerNetworkFamily::HandleReadReply);
    switch (type) {
    case TRANSACTION_WRITE_PARAMS:
        if (firstPoll) {
            for (const QByteArray& data : NetworkProtocol::FormatParamsWrite(m_deviceParams, LineUnits()))
                Write(data);
            return false;
        }
        return ReadReplies(startTime, maxWaitTime, attempts, &CLuControllerNetworkFamily::HandleWriteReply);
    case TRANSACTION_WRITE_TRIGGER_ACTIVE:
        if (firstPoll) {
            for (const QByteArray& data : NetworkProtocol::FormatTriggerActiveWrite(m_deviceParams))
                Write(data);
            return false;
        }
        return ReadReplies(startTime, maxWaitTime, attempts, &CLuControllerNetworkFamily::HandleTriggerActiveReply);
    case TRANSACTION_RAW:
        if (firstPoll) {
            Write(m_rawRequestData);
            return false;
        }
        return PollRawSend(attempts);
    default:
        return true;
    }
}

bool CLuControllerNetworkFamily::ReadReplies(const QElapsedTimer* startTime, double maxWaitTime, int closingAttempts,
                                             void (CLuControllerNetworkFamily::*handleLine)(const QByteArray& line))
{
    for (;;) {
        // The budget is looked at after every line: a device that keeps
        // sending lines (or a host callback that takes its time over device
        // messages) must not hold the worker past it. What is left stays in
        // the input for the next poll.
        bool timeLeft = true;
        QString line;
        while (timeLeft && CLuLibAPI::ReadLine(m_connection, line, LINE_TERMINATOR)) {
            (this->*handleLine)(line.toLatin1());
            timeLeft = CLuLibAPI::GetRemainingTime(startTime, maxWaitTime) > 0.0;
        }
        if (m_replyComplete) {
            // The reply counts even when the device does not confirm the end.
            SendClosingHandshake(closingAttempts);
            return true;
        }
        if (!timeLeft || CLuLibAPI::GetRemainingTime(startTime, maxWaitTime) <= 0.0)
            return false;
        CLuLibAPI::Sleep(READ_PAUSE);
    }
}

void CLuControllerNetworkFamily::HandleReadReply(const QByteArray& line)
{
    NetworkDeviceMessage message;
    switch (NetworkProtocol::ParseReadReply(line, m_deviceParams, LineUnits(), &message)) {
    case NetworkReplyKind::GroupEnd:
        m_replyComplete = true;
        break;
    case NetworkReplyKind::ReadAllEnd:
        HandleReadAllEnd();
        break;
    case NetworkReplyKind::DeviceMessage:
        ReportDeviceMessage(message.level, message.code, message.p1, message.p2);
        break;
    default:
        break;
    }
}

void CLuControllerNetworkFamily::HandleReadAllEnd()
{
    const CEepromSignature& reported = m_deviceParams.signature;
    const bool known = !m_signatures.isEmpty() && m_signatures.first()->GetIdQ() == reported.GetIdQ();
    if (reported.GetFamily() == 0 || known)
        m_replyComplete = true;
    else
        Write(QByteArray(NetworkProtocol::READ_LIGHTHEAD));
}

void CLuControllerNetworkFamily::HandleWriteReply(const QByteArray& line)
{
    HandleConfirmation(line, 'S');
}

void CLuControllerNetworkFamily::HandleTriggerActiveReply(const QByteArray& line)
{
    HandleConfirmation(line, 'N');
}

void CLuControllerNetworkFamily::HandleConfirmation(const QByteArray& line, char endGroup)
{
    NetworkDeviceMessage message;
    const NetworkReplyKind kind = NetworkProtocol::ParseWriteReply(line, endGroup, &message);
    if (kind == NetworkReplyKind::GroupEnd)
        m_replyComplete = true;
    else if (kind == NetworkReplyKind::DeviceMessage)
        ReportDeviceMessage(message.level, message.code, message.p1, message.p2);
}

bool CLuControllerNetworkFamily::PollRawSend(int closingAttempts)
{
    // Takes in what the system has received already, without waiting.
    if (m_connection->BytesAvailable() == 0)
        m_connection->WaitForReadyRead(0.0);
    if (m_connection->BytesAvailable() > 0)
        m_rawReplyData += m_connection->ReadAll();
    if (!m_rawTerminatorData.isEmpty() && !m_rawReplyData.contains(m_rawTerminatorData))
        return false;
    // Without confirmation the next poll finds the terminator again and repeats the handshake.
    return SendClosingHandshake(closingAttempts);
}

bool CLuControllerNetworkFamily::SendClosingHandshake(int attempts)
{
    if (!CLuLibAPI::SendAndWaitForText(attempts, HANDSHAKE_ATTEMPT, m_connection,
                                       QString::fromLatin1(NetworkProtocol::CLOSE_HANDSHAKE), QStringLiteral("-")))
        return false;
    m_connection->ReadAll();
    return true;
}

bool CLuControllerNetworkFamily::EndDeviceTransaction(const QElapsedTimer* startTime, double maxWaitTime)
{
    const Transaction type = GetTransaction();
    if (IsRead(type)) {
        m_modelParams = m_deviceParams;
        ApplyParams(m_modelParams);
    } else if (type == TRANSACTION_RAW && m_rawReply && m_rawReplySize > 0) {
        const qsizetype count = qMin(qsizetype(m_rawReplySize), m_rawReplyData.size());
        std::copy_n(m_rawReplyData.constData(), count, m_rawReply);
    }
    return CLuControllerBase::EndDeviceTransaction(startTime, maxWaitTime);
}

void CLuControllerNetworkFamily::AbortDeviceTransaction()
{
    // Between transactions both records are equal. A read that did not
    // complete (a read-all resets the record at its begin) must not reach the
    // model through the next partial read, which applies the whole record.
    if (IsRead(GetTransaction()))
        m_deviceParams = m_modelParams;
    CLuControllerBase::AbortDeviceTransaction();
}

bool CLuControllerNetworkFamily::ProcessDeviceIdle(const QElapsedTimer* startTime, double maxWaitTime)
{
    // Nothing is sent between transactions. What the device says meanwhile
    // answers no request, and the next begin would discard it: it is
    // discarded now, so that a device that talks all the time piles nothing up.
    CLuControllerBase::ProcessDeviceIdle(startTime, maxWaitTime);
    if (m_connection)
        m_connection->ReadAll();
    return true;
}

bool CLuControllerNetworkFamily::SendDeviceSoftwareTrigger(int triggerIndex, const QElapsedTimer* startTime,
                                                           double maxWaitTime)
{
    // No handshake and no reply; the device decides what an index means.
    if (m_connection)
        Write(NetworkProtocol::FormatSoftwareTrigger(triggerIndex));
    return true;
}

void CLuControllerNetworkFamily::ReportDeviceMessage(quint32 level, quint32 code, qint32 p1, qint32 p2)
{
    // The level is the event priority as the device gives it.
    if (m_api)
        m_api->FireEvent(this, 1, level, code, NetworkDeviceMessageText(code, p1, p2),
                         QString::fromLatin1(NETWORK_DEVICE_MESSAGE_SOURCE));
}

void CLuControllerNetworkFamily::Write(const QByteArray& data)
{
    // A failed write shows as a missing reply.
    m_connection->Write(data);
}

} // namespace lulib
