#pragma once

#include <QByteArray>

namespace lulib::test {

// While it lives, no UDP socket of this network namespace gets a port of
// the system's choosing: that range is narrowed to one port, which this
// object holds. For what a window does when the system refuses its socket
// a port. Only inside the test's private network namespace, whose own
// setting this is.
class CNoFreeUdpPort
{
public:
    CNoFreeUdpPort();
    ~CNoFreeUdpPort();

    CNoFreeUdpPort(const CNoFreeUdpPort&) = delete;
    CNoFreeUdpPort& operator=(const CNoFreeUdpPort&) = delete;

    bool IsActive() const { return m_active; }

private:
    QByteArray m_previousRange;
    int m_socket = -1;
    bool m_active = false;
};

} // namespace lulib::test
