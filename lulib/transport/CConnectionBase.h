#pragma once

#include "IConnection.h"

class QIODevice;

namespace lulib {

// Reading, waiting and writing over the QIODevice of a concrete transport.
// The device is a member object of the transport, which constructs it and
// passes its address here; it is not owned.
class CConnectionBase : public IConnection
{
public:
    explicit CConnectionBase(QIODevice* device);

    qint64 BytesAvailable() override;
    bool WaitForReadyRead(double seconds) override;
    bool WaitForBytesWritten(double seconds) override;
    QByteArray Peek(qint64 maxSize) override;
    QByteArray Read(qint64 maxSize) override;
    QByteArray ReadAll() override;
    qint64 Write(const QByteArray data) override;

    // Seconds as whole milliseconds, cut toward zero; never negative.
    static int SecondsToMilliseconds(double seconds);

protected:
    QIODevice* m_device;
};

} // namespace lulib
