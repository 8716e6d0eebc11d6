/*
 * Decides whether the tests run in a private network namespace, and changes that namespace with
 * the ip tool. InPrivateNetwork checks, in order, that the namespace is separate from the
 * machine's, that IsTestLink allows every interface the kernel lists, and that the test address is
 * present. AddBlackHoleNetwork, MakeAddressLocal and RemoveAddedAddress each check it again before
 * calling RunIp, so they change nothing outside such a namespace.
 */
#include "PrivateNetwork.h"

#include "NetworkLinks.h"
#include "NetworkNamespace.h"

#include <QNetworkInterface>
#include <QProcess>
#include <QStringList>
#include <QUdpSocket>

namespace lulib::sim {

namespace {

constexpr char kBlackHoleInterface[] = "lulibhole0";
constexpr char kBlackHoleCidr[] = "10.77.1.1/24";

// Loopback, and what the tests add: the black hole (an ifb interface drops
// what it is given) and veth pairs with both ends here. A veth whose other
// end lies in another namespace could carry traffic anywhere, whatever
// either end is called.
bool IsTestLink(const NetworkLink& link, QString& reason)
{
    // A loopback or ifb link passes whatever it is called; a veth passes only with its peer in
    // this namespace.
    if (link.loopback || link.kind == QLatin1String("ifb")
        || (link.kind == QLatin1String("veth") && !link.peerElsewhere))
        return true;
    if (link.peerElsewhere)
        reason = QStringLiteral("interface %1 (%2) leads into another network namespace").arg(link.name, link.kind);
    else if (link.kind.isEmpty())
        reason = QStringLiteral("interface %1 is a device that is not loopback").arg(link.name);
    else
        reason = QStringLiteral("interface %1 (%2) is none the tests make").arg(link.name, link.kind);
    return false;
}

QString LoopbackHostAddress(const QHostAddress& address)
{
    return address.toString() + QStringLiteral("/32");
}

} // namespace

bool RunIp(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("ip"), arguments);
    // A run that takes longer than 5000 ms counts as failed, and so does a crash or a nonzero exit
    // code.
    if (!process.waitForFinished(5000))
        return false;
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

QHostAddress SimAddress(int index)
{
    // Index 5 gives 10.77.0.15.
    return QHostAddress(QStringLiteral("10.77.0.%1").arg(10 + index));
}

QHostAddress BlackHoleAddress()
{
    return QHostAddress(QStringLiteral("10.77.1.50"));
}

bool InPrivateNetwork(QString* reason)
{
    const auto refuse = [reason](const QString& why) {
        if (reason)
            *reason = why + QStringLiteral(": not a private network namespace");
        return false;
    };
    QString why;
    if (!InSeparateNetworkNamespace(&why))
        return refuse(why);
    const std::optional<QList<NetworkLink>> links = ListNetworkLinks(&why);
    if (!links)
        return refuse(why);
    for (const NetworkLink& link : *links) {
        if (!IsTestLink(link, why))
            return refuse(why);
    }
    const QHostAddress testAddress(QString::fromLatin1(kTestHostAddress));
    if (!QNetworkInterface::allAddresses().contains(testAddress)) {
        if (reason)
            *reason = QStringLiteral("test address %1 missing: run inside tests/netns-run.sh").arg(testAddress.toString());
        return false;
    }
    return true;
}

bool AddBlackHoleNetwork()
{
    if (!InPrivateNetwork())
        return false;
    const QString name = QString::fromLatin1(kBlackHoleInterface);
    // An interface of that name means the network was added earlier, so nothing is run again.
    for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces()) {
        if (iface.name() == name)
            return true;
    }
    // The three ip steps run in order and stop at the first failure; an interface made before a
    // later step fails is left in place.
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
    // Port 0 lets the kernel pick any free port; only whether the address can be bound matters.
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
