#pragma once

#include <QHostAddress>
#include <QList>
#include <QString>
#include <QStringList>

namespace lulib::sim {

// One simulated controller the program is asked for.
struct SimDeviceRequest
{
    bool network = false;   // true: on an address; false: on a pseudo-terminal
    QString model;          // "ENLUX", "ENLU4", "HVLUX", "LU1" or "LU6"
    QHostAddress address;   // network: where it answers discovery and commands
    QString link;           // serial: the symlink made to the pty's slave path
};

struct SimCommandLine
{
    QList<SimDeviceRequest> devices;   // in the order given
    QString logFile;                   // empty: no log
    bool help = false;
};

// The arguments after the program name. False, with the reason in error,
// when an option is unknown, lacks its value, names a model the option does
// not take, an address that is not IPv4 or an address or link given twice.
bool ParseSimCommandLine(const QStringList& arguments, SimCommandLine& commandLine, QString& error);

QString SimUsage();

} // namespace lulib::sim
