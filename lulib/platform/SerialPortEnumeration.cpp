#include "SerialPortEnumeration.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lulib {

namespace {

const int kMaxSerialPorts = 255;
const char kPortListVariable[] = "LULIB_SERIAL_PORTS";
const char kTtyClassDir[] = "/sys/class/tty";

// ttyUSB2 before ttyUSB10: the name's letters, then its number.
bool PortNameLess(const QString& a, const QString& b)
{
    auto split = [](const QString& name, QString& stem, qint64& number) {
        int digits = name.size();
        while (digits > 0 && name.at(digits - 1).isDigit())
            --digits;
        stem = name.left(digits);
        bool ok = false;
        number = name.mid(digits).toLongLong(&ok);
        if (!ok)
            number = -1;
    };
    QString stemA, stemB;
    qint64 numberA = 0, numberB = 0;
    split(a, stemA, numberA);
    split(b, stemB, numberB);
    if (stemA != stemB)
        return stemA < stemB;
    if (numberA != numberB)
        return numberA < numberB;
    return a < b;
}

// A tty of the serial core reports its UART type; 0 means no UART answers at
// that address (the placeholder ttyS ports of a PC). Other ttys with a device
// behind them (USB and ACM adapters) have no such attribute.
bool HasSerialHardware(const QString& ttyDir)
{
    if (!QFileInfo::exists(ttyDir + QStringLiteral("/device")))
        return false;
    QFile type(ttyDir + QStringLiteral("/type"));
    if (!type.open(QIODevice::ReadOnly))
        return true;
    bool ok = false;
    const int uartType = type.readAll().trimmed().toInt(&ok);
    return ok && uartType != 0;
}

QStringList SystemSerialPorts()
{
    QStringList names = QDir(QString::fromLatin1(kTtyClassDir))
                            .entryList(QDir::Dirs | QDir::System | QDir::NoDotAndDotDot);
    std::sort(names.begin(), names.end(), PortNameLess);
    QStringList ports;
    for (const QString& name : names) {
        if (ports.size() >= kMaxSerialPorts)
            break;
        const QString devicePath = QStringLiteral("/dev/") + name;
        if (HasSerialHardware(QString::fromLatin1(kTtyClassDir) + QLatin1Char('/') + name)
            && QFileInfo::exists(devicePath))
            ports.append(devicePath);
    }
    return ports;
}

} // namespace

bool IsSerialDevice(const QString& devicePath)
{
    const QByteArray path = QFile::encodeName(devicePath);
    struct stat status {};
    if (path.isEmpty() || ::stat(path.constData(), &status) != 0 || !S_ISCHR(status.st_mode))
        return false;
    const int fd = ::open(path.constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    // A device that does not open (held exclusively, guarded, a UART that
    // fails) may well be a serial port: only what is plainly none counts.
    if (fd < 0)
        return true;
    const bool terminal = ::isatty(fd) == 1;
    ::close(fd);
    return terminal;
}

QStringList EnumerateSerialPorts()
{
    if (!qEnvironmentVariableIsSet(kPortListVariable))
        return SystemSerialPorts();
    QStringList ports = qEnvironmentVariable(kPortListVariable).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    if (ports.size() > kMaxSerialPorts)
        ports.erase(ports.begin() + kMaxSerialPorts, ports.end());
    return ports;
}

} // namespace lulib
