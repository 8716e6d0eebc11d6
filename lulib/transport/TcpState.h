#pragma once

namespace lulib {

// The connection-state value that a CTcpSocket signals to its controller.
// It is only ever emitted with the unconnected socket state (0); receivers
// do not look at it.
typedef int TCP_STATE;

} // namespace lulib
