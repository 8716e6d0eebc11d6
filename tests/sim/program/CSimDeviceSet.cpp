#include "CSimDeviceSet.h"

#include "CSerialLuxDeviceSim.h"
#include "CSimLogFile.h"
#include "CUpdatableNetworkDeviceSim.h"
#include "CUpdatableSerialNetworkDeviceSim.h"
#include "LightheadImage.h"
#include "NetworkDeviceIdentity.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace lulib::sim {

namespace {

// What device number holds at the start: the Ethernet and high-power ones a
// lighthead that the host finds by its EEPROM signature, one circuit on each
// current output, its ID distinct per device.
NetworkDeviceState StartStateOf(const NetworkDeviceIdentity& identity, const QString& model, int number)
{
    NetworkDeviceState state = CNetworkProtocolSim::DefaultState(identity);
    if (model == QLatin1String("ENLUX") || model == QLatin1String("HVLUX")) {
        QByteArray id = QByteArray::fromHex("2353494D00000000");
        id[7] = char(number & 0xFF);
        test::MakeLightheadImage(id, QList<int>(identity.currentOutputs, 1)).ApplyTo(state);
    }
    return state;
}

// The identity of device number: its own serial number; a network device on
// its address, a serial one (which has none) on 10.77.0.(10 + number).
NetworkDeviceIdentity IdentityOf(const SimDeviceRequest& request, int number, const QString& name)
{
    NetworkDeviceIdentity identity = MakeNetworkDevice(number, request.model);
    if (request.network)
        identity.address = request.address;
    identity.userDefinedName = name;
    return identity;
}

ReceivedLog::Tap TapFor(CSimLogFile* log, const QString& name)
{
    if (!log)
        return ReceivedLog::Tap();
    return [log, name](const QByteArray& entry) { log->Append(name, entry); };
}

} // namespace

CSimDeviceSet::CSimDeviceSet() = default;

CSimDeviceSet::~CSimDeviceSet()
{
    Stop();
}

bool CSimDeviceSet::Start(const QList<SimDeviceRequest>& requests, CSimLogFile* log, QString& error)
{
    for (int i = 0; i < requests.size(); ++i) {
        const SimDeviceRequest& request = requests.at(i);
        const bool started = request.network ? StartNetwork(request, i + 1, log, error)
                                             : StartSerial(request, i + 1, log, error);
        if (!started) {
            Stop();
            return false;
        }
    }
    return true;
}

bool CSimDeviceSet::StartNetwork(const SimDeviceRequest& request, int number, CSimLogFile* log, QString& error)
{
    const QString name = QStringLiteral("%1-%2").arg(request.model).arg(number);
    const NetworkDeviceIdentity identity = IdentityOf(request, number, name);
    auto device = std::make_unique<CUpdatableNetworkDeviceSim>(identity);
    device->SetState(StartStateOf(identity, request.model, number));
    device->SetReceiveTap(TapFor(log, name));
    if (!device->Start()) {
        error = QStringLiteral("%1: cannot listen on %2 (UDP 30311 and 16388, TCP 30313)")
                    .arg(name, request.address.toString());
        return false;
    }
    m_networkDevices.push_back(std::move(device));
    return true;
}

bool CSimDeviceSet::StartSerial(const SimDeviceRequest& request, int number, CSimLogFile* log, QString& error)
{
    const QString name = QStringLiteral("%1-%2").arg(request.model).arg(number);
    std::unique_ptr<CSerialDeviceSim> device;
    if (request.model == QLatin1String("LU1") || request.model == QLatin1String("LU6")) {
        device = std::make_unique<CSerialLuxDeviceSim>(request.model.toLatin1());
    } else {
        const NetworkDeviceIdentity identity = IdentityOf(request, number, name);
        auto networkDevice = std::make_unique<CUpdatableSerialNetworkDeviceSim>(identity);
        networkDevice->SetState(StartStateOf(identity, request.model, number));
        device = std::move(networkDevice);
    }
    device->SetReceiveTap(TapFor(log, name));
    if (!device->Start()) {
        error = QStringLiteral("%1: cannot make a pseudo-terminal").arg(name);
        return false;
    }
    if (!MakeLink(request.link, device->PortName(), error)) {
        error = QStringLiteral("%1: %2").arg(name, error);
        return false;
    }
    m_serialDevices.push_back(std::move(device));
    return true;
}

bool CSimDeviceSet::MakeLink(const QString& path, const QString& target, QString& error)
{
    const QByteArray linkPath = QFile::encodeName(path);
    const QByteArray targetPath = QFile::encodeName(target);
    struct stat existing {};
    // A link left by an earlier run that was killed is replaced; anything
    // else at that path is not ours to remove.
    if (::lstat(linkPath.constData(), &existing) == 0) {
        if (!S_ISLNK(existing.st_mode)) {
            error = QStringLiteral("%1 exists and is not a symlink").arg(path);
            return false;
        }
        ::unlink(linkPath.constData());
    }
    // The folder of the link may be new to the caller's run (/tmp/x/lu1).
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (::symlink(targetPath.constData(), linkPath.constData()) != 0) {
        error = QStringLiteral("cannot link %1 to %2: %3").arg(path, target, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    m_links.push_back({ path, target });
    return true;
}

void CSimDeviceSet::Stop()
{
    m_networkDevices.clear();
    m_serialDevices.clear();
    // Only a link that still points where this run put it.
    for (const Link& link : m_links) {
        if (QFile::symLinkTarget(link.path) == link.target)
            QFile::remove(link.path);
    }
    m_links.clear();
}

} // namespace lulib::sim
