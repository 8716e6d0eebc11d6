#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>

#include <functional>

class QObject;
class QThread;
class QUdpSocket;

namespace lulib::sim {

// The thread of a UDP simulator: an event loop of its own, in which the
// simulator's sockets are made, read and deleted, so a test's main thread
// never waits on a device it simulates. The sockets are children of
// Context(); Stop deletes them in the thread before it ends.
class CSimThread
{
public:
    // Makes the sockets (children of the context given) and says whether
    // they bound; runs in the thread.
    using SetUp = std::function<bool(QObject* context)>;

    CSimThread() = default;
    ~CSimThread();

    CSimThread(const CSimThread&) = delete;
    CSimThread& operator=(const CSimThread&) = delete;

    // Starts the thread and runs setUp in it; false (and stopped again)
    // when it is already running or setUp fails.
    bool Start(const SetUp& setUp);
    // Deletes the sockets in the thread, then ends it. Nothing when stopped.
    void Stop();
    bool IsRunning() const { return m_thread != nullptr; }

private:
    QThread* m_thread = nullptr;
    QObject* m_context = nullptr;   // lives in m_thread
};

// Binds a simulator's socket to a port that other simulators bound before
// it may share (a controller's discovery and its set-address side).
bool BindSharedPort(QUdpSocket& socket, const QHostAddress& address, quint16 port);

// Reads every datagram waiting on the socket and sends the answers that
// answer returns for it back to its sender, from the same socket. Returns
// how many answers went out whole.
using DatagramAnswer = std::function<QList<QByteArray>(const QByteArray& datagram)>;
int AnswerDatagrams(QUdpSocket& socket, const DatagramAnswer& answer);

} // namespace lulib::sim
