/*
 * Carries a serial controller's update over an IConnection set from outside; a command or record
 * sent without one fails. An application command is one request whose answer must equal the
 * expected bytes exactly. Each bootloader step goes through SendSerialBootloaderRecord, which
 * numbers the record from m_recordNumber, purges the input, writes the record and hands what
 * CollectAnswer gathers to CheckSerialReply. Record numbers run on across steps and failed tries,
 * and ProgramMemory starts them again at 0.
 */
#include "CSerialBootloaderLink.h"

#include "SerialBootloaderRecords.h"
#include "UdpBootloaderFrames.h"
#include "UpdateSequenceTimes.h"
#include "platform/Sleep.h"
#include "transport/IConnection.h"

namespace lulib::firmware {

namespace {

const double kApplicationDataWaitSeconds = 0.5;
const double kAnswerDataWaitSeconds = 0.1;
const double kOpenSeconds = 0.5;

} // namespace

CSerialBootloaderLink::CSerialBootloaderLink(const QString& serialNumber)
    : m_serialNumber(serialNumber)
{
}

bool CSerialBootloaderLink::SendApplicationCommand(ApplicationCommand command, int tries)
{
    if (m_connection == nullptr)
        return false;
    const QByteArray expected = SerialApplicationAnswer(command, m_serialNumber);
    // Bytes left from before would be read as the answer.
    m_connection->ReadAll();
    if (m_connection->Write(SerialApplicationRequest(command, m_serialNumber)) <= 0)
        return false;
    QByteArray answer;
    // Runs tries + 1 rounds, so tries 0 still reads once. The answer is replaced only when a round
    // reads bytes and must match whole in a single read, so an answer split over two reads does
    // not match.
    for (int round = 0; round <= tries; ++round) {
        Sleep(ScaledMs(kSerialApplicationPauseMs));
        const qint64 available = m_connection->BytesAvailable();
        if (m_connection->WaitForReadyRead(ScaledSeconds(kApplicationDataWaitSeconds)) && available > 0)
            answer = m_connection->Read(available);
        if (answer == expected)
            return true;
    }
    return false;
}

bool CSerialBootloaderLink::ConnectBootloader()
{
    return SendSerialBootloaderRecord(kSerialConnect, QByteArray(), kSerialConnectStep.tries,
                                      kSerialConnectStep.waitMs, kSerialConnectStep.timeoutMs);
}

bool CSerialBootloaderLink::EraseProgramMemory()
{
    // The connect after the erase is always answered, so it alone proves
    // nothing: one of the erase records must have been acknowledged too.
    const bool erased = SendSerialBootloaderRecord(kSerialEraseProgramMemory, QByteArray(), kSerialEraseStep.tries,
                                                   kSerialEraseStep.waitMs, kSerialEraseStep.timeoutMs);
    // Both erase records are always sent, whatever the first one's result, before the pause and
    // the reconnect.
    const bool continued =
        SendSerialBootloaderRecord(kSerialEraseContinue, QByteArray(), kSerialEraseContinueStep.tries,
                                   kSerialEraseContinueStep.waitMs, kSerialEraseContinueStep.timeoutMs);
    Sleep(ScaledMs(kSerialPauseBeforeReconnectMs));
    const bool connected = ConnectBootloader();
    return (erased || continued) && connected;
}

bool CSerialBootloaderLink::ProgramMemory(const QByteArray& chunk1)
{
    // Program records are numbered from 0 for each program run, whatever numbers earlier steps
    // used.
    m_recordNumber = 0;
    for (qsizetype offset = 0; offset < chunk1.size(); offset += kProgramSliceSize) {
        // With a slice size of 256, 600 bytes go as two data records of 256 and a last one of 88;
        // an empty chunk sends nothing and succeeds.
        const bool last = chunk1.size() - offset <= kProgramSliceSize;
        const SerialRecordStep& step = last ? kSerialLastSliceStep : kSerialSliceStep;
        // A refused slice leaves a gap in the program: the rest is not sent.
        if (!SendSerialBootloaderRecord(last ? kSerialProgramLastData : kSerialProgramData,
                                        chunk1.mid(offset, kProgramSliceSize), step.tries, step.waitMs,
                                        step.timeoutMs))
            return false;
    }
    return true;
}

bool CSerialBootloaderLink::ResetBootloader()
{
    return SendSerialBootloaderRecord(kSerialReset, QByteArray(), kSerialResetStep.tries, kSerialResetStep.waitMs,
                                      kSerialResetStep.timeoutMs);
}

bool CSerialBootloaderLink::SendSerialBootloaderRecord(quint8 command, const QByteArray& data, int tries,
                                                       int waitMs, int timeoutMs)
{
    if (m_connection == nullptr)
        return false;
    // The number of empty reads CollectAnswer may wait through after the first: timeoutMs 1000
    // with waitMs 100 gives 10, and a waitMs of 0 or less gives none, so one empty read ends the
    // collection.
    const int polls = waitMs > 0 ? timeoutMs / waitMs : 0;
    // Already open; asking again costs nothing and matches how the port is used.
    m_connection->Open(kOpenSeconds);
    for (int attempt = 0; attempt < tries; ++attempt) {
        // Each try takes a fresh number even when its write fails, and the reply is checked
        // against that number.
        const quint32 recordNumber = m_recordNumber++;
        const QByteArray record = IsSerialDataCommand(command) ? BuildSerialDataRecord(recordNumber, data)
                                                               : BuildSerialCommandRecord(command, recordNumber);
        // A late answer to an earlier try must not be taken for this one's.
        m_connection->ReadAll();
        if (m_connection->Write(record) <= 0)
            continue;
        const QByteArray answer = CollectAnswer(ScaledMs(waitMs), polls);
        if (CheckSerialReply(command, recordNumber, answer))
            return true;
    }
    return false;
}

QByteArray CSerialBootloaderLink::CollectAnswer(int waitMs, int polls)
{
    QByteArray answer;
    // Reads until the reply's minimum size. Reads that bring bytes cost no poll, so with polls n
    // up to n + 1 empty reads are made.
    while (answer.size() < kSerialReplyMinimumSize) {
        Sleep(waitMs);
        m_connection->WaitForReadyRead(ScaledSeconds(kAnswerDataWaitSeconds));
        const QByteArray bytes = m_connection->ReadAll();
        answer.append(bytes);
        if (bytes.isEmpty()) {
            if (polls == 0)
                break;
            --polls;
        }
    }
    return answer;
}

} // namespace lulib::firmware
