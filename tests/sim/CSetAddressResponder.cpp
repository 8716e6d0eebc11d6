#include "CSetAddressResponder.h"

#include "PrivateNetwork.h"

#include <QNetworkDatagram>
#include <QThread>
#include <QUdpSocket>

namespace lulib::sim {

namespace {

constexpr quint16 kSetAddressPort = 30311;
const QByteArray kConfirmation = QByteArrayLiteral("Brivona#I#1");

} // namespace

CSetAddressResponder::CSetAddressResponder(const QString& serialNumber, bool confirm)
    : m_prefix("Brivona#I#" + serialNumber.toLatin1() + '#')
    , m_confirm(confirm)
{
}

CSetAddressResponder::~CSetAddressResponder()
{
    Stop();
}

bool CSetAddressResponder::Start()
{
    if (m_thread || !InPrivateNetwork())
        return false;
    m_thread = new QThread();
    m_context = new QObject();
    m_context->moveToThread(m_thread);
    m_thread->start();
    bool bound = false;
    QMetaObject::invokeMethod(
        m_context, [this, &bound]() {
            m_socket = new QUdpSocket();
            bound = m_socket->bind(QHostAddress::AnyIPv4, kSetAddressPort,
                                   QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint);
            QObject::connect(m_socket, &QUdpSocket::readyRead, m_socket, [this]() { OnDatagrams(); });
        },
        Qt::BlockingQueuedConnection);
    if (!bound)
        Stop();
    return bound;
}

void CSetAddressResponder::Stop()
{
    if (!m_thread)
        return;
    QMetaObject::invokeMethod(
        m_context, [this]() {
            delete m_socket;
            m_socket = nullptr;
        },
        Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
    delete m_context;
    m_context = nullptr;
    delete m_thread;
    m_thread = nullptr;
}

void CSetAddressResponder::OnDatagrams()
{
    while (m_socket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = m_socket->receiveDatagram();
        if (!datagram.data().startsWith(m_prefix))
            continue;
        m_commands.Append(datagram.data());
        if (m_confirm)
            m_socket->writeDatagram(kConfirmation, datagram.senderAddress(), quint16(datagram.senderPort()));
    }
}

} // namespace lulib::sim
