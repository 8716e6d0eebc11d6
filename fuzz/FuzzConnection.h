#pragma once

#include "transport/IConnection.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QStringList>

namespace lulib::fuzz {

// A byte stream whose input is the fuzzer's data, handed out in chunks: one
// chunk arrives at the start and one more at each wait for input, as bytes
// trickle in on a real line. What is written is counted and dropped, unless
// the stream plays a device (AddAnswer, HoldUntilRequest).
class CFuzzConnection : public IConnection
{
public:
    CFuzzConnection(const QByteArray& data, int chunkSize)
    {
        const int step = chunkSize > 0 ? chunkSize : qMax(1, int(data.size()));
        for (qsizetype at = 0; at < data.size(); at += step)
            m_pending.append(data.mid(at, step));
        Deliver();
    }

    // A write of exactly 'request' gets 'answer' at once, as a device
    // answers its handshakes.
    void AddAnswer(const QByteArray& request, const QByteArray& answer) { m_answers.append({request, answer}); }
    // The data is the reply to a request: nothing of it arrives before the
    // first write that has no answer of its own.
    void HoldUntilRequest()
    {
        m_held = true;
        if (!m_input.isEmpty())
            m_pending.prepend(m_input);
        m_input.clear();
    }

    bool Open(double) override { m_open = true; return true; }
    void Close(double) override { m_open = false; }
    bool IsOpen() override { return m_open; }
    qint64 BytesAvailable() override { return m_input.size(); }
    bool WaitForReadyRead(double) override
    {
        Deliver();
        return !m_input.isEmpty();
    }
    bool WaitForBytesWritten(double) override { return true; }
    QByteArray Peek(qint64 maxSize) override { return m_input.left(Clamp(maxSize)); }
    QByteArray Read(qint64 maxSize) override
    {
        const QByteArray bytes = m_input.left(Clamp(maxSize));
        m_input.remove(0, bytes.size());
        return bytes;
    }
    QByteArray ReadAll() override { return Read(m_input.size()); }
    qint64 Write(const QByteArray data) override
    {
        m_written += data.size();
        for (const QPair<QByteArray, QByteArray>& answer : m_answers) {
            if (data == answer.first) {
                m_input += answer.second;
                return data.size();
            }
        }
        if (m_held) {
            m_held = false;
            Deliver();
        }
        return data.size();
    }
    bool Flush() override { return true; }

    // Nothing is left to arrive and nothing is queued.
    bool Exhausted() const { return m_pending.isEmpty() && m_input.isEmpty(); }
    // The data is still held back, waiting for its request.
    bool Held() const { return m_held; }
    qsizetype PendingChunks() const { return m_pending.size(); }

private:
    void Deliver()
    {
        if (!m_held && !m_pending.isEmpty())
            m_input += m_pending.takeFirst();
    }
    qsizetype Clamp(qint64 size) const { return qsizetype(qBound<qint64>(0, size, m_input.size())); }

    QList<QPair<QByteArray, QByteArray>> m_answers;
    QList<QByteArray> m_pending;
    bool m_held = false;
    QByteArray m_input;
    qint64 m_written = 0;
    bool m_open = true;
};

// Every line CLuLibAPI::ReadLine gives for the connection's input, read the
// way the protocols read them, until the input is used up or no more lines
// come.
QStringList ReadLines(CFuzzConnection& connection, const QString& terminators);

} // namespace lulib::fuzz
