#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QString>

namespace lulib::bench {

// The read-all exchange of a network controller made by a plain blocking
// socket client: "+" and its answer, "RA" and the reply up to "A!", "-" and
// its answer. Milliseconds from the connected socket's first byte to the last
// answer; a negative value when the exchange failed.
double BareReadAllMs(const QHostAddress& address, quint16 port, int timeoutMs);

// The three exchanges of a serial-family read-all made by a plain client on
// the terminal device, each timed from its request to the end of its answer:
// "*" and "P#1", "GA" and the report up to its Y line, "PC" and "P#0".
struct SerialExchangeMs
{
    double probe = -1.0;
    double report = -1.0;
    double close = -1.0;
    bool Complete() const { return probe >= 0.0 && report >= 0.0 && close >= 0.0; }
};
SerialExchangeMs BareSerialReadAll(const QString& portName, const QByteArray& reportEnd, int timeoutMs);

} // namespace lulib::bench
