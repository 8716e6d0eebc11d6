#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace lulib::sim {

// A network interface of this process's network namespace, as the kernel
// reports it over rtnetlink, not as its name suggests.
struct NetworkLink
{
    QString name;
    QString kind;               // "veth", "ifb", ...; empty for a device without one (loopback, a real NIC)
    bool loopback = false;
    bool peerElsewhere = false; // its other end (a veth's peer) lies in another network namespace
};

// Every interface of this process's network namespace; nullopt, with the
// reason, when the kernel cannot be asked.
std::optional<QList<NetworkLink>> ListNetworkLinks(QString* error = nullptr);

} // namespace lulib::sim
