#pragma once

#include <QtGlobal>

namespace lulib {

// Keep-alive of one connected TCP socket: turned on or off, the idle time
// before the first probe and the interval between probes in milliseconds
// (rounded to whole seconds, at least 1 s, as Linux counts them). The number
// of probes before the connection counts as lost is left to the system.
// A descriptor of -1 does nothing and succeeds. False when a setting fails.
bool SetTcpKeepAlive(qintptr socketDescriptor, bool on, quint32 keepAliveTimeMs, quint32 keepAliveIntervalMs);

} // namespace lulib
