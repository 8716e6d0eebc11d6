#pragma once

#include "interfaces/IVirtual.h"

#include <QByteArray>
#include <QObject>

namespace lulib {

// A byte stream to a device (serial line or TCP connection). The controller,
// the request helpers, discovery and the client's tools use it without
// knowing which kind it is. All times are in seconds.
class IConnection : public QObject, public IVirtual
{
public:
    // Open the stream; true when it is open afterwards.
    virtual bool Open(double timeoutSeconds) = 0;
    // Close the stream, waiting at most the given time where the transport must wait.
    virtual void Close(double timeoutSeconds) = 0;
    // The stream is open (for TCP: connected).
    virtual bool IsOpen() = 0;
    // Bytes that can be read now without waiting.
    virtual qint64 BytesAvailable() = 0;
    // Wait until bytes can be read; true when bytes arrived.
    virtual bool WaitForReadyRead(double seconds) = 0;
    // Wait until written bytes have left.
    virtual bool WaitForBytesWritten(double seconds) = 0;
    // Up to maxSize bytes of the input, left in the input.
    virtual QByteArray Peek(qint64 maxSize) = 0;
    // Up to maxSize bytes, removed from the input.
    virtual QByteArray Read(qint64 maxSize) = 0;
    // Everything that can be read now, removed from the input.
    virtual QByteArray ReadAll() = 0;
    // Write data, then Flush; the number of bytes written, or -1.
    virtual qint64 Write(const QByteArray data) = 0;
    // Push buffered output towards the device.
    virtual bool Flush() = 0;
};

} // namespace lulib
