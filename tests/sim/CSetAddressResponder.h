#pragma once

#include "CSimThread.h"
#include "ReceivedLog.h"

#include <QByteArray>
#include <QString>

class QUdpSocket;

namespace lulib::sim {

// The set-address side of a simulated network controller: in a thread of
// its own it hears the datagrams on UDP port 30311 (beside the discovery
// simulator, which shares the port) and confirms a set-address command
// ("Brivona#I#" followed by its serial number) with a datagram from port
// 30311 that holds "Brivona". Every command it hears is logged.
class CSetAddressResponder
{
public:
    explicit CSetAddressResponder(const QString& serialNumber, bool confirm = true);
    ~CSetAddressResponder();

    CSetAddressResponder(const CSetAddressResponder&) = delete;
    CSetAddressResponder& operator=(const CSetAddressResponder&) = delete;

    // False outside a private network namespace or when the bind fails.
    bool Start();
    void Stop();

    // The set-address commands heard, as they arrived.
    const ReceivedLog& Commands() const { return m_commands; }

private:
    QList<QByteArray> Answer(const QByteArray& datagram);

    const QByteArray m_prefix;
    const bool m_confirm;
    ReceivedLog m_commands;
    CSimThread m_thread;
};

} // namespace lulib::sim
