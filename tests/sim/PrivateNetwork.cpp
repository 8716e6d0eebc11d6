#include "PrivateNetwork.h"

#include <QNetworkInterface>
#include <QProcess>
#include <QStringList>
#include <QUdpSocket>

namespace lulib::sim {

namespace {

constexpr char kBlackHoleInterface[] = "lulibhole0";
constexpr char kBlackHoleCidr[] = "10.77.1.1/24";

bool RunIp(const QStringList& arguments)
{
    // Never through a shell: the arguments are passed as they are.
    QProcess process;
    process.start(QStringLiteral("ip"), arguments);
    if (!process.waitForFinished(5000))
        return false;
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

QString LoopbackHostAddress(const QHostAddress& address)
{
    return address.toString() + QStringLiteral("/32");
}

} // namespace

QHostAddress SimAddress(int index)
{
    return QHostAddress(QStringLiteral("10.77.0.%1").arg(10 + index));
}

QHostAddress BlackHoleAddress()
{
    return QHostAddress(QStringLiteral("10.77.1.50"));
}

bool InPrivateNetwork(QString* reason)
{
    bool hasTestAddress = false;
    const QHostAddress testAddress(QString::fromLatin1(kTestHostAddress));
    for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces()) {
        const bool loopback = iface.flags().testFlag(QNetworkInterface::IsLoopBack);
        if (!loopback && iface.name() != QLatin1String(kBlackHoleInterface)) {
            if (reason)
                *reason = QStringLiteral("interface %1 is not loopback: not a private network namespace").arg(iface.name());
            return false;
        }
        for (const QNetworkAddressEntry& entry : iface.addressEntries()) {
            if (entry.ip() == testAddress)
                hasTestAddress = true;
        }
    }
    if (!hasTestAddress && reason)
        *reason = QStringLiteral("test address %1 missing: run inside tests/netns-run.sh").arg(testAddress.toString());
    return hasTestAddress;
}

bool AddBlackHoleNetwork()
{
    if (!InPrivateNetwork())
        return false;
    const QString name = QString::fromLatin1(kBlackHoleInterface);
    for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces()) {
        if (iface.name() == name)
            return true;
    }
    return RunIp({QStringLiteral("link"), QStringLiteral("add"), name, QStringLiteral("type"), QStringLiteral("ifb")})
           && RunIp({QStringLiteral("link"), QStringLiteral("set"), name, QStringLiteral("up")})
           && RunIp({QStringLiteral("addr"), QStringLiteral("add"), QString::fromLatin1(kBlackHoleCidr),
                     QStringLiteral("dev"), name});
}

bool MakeAddressLocal(const QHostAddress& address, bool& added)
{
    added = false;
    if (!InPrivateNetwork() || address.protocol() != QAbstractSocket::IPv4Protocol)
        return false;
    // A bind that works needs nothing added.
    QUdpSocket probe;
    if (probe.bind(address, 0))
        return true;
    added = RunIp({QStringLiteral("addr"), QStringLiteral("add"), LoopbackHostAddress(address), QStringLiteral("dev"),
                   QStringLiteral("lo")});
    return added;
}

void RemoveAddedAddress(const QHostAddress& address)
{
    if (InPrivateNetwork())
        RunIp({QStringLiteral("addr"), QStringLiteral("del"), LoopbackHostAddress(address), QStringLiteral("dev"),
               QStringLiteral("lo")});
}

} // namespace lulib::sim
