/*
 * Runs a simulated controller's worker in a QThread of its own and gives the test thread a
 * blocking view of it. Start creates the thread, moves a new worker into it and runs Open there
 * through a blocking queued call, so Start returns only once the sockets are bound or have failed.
 * Stop runs Close and deletes the worker in that same thread before ending the thread. The worker
 * updates the identity and the counters from its thread while tests read them, so both sides go
 * through m_stateLock. The wait methods poll every 5 ms until a deadline.
 */
#include "CNetworkControllerSim.h"

#include "CNetworkControllerSimWorker.h"
#include "PrivateNetwork.h"

#include <QDeadlineTimer>
#include <QMutexLocker>
#include <QThread>

namespace lulib::sim {

CNetworkControllerSim::CNetworkControllerSim(const NetworkDeviceIdentity& identity)
    : CNetworkControllerSim(identity, Options())
{
}

// The serial number is fixed here. A later TakeIdentity changes m_identity, but not the serial
// number that the worker builds the set-address prefix from.
CNetworkControllerSim::CNetworkControllerSim(const NetworkDeviceIdentity& identity, const Options& options)
    : m_serialNumber(identity.serialNumber)
    , m_options(options)
    , m_identity(identity)
{
}

CNetworkControllerSim::~CNetworkControllerSim()
{
    Stop();
}

bool CNetworkControllerSim::Start()
{
    // Refuses a second start, and any start outside the private network namespace.
    if (m_thread || !InPrivateNetwork())
        return false;
    m_thread = new QThread();
    m_thread->setObjectName(QStringLiteral("sim ") + m_serialNumber);
    m_worker = new CNetworkControllerSimWorker(this);
    m_worker->moveToThread(m_thread);
    m_thread->start();
    bool opened = false;
    QMetaObject::invokeMethod(m_worker, &CNetworkControllerSimWorker::Open, Qt::BlockingQueuedConnection, &opened);
    if (!opened)
        Stop();
    return opened;
}

void CNetworkControllerSim::Stop()
{
    if (!m_thread)
        return;
    CNetworkControllerSimWorker* worker = m_worker;
    QMetaObject::invokeMethod(
        worker, [worker]() {
            worker->Close();
            // The worker and its sockets live in the sim thread, so they are closed and deleted
            // there, and the blocking call returns only afterwards.
            delete worker;
        },
        Qt::BlockingQueuedConnection);
    m_worker = nullptr;
    m_thread->quit();
    // quit ends the thread's event loop and wait blocks until it has returned, so the QThread is
    // never deleted while it is running.
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
}

NetworkDeviceIdentity CNetworkControllerSim::Identity() const
{
    QMutexLocker locker(&m_stateLock);
    return m_identity;
}

void CNetworkControllerSim::TakeIdentity(const NetworkDeviceIdentity& identity)
{
    QMutexLocker locker(&m_stateLock);
    // An update may have started another firmware meanwhile.
    const QString firmwareVersion = m_identity.firmwareVersion;
    m_identity = identity;
    m_identity.firmwareVersion = firmwareVersion;
}

int CNetworkControllerSim::DiscoveryRequestCount() const
{
    QMutexLocker locker(&m_stateLock);
    return m_discoveryRequests;
}

int CNetworkControllerSim::AcceptedConnectionCount() const
{
    QMutexLocker locker(&m_stateLock);
    return m_acceptedConnections;
}

int CNetworkControllerSim::OpenConnectionCount() const
{
    QMutexLocker locker(&m_stateLock);
    return m_openConnections;
}

bool CNetworkControllerSim::WaitForOpenConnections(int count, int timeoutMs) const
{
    QDeadlineTimer deadline(timeoutMs);
    // Waits for the exact count, so a count of 0 waits until every connection has closed.
    while (OpenConnectionCount() != count) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(5);
    }
    return true;
}

bool CNetworkControllerSim::WaitForLine(const QByteArray& line, int timeoutMs) const
{
    QDeadlineTimer deadline(timeoutMs);
    while (!m_lines.Entries().contains(line)) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(5);
    }
    return true;
}

void CNetworkControllerSim::DropConnections()
{
    if (m_worker)
        QMetaObject::invokeMethod(m_worker, &CNetworkControllerSimWorker::DropConnections, Qt::BlockingQueuedConnection);
}

void CNetworkControllerSim::SendToClients(const QByteArray& data)
{
    if (m_worker) {
        CNetworkControllerSimWorker* worker = m_worker;
        QMetaObject::invokeMethod(worker, [worker, data]() { worker->SendToClients(data); },
                                  Qt::BlockingQueuedConnection);
    }
}

QByteArray CNetworkControllerSim::AnswerLine(const QByteArray& line)
{
    // With handshakes off nothing is answered, not even "+". Otherwise "+" and "-" are echoed with
    // a CR.
    if (!m_options.answerHandshakes)
        return QByteArray();
    if (line == "+")
        return QByteArrayLiteral("+\r");
    if (line == "-")
        return QByteArrayLiteral("-\r");
    return QByteArray();
}

QString CNetworkControllerSim::FirmwareVersion() const
{
    return Identity().firmwareVersion;
}

void CNetworkControllerSim::SetFirmwareVersion(const QString& version)
{
    QMutexLocker locker(&m_stateLock);
    m_identity.firmwareVersion = version;
}

QByteArray CNetworkControllerSim::CurrentDiscoveryAnswer() const
{
    // A fixed answer from the options wins over the one built from the current identity.
    if (!m_options.discoveryAnswer.isEmpty())
        return m_options.discoveryAnswer;
    return DiscoveryAnswer(Identity());
}

void CNetworkControllerSim::NoteDiscoveryRequest()
{
    QMutexLocker locker(&m_stateLock);
    ++m_discoveryRequests;
}

void CNetworkControllerSim::NoteConnection(int delta, bool accepted)
{
    QMutexLocker locker(&m_stateLock);
    m_openConnections += delta;
    // Only openings count as accepted, so AcceptedConnectionCount only ever grows, while
    // OpenConnectionCount goes back down on each close.
    if (accepted)
        ++m_acceptedConnections;
}

} // namespace lulib::sim
