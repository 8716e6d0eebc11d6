#pragma once

#include <QHostAddress>

namespace lulib::bench {

// The read-all exchange of a network controller made by a plain blocking
// socket client: "+" and its answer, "RA" and the reply up to "A!", "-" and
// its answer. Milliseconds from the connected socket's first byte to the last
// answer; a negative value when the exchange failed.
double BareReadAllMs(const QHostAddress& address, quint16 port, int timeoutMs);

} // namespace lulib::bench
