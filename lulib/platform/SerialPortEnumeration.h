#pragma once

#include <QStringList>

namespace lulib {

// The serial ports of this machine as device paths (/dev/ttyUSB0), in a
// stable order, at most 255: USB and ACM adapters and the other ports with a
// device behind them, built-in UART ports only when a UART is present. When
// LULIB_SERIAL_PORTS is set, its colon-separated paths are the list instead,
// in the order given (empty: no ports). No port is opened.
QStringList EnumerateSerialPorts();

// Whether the path could name a serial port: false for a missing path, a
// file or directory, and a device that opens but is no terminal. A device
// that does not open (held by another program, for one) counts as a port.
bool IsSerialDevice(const QString& devicePath);

} // namespace lulib
