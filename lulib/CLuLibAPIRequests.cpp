// Request and reply helpers of the line-oriented device protocols. They poll
// in 20 ms steps without the event loop, so the worker stays responsive.
#include "CLuLibAPI.h"

#include "transport/CUdpSocket.h"
#include "transport/IConnection.h"

#include <QHostAddress>

#include <functional>

namespace lulib {

namespace {

// How much of the input a line or an expected answer must lie within.
const qint64 PEEK_SIZE = 1024;
const double POLL_STEP = 0.02;
// Bounds the discarding of old datagrams when a peer keeps sending.
const int MAX_STALE_DATAGRAMS = 1000;

// Bytes from the device become text byte by byte; a zero byte ends the text.
QString TextFromBytes(const QByteArray& bytes)
{
    const int zero = bytes.indexOf('\0');
    return QString::fromLatin1(zero < 0 ? bytes : bytes.left(zero));
}

// Index of the first byte that is one of the terminator characters, or -1.
qint64 FindTerminator(const QByteArray& bytes, const QByteArray& terminators)
{
    for (qint64 i = 0; i < bytes.size(); ++i) {
        if (terminators.contains(bytes.at(i)))
            return i;
    }
    return -1;
}

// One attempt after another until poll finds the answer: each attempt sends
// the request again and polls until its own timeout has passed. At least one
// attempt and one poll are made, even with retries 0 or timeout 0. A poll
// that keeps finding input checks the time left of its attempt itself.
bool RepeatRequest(int retries, double timeout, const std::function<void()>& send,
                   const std::function<bool(const QElapsedTimer& attemptClock)>& poll)
{
    int attempts = 0;
    bool found = false;
    do {
        QElapsedTimer attemptClock;
        attemptClock.start();
        send();
        ++attempts;
        do {
            found = poll(attemptClock);
        } while (!found && CLuLibAPI::GetRemainingTime(&attemptClock, timeout) > 0.0);
    } while (!found && attempts < retries);
    return found;
}

} // namespace

bool CLuLibAPI::ReadLine(IConnection* connection, QString& line, const QString& terminators)
{
    line = QString();
    if (!connection)
        return false;
    if (connection->BytesAvailable() == 0)
        connection->WaitForReadyRead(0.0);
    if (connection->BytesAvailable() == 0)
        return false;

    // The terminator is looked for in the raw bytes: a zero byte in a line
    // must not hide its end and hold up every later line.
    const QByteArray terminatorBytes = terminators.toLatin1();
    for (int round = 0; round < 2; ++round) {
        const QByteArray input = connection->Peek(PEEK_SIZE);
        const qint64 end = FindTerminator(input, terminatorBytes);
        if (end >= 0) {
            line = TextFromBytes(connection->Read(end + 1));
            return true;
        }
        if (input.size() >= PEEK_SIZE) {
            // A run this long without a terminator is no line of the protocol;
            // drop it up to and including its end, where that has arrived, so
            // that the lines behind it can be read.
            const QByteArray all = connection->Peek(connection->BytesAvailable());
            const qint64 runEnd = FindTerminator(all, terminatorBytes);
            connection->Read(runEnd >= 0 ? runEnd + 1 : all.size());
            return false;
        }
        connection->WaitForReadyRead(POLL_STEP);
    }
    return false;
}

bool CLuLibAPI::SendAndWaitForText(int retries, double timeout, IConnection* connection,
                                   const QString& request, const QString& expected)
{
    if (!connection)
        return false;
    connection->ReadAll();

    const QByteArray requestBytes = request.toLatin1();
    const QByteArray expectedBytes = expected.toLatin1();
    // Bytes at the front of the input that cannot hold the start of the expected text.
    const qint64 slide = PEEK_SIZE - qMax<qint64>(expectedBytes.size() - 1, 0);
    return RepeatRequest(retries, timeout, [&] { connection->Write(requestBytes); },
                         [&](const QElapsedTimer& attemptClock) {
        // A connection that has gone returns from its wait at once; the poll
        // keeps its step all the same rather than spin until the attempts
        // are over.
        if (!connection->WaitForReadyRead(POLL_STEP) && !connection->IsOpen())
            Sleep(POLL_STEP);
        // Earlier answers stay in the input and are searched again. Only a
        // device that talks on (messages ahead of the answer, more than the
        // window holds) has its oldest bytes consumed, so that the answer
        // comes into the window; the time left is looked at on every step.
        for (;;) {
            const QByteArray window = connection->Peek(PEEK_SIZE);
            if (window.contains(expectedBytes))
                return true;
            if (window.size() < PEEK_SIZE || slide <= 0 || GetRemainingTime(&attemptClock, timeout) <= 0.0)
                return false;
            connection->Read(slide);
        }
    });
}

bool CLuLibAPI::SendUdpAndWaitForReply(const QHostAddress& host, quint16 port, int retries, double timeout,
                                       CUdpSocket* socket, const QString& request, const QString& expected)
{
    if (!socket)
        return false;
    // What the socket itself has already received is an answer to nobody's
    // request. (A bound UDP socket is not open as a byte stream, so its
    // datagrams are discarded one by one.)
    for (int stale = 0; stale < MAX_STALE_DATAGRAMS && socket->QUdpSocket::hasPendingDatagrams(); ++stale)
        socket->QUdpSocket::readDatagram(nullptr, 0);

    const QByteArray requestBytes = request.toLatin1();
    const QByteArray expectedBytes = expected.toLatin1();
    return RepeatRequest(retries, timeout, [&] { socket->writeDatagram(requestBytes, host, port); },
                         [&](const QElapsedTimer& attemptClock) {
        Sleep(POLL_STEP);
        // A peer that keeps sending must not hold the poll past its attempt.
        while (socket->hasPendingDatagrams()) {
            if (GetRemainingTime(&attemptClock, timeout) <= 0.0)
                return false;
            QByteArray datagram(qMax<qint64>(socket->pendingDatagramSize(), 0), '\0');
            QHostAddress sender;
            quint16 senderPort = 0;
            const qint64 size = socket->readDatagram(datagram.data(), datagram.size(), &sender, &senderPort);
            if (size < 0)
                break;
            datagram.truncate(size);
            // Only the sender's port counts: requests may go to the broadcast address.
            if (senderPort == port && datagram.contains(expectedBytes))
                return true;
        }
        return false;
    });
}

} // namespace lulib
