/*
 * Answers set-address commands for one serial number from a thread of its own. Start binds a
 * shared UDP socket there, and each readyRead drains it through AnswerDatagrams into Answer, which
 * logs a matching command and, when confirming, returns the fixed confirmation.
 */
#include "CSetAddressResponder.h"

#include "PrivateNetwork.h"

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
    if (m_thread.IsRunning() || !InPrivateNetwork())
        return false;
    return m_thread.Start([this](QObject* context) {
        auto* socket = new QUdpSocket(context);
        QObject::connect(socket, &QUdpSocket::readyRead, socket, [this, socket]() {
            AnswerDatagrams(*socket, [this](const QByteArray& datagram) { return Answer(datagram); });
        });
        return BindSharedPort(*socket, QHostAddress::AnyIPv4, kSetAddressPort);
    });
}

void CSetAddressResponder::Stop()
{
    m_thread.Stop();
}

QList<QByteArray> CSetAddressResponder::Answer(const QByteArray& datagram)
{
    // Datagrams for another serial number, or of another kind, get no reply and are not logged.
    if (!datagram.startsWith(m_prefix))
        return {};
    m_commands.Append(datagram);
    if (!m_confirm)
        return {};
    return {kConfirmation};
}

} // namespace lulib::sim
