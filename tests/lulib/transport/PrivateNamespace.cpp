/*
 * Tells the test namespace apart: false as soon as an interface other than lo, v0 or v1 shows up;
 * otherwise true only when some interface carries 10.77.0.1. RunIp runs ip and succeeds only on
 * exit status 0.
 */
#include "PrivateNamespace.h"

#include <QHostAddress>
#include <QNetworkInterface>
#include <QProcess>

namespace lulib::test {

bool InPrivateNamespace()
{
    bool testAddress = false;
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& networkInterface : interfaces) {
        const QString name = networkInterface.name();
        if (name != "lo" && name != "v0" && name != "v1")
            return false;
        for (const QNetworkAddressEntry& entry : networkInterface.addressEntries())
            testAddress = testAddress || entry.ip() == QHostAddress("10.77.0.1");
    }
    return testAddress;
}

bool RunIp(const QStringList& arguments)
{
    return QProcess::execute("ip", arguments) == 0;
}

} // namespace lulib::test
