#pragma once

#include "SimCommandLine.h"

#include <QString>

#include <memory>
#include <vector>

namespace lulib::sim {

class CSerialDeviceSim;
class CSimLogFile;
class CUpdatableNetworkDeviceSim;

// The controllers of one run of the program: each request of the command line
// becomes a running simulator named MODEL-N (N its place on the command line,
// from 1), which is also a network controller's user-defined name. Serial
// ones get their symlink. The network family, on the network and on a serial
// line, also takes a firmware update (SimFirmware). Stop (or the destructor)
// stops every device and removes the links it made.
class CSimDeviceSet
{
public:
    CSimDeviceSet();
    ~CSimDeviceSet();

    CSimDeviceSet(const CSimDeviceSet&) = delete;
    CSimDeviceSet& operator=(const CSimDeviceSet&) = delete;

    // Starts every device in order, logging what each receives to log (may
    // be null). False, with the reason in error and nothing left running,
    // when one cannot start.
    bool Start(const QList<SimDeviceRequest>& requests, CSimLogFile* log, QString& error);
    void Stop();

private:
    struct Link
    {
        QString path;
        QString target;
    };

    bool StartNetwork(const SimDeviceRequest& request, int number, CSimLogFile* log, QString& error);
    bool StartSerial(const SimDeviceRequest& request, int number, CSimLogFile* log, QString& error);
    bool MakeLink(const QString& path, const QString& target, QString& error);

    std::vector<std::unique_ptr<CUpdatableNetworkDeviceSim>> m_networkDevices;
    std::vector<std::unique_ptr<CSerialDeviceSim>> m_serialDevices;
    std::vector<Link> m_links;
};

} // namespace lulib::sim
