// The transactions of the serial family over its line protocol: each read
// or write enters programming mode with "*", a read asks for the "GA" report
// and collects its lines, a write sends its set commands at the first poll;
// both end by leaving programming mode.
#include "CLuControllerLUxBase.h"

#include "CLuLibAPI.h"
#include "CSerialProtocol.h"
#include "transport/IConnection.h"

namespace lulib {

namespace {

// Pause between the handshake and the report request, and between polls of
// the report lines.
constexpr double LINE_PAUSE = 0.02;
// Per-attempt wait of the handshakes.
constexpr double HANDSHAKE_TIMEOUT = 0.1;

} // namespace

bool CLuControllerLUxBase::Handshake(const char* request, const char* answer, const QElapsedTimer* startTime,
                                     double maxWaitTime)
{
    const int retries = static_cast<int>(CLuLibAPI::GetRemainingTime(startTime, maxWaitTime) / HANDSHAKE_TIMEOUT);
    return CLuLibAPI::SendAndWaitForText(retries, HANDSHAKE_TIMEOUT, m_connection, QString::fromLatin1(request),
                                         QString::fromLatin1(answer));
}

bool CLuControllerLUxBase::LeaveProgrammingMode(const QElapsedTimer* startTime, double maxWaitTime)
{
    m_connection->ReadAll();
    return Handshake(CSerialProtocol::LEAVE_PROGRAMMING, CSerialProtocol::PROGRAMMING_OFF, startTime, maxWaitTime);
}

bool CLuControllerLUxBase::BeginDeviceTransaction(Transaction type, const QElapsedTimer* startTime,
                                                  double maxWaitTime)
{
    CLuControllerBase::BeginDeviceTransaction(type, startTime, maxWaitTime);
    if (type != TRANSACTION_READ_ALL && type != TRANSACTION_READ_PARAMS && type != TRANSACTION_WRITE_PARAMS)
        return true;
    if (!m_connection)
        return false;
    if (!Handshake(CSerialProtocol::ENTER_PROGRAMMING, CSerialProtocol::PROGRAMMING_ON, startTime, maxWaitTime))
        return false;

    if (type == TRANSACTION_WRITE_PARAMS) {
        CheckParams();
        GetParams(m_modelParams);
        m_deviceParams = m_modelParams;
        m_connection->ReadAll();
        return true;
    }

    CLuLibAPI::Sleep(LINE_PAUSE);
    m_connection->ReadAll();
    m_deviceParams.ResetParams();
    m_readComplete = false;
    m_connection->Write(CSerialProtocol::REPORT_ALL);
    return true;
}

bool CLuControllerLUxBase::PollDeviceTransaction(const QElapsedTimer* startTime, double maxWaitTime)
{
    CLuControllerBase::PollDeviceTransaction(startTime, maxWaitTime);
    switch (GetTransaction()) {
    case TRANSACTION_READ_ALL:
    case TRANSACTION_READ_PARAMS:
        return PollRead(startTime, maxWaitTime);
    case TRANSACTION_WRITE_PARAMS:
        return PollWrite(startTime, maxWaitTime);
    default:
        return true;
    }
}

bool CLuControllerLUxBase::PollRead(const QElapsedTimer* startTime, double maxWaitTime)
{
    for (;;) {
        // The budget is looked at after every line: a device that keeps
        // talking must not hold the worker past it.
        bool timeLeft = true;
        QString line;
        while (timeLeft && CLuLibAPI::ReadLine(m_connection, line, QStringLiteral("\r"))) {
            QString model;
            if (CSerialProtocol::ParseReplyLine(line, m_deviceParams, &model) == CSerialProtocol::REPLY_REPORT_END
                && (m_readComplete || CSerialProtocol::IsFamilyModel(model)))
                m_readComplete = LeaveProgrammingMode(startTime, maxWaitTime);
            timeLeft = CLuLibAPI::GetRemainingTime(startTime, maxWaitTime) > 0.0;
        }
        if (!timeLeft || CLuLibAPI::GetRemainingTime(startTime, maxWaitTime) <= 0.0)
            return m_readComplete;
        CLuLibAPI::Sleep(LINE_PAUSE);
        if (m_readComplete)
            return true;
    }
}

bool CLuControllerLUxBase::PollWrite(const QElapsedTimer* startTime, double maxWaitTime)
{
    if (GetTransactionStep() == 1) {
        // All set commands go out at once; the device takes them in order.
        for (const QByteArray& command : CSerialProtocol::WriteCommands(m_deviceParams))
            m_connection->Write(command);
        return false;
    }
    if (!Handshake(CSerialProtocol::ENTER_PROGRAMMING, CSerialProtocol::PROGRAMMING_ON, startTime, maxWaitTime))
        return false;
    return LeaveProgrammingMode(startTime, maxWaitTime);
}

bool CLuControllerLUxBase::EndDeviceTransaction(const QElapsedTimer* startTime, double maxWaitTime)
{
    const Transaction type = GetTransaction();
    if (type == TRANSACTION_READ_ALL || type == TRANSACTION_READ_PARAMS) {
        m_modelParams = m_deviceParams;
        ApplyParams(m_modelParams);
    }
    return CLuControllerBase::EndDeviceTransaction(startTime, maxWaitTime);
}

bool CLuControllerLUxBase::SendDeviceSoftwareTrigger(int triggerIndex, const QElapsedTimer* startTime,
                                                     double maxWaitTime)
{
    if (m_connection)
        m_connection->Write(CSerialProtocol::SOFTWARE_TRIGGER);
    return true;
}

} // namespace lulib
