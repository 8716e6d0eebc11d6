/*
 * Holds the sockets of one simulated controller and runs entirely in its thread. A shared UDP
 * socket on any address hears broadcasts on the discovery port. A second UDP socket, bound to the
 * device's own address, takes its unicasts and sends its replies. A TCP server on the command port
 * accepts clients. OnDatagrams obeys set-address commands, counts and answers discovery requests,
 * and hands any other datagram to the sim. TCP bytes are gathered per client in m_pending and cut
 * into CR-ended lines or raw blocks. MoveTo binds everything on a new address before it releases
 * the old one.
 */
#include "CNetworkControllerSimWorker.h"

#include "CNetworkControllerSim.h"
#include "PrivateNetwork.h"
#include "SetAddressCommand.h"

#include <QNetworkDatagram>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>

namespace lulib::sim {

namespace {

constexpr quint16 kDiscoveryPort = 30311;
constexpr quint16 kCommandPort = 30313;
const QByteArray kDiscoveryRequest = QByteArrayLiteral("Brivona#D");

} // namespace

CNetworkControllerSimWorker::CNetworkControllerSimWorker(CNetworkControllerSim* sim)
    : m_sim(sim)
{
}

bool CNetworkControllerSimWorker::Open()
{
    // Every simulator binds the discovery port shared, so that each of them
    // receives its own copy of a broadcast.
    m_udp = new QUdpSocket(this);
    if (!m_udp->bind(QHostAddress::AnyIPv4, kDiscoveryPort,
                     QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint))
        return false;
    connect(m_udp, &QUdpSocket::readyRead, this, [this]() { OnDatagrams(m_udp); });
    // An address outside the test network cannot be bound; the device then
    // answers from the shared socket.
    m_udpOwn = new QUdpSocket(this);
    if (!BindOwnSocket(*m_udpOwn, m_sim->Identity().address)) {
        delete m_udpOwn;
        m_udpOwn = nullptr;
    }

    if (m_sim->GetOptions().acceptConnections) {
        m_server = new QTcpServer(this);
        // Listens only on the device's own address, so several simulators can share the command
        // port on different addresses. A failed listen fails Open, and so fails Start.
        if (!m_server->listen(m_sim->Identity().address, kCommandPort))
            return false;
        connect(m_server, &QTcpServer::newConnection, this, &CNetworkControllerSimWorker::OnNewConnection);
    }
    return true;
}

void CNetworkControllerSimWorker::Close()
{
    DropConnections();
    delete m_server;
    m_server = nullptr;
    delete m_udpOwn;
    m_udpOwn = nullptr;
    delete m_udp;
    m_udp = nullptr;
    // An address this device added to loopback is removed on close.
    if (!m_addedAddress.isNull())
        RemoveAddedAddress(m_addedAddress);
    m_addedAddress.clear();
}

bool CNetworkControllerSimWorker::BindOwnSocket(QUdpSocket& socket, const QHostAddress& address)
{
    if (!socket.bind(address, kDiscoveryPort, QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint))
        return false;
    QUdpSocket* bound = &socket;
    connect(bound, &QUdpSocket::readyRead, this, [this, bound]() { OnDatagrams(bound); });
    return true;
}

void CNetworkControllerSimWorker::DropConnections()
{
    const QList<QTcpSocket*> clients = m_pending.keys();
    for (QTcpSocket* client : clients) {
        // Disconnecting first keeps OnClientGone from running for this client and lowering the
        // open count a second time.
        client->disconnect(this);
        m_pending.remove(client);
        m_sim->NoteConnection(-1, false);
        client->close();
        client->deleteLater();
    }
}

void CNetworkControllerSimWorker::SendToClients(const QByteArray& data)
{
    for (auto it = m_pending.keyBegin(); it != m_pending.keyEnd(); ++it)
        (*it)->write(data);
}

void CNetworkControllerSimWorker::OnDatagrams(QUdpSocket* socket)
{
    const CNetworkControllerSim::Options& options = m_sim->GetOptions();
    // Built once per batch from the fixed serial number, so it still matches after the device has
    // moved.
    const QByteArray setAddressPrefix = SetAddressCommandPrefix(m_sim->m_serialNumber);
    while (socket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = socket->receiveDatagram();
        m_sim->m_datagrams.Append(datagram.data());
        // Set-address commands are logged and are never treated as discovery or passed to
        // AnswerDatagram, even when the settings are not taken.
        if (datagram.data().startsWith(setAddressPrefix)) {
            m_sim->m_setAddressCommands.Append(datagram.data());
            // Confirmed from the address it has taken.
            if (TakeSetAddressCommand(datagram.data()))
                (m_udpOwn ? m_udpOwn : m_udp)
                    ->writeDatagram(kSetAddressConfirmation, datagram.senderAddress(), quint16(datagram.senderPort()));
            continue;
        }
        QUdpSocket* replySocket = m_udpOwn ? m_udpOwn : m_udp;
        if (datagram.data() != kDiscoveryRequest) {
            const QByteArray answer = m_sim->AnswerDatagram(datagram.data());
            if (!answer.isEmpty())
                replySocket->writeDatagram(answer, datagram.senderAddress(), quint16(datagram.senderPort()));
            continue;
        }
        // Counted even when answering discovery is switched off, so a test can see that the
        // request arrived.
        m_sim->NoteDiscoveryRequest();
        if (!options.answerDiscovery)
            continue;
        const QByteArray answer = m_sim->CurrentDiscoveryAnswer();
        for (int i = 0; i < options.answersPerRequest; ++i)
            replySocket->writeDatagram(answer, datagram.senderAddress(), quint16(datagram.senderPort()));
    }
}

bool CNetworkControllerSimWorker::TakeSetAddressCommand(const QByteArray& datagram)
{
    if (!m_sim->GetOptions().takeNewSettings)
        return false;
    const std::optional<SetAddressCommand> command = ParseSetAddressCommand(datagram, m_sim->m_serialNumber);
    if (!command)
        return false;
    // The identity is taken only after the move has succeeded, so a refused move leaves both the
    // sockets and the identity as they were.
    const NetworkDeviceIdentity identity = WithNewSettings(m_sim->Identity(), *command);
    if (!MoveTo(identity.address))
        return false;
    m_sim->TakeIdentity(identity);
    return true;
}

bool CNetworkControllerSimWorker::MoveTo(const QHostAddress& address)
{
    if (address == m_sim->Identity().address)
        return true;   // the same command heard again, or DHCP
    bool added = false;
    // added reports whether the address had to be added to loopback, so it can be taken back on
    // failure or when the device moves on.
    if (!MakeAddressLocal(address, added))
        return false;
    // Everything bound on the new address before anything leaves the old one.
    QTcpServer* server = nullptr;
    auto* own = new QUdpSocket(this);
    bool bound = BindOwnSocket(*own, address);
    if (bound && m_server) {
        server = new QTcpServer(this);
        bound = server->listen(address, kCommandPort);
    }
    // On any failure the new sockets are deleted and an address added for them is removed; the old
    // sockets keep working.
    if (!bound || !m_sim->MoveToAddress(address)) {
        delete own;
        delete server;
        if (added)
            RemoveAddedAddress(address);
        return false;
    }
    // The old sockets may be the one being read: deleted once it is done.
    if (m_udpOwn)
        m_udpOwn->deleteLater();
    m_udpOwn = own;
    if (m_server) {
        // Disconnected so the old server reports no more connections. Clients it already handed
        // out stay open, because they were reparented to the worker.
        m_server->disconnect(this);
        m_server->deleteLater();
        m_server = server;
        connect(m_server, &QTcpServer::newConnection, this, &CNetworkControllerSimWorker::OnNewConnection);
    }
    if (!m_addedAddress.isNull())
        RemoveAddedAddress(m_addedAddress);
    // Remembers the new address only when this device added it, so Close or the next move removes
    // just that one.
    m_addedAddress = added ? address : QHostAddress();
    return true;
}

void CNetworkControllerSimWorker::OnNewConnection()
{
    while (QTcpSocket* client = m_server->nextPendingConnection()) {
        // A connection outlives the listening socket it came from (the device
        // may move to another address).
        client->setParent(this);
        m_pending.insert(client, QByteArray());
        m_sim->NoteConnection(+1, true);
        connect(client, &QTcpSocket::readyRead, this, [this, client]() { OnClientData(client); });
        connect(client, &QTcpSocket::disconnected, this, [this, client]() { OnClientGone(client); });
    }
}

void CNetworkControllerSimWorker::OnClientData(QTcpSocket* client)
{
    QByteArray& pending = m_pending[client];
    pending += client->readAll();
    while (!pending.isEmpty()) {
        QByteArray answer;
        // ExpectedRawBytes is asked again on each pass, so a line that announces a raw block
        // switches the rest of the same buffer to raw mode. With 100 bytes expected and 40
        // pending, all 40 go to AnswerRawBytes and the loop ends.
        if (const int raw = m_sim->ExpectedRawBytes(); raw > 0) {
            const QByteArray bytes = pending.left(raw);
            pending.remove(0, bytes.size());
            answer = m_sim->AnswerRawBytes(bytes);
        } else {
            const qsizetype end = pending.indexOf('\r');
            if (end < 0)
                break;
            const QByteArray line = pending.left(end);
            // Removes the line together with its CR. Raw bytes, unlike lines, are not logged.
            pending.remove(0, end + 1);
            m_sim->m_lines.Append(line);
            answer = m_sim->AnswerLine(line);
        }
        if (!answer.isEmpty())
            client->write(answer);
    }
}

void CNetworkControllerSimWorker::OnClientGone(QTcpSocket* client)
{
    // remove returns 0 when DropConnections has already forgotten the client, so the open count is
    // lowered only once.
    if (m_pending.remove(client))
        m_sim->NoteConnection(-1, false);
    client->deleteLater();
}

} // namespace lulib::sim
