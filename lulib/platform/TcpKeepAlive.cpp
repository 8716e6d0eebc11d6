/*
 * Switches keep-alive on a socket through setsockopt. Only when it is turned on are the idle time
 * and the probe interval set, each as whole seconds.
 */
#include "TcpKeepAlive.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace lulib {

namespace {

int MillisecondsToWholeSeconds(quint32 ms)
{
    // Rounds half up: 1499 ms gives 1 s and 1500 ms gives 2 s.
    const quint32 seconds = (ms + 500) / 1000;
    // Kept within 1..32767: 400 ms rounds to 0 and becomes 1, and Linux refuses larger values for
    // these options.
    return seconds < 1 ? 1 : static_cast<int>(seconds > 32767 ? 32767 : seconds);
}

} // namespace

bool SetTcpKeepAlive(qintptr socketDescriptor, bool on, quint32 keepAliveTimeMs, quint32 keepAliveIntervalMs)
{
    if (socketDescriptor == -1)
        return true;
    const int fd = static_cast<int>(socketDescriptor);
    const int enable = on ? 1 : 0;
    if (setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &enable, sizeof(enable)) != 0)
        return false;
    // Off needs no timings, so only SO_KEEPALIVE changes.
    if (!on)
        return true;
    const int idle = MillisecondsToWholeSeconds(keepAliveTimeMs);
    const int interval = MillisecondsToWholeSeconds(keepAliveIntervalMs);
    if (setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof(idle)) != 0)
        return false;
    return setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof(interval)) == 0;
}

} // namespace lulib
