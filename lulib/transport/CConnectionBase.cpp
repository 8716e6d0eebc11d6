#include "CConnectionBase.h"

#include <QIODevice>

#include <limits>

namespace lulib {

CConnectionBase::CConnectionBase(QIODevice* device)
    : m_device(device)
{
}

int CConnectionBase::SecondsToMilliseconds(double seconds)
{
    const double ms = seconds * 1000.0;
    // Qt reads a negative wait as "wait forever"; NaN and huge values would
    // make the conversion undefined.
    if (!(ms > 0.0))
        return 0;
    if (ms >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return static_cast<int>(ms);
}

qint64 CConnectionBase::BytesAvailable()
{
    return m_device->bytesAvailable();
}

bool CConnectionBase::WaitForReadyRead(double seconds)
{
    return m_device->waitForReadyRead(SecondsToMilliseconds(seconds));
}

bool CConnectionBase::WaitForBytesWritten(double seconds)
{
    return m_device->waitForBytesWritten(SecondsToMilliseconds(seconds));
}

// A closed device gives what Qt would give it (nothing, or -1 for a write),
// without a warning for every poll of a lost connection.

QByteArray CConnectionBase::Peek(qint64 maxSize)
{
    return m_device->isOpen() ? m_device->peek(maxSize) : QByteArray();
}

QByteArray CConnectionBase::Read(qint64 maxSize)
{
    return m_device->isOpen() ? m_device->read(maxSize) : QByteArray();
}

QByteArray CConnectionBase::ReadAll()
{
    return m_device->isOpen() ? m_device->readAll() : QByteArray();
}

qint64 CConnectionBase::Write(const QByteArray data)
{
    const qint64 written = m_device->isOpen() ? m_device->write(data.constData(), data.size()) : -1;
    Flush();
    return written;
}

} // namespace lulib
