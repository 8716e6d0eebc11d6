#pragma once

#include <QHostAddress>
#include <QString>
#include <QStringList>

namespace lulib::sim {

// The test network inside the private namespace that tests/netns-run.sh makes:
// 10.77.0.1/24 on loopback. The kernel treats the whole /24 as local there,
// so every simulator can bind an address of its own without further set-up,
// and a broadcast sent from 10.77.0.1 loops back to every listener.
inline constexpr const char* kTestHostAddress = "10.77.0.1";
inline constexpr const char* kTestNetmask = "255.255.255.0";

// The address of simulated device number index (0 is 10.77.0.10).
QHostAddress SimAddress(int index);

// True only inside a private network namespace: by the kernel's identity of
// namespaces one made below a process this one descends from and not the
// machine's (InSeparateNetworkNamespace), holding only interfaces that lead
// nowhere else (loopback, the black hole below, veth pairs with both ends
// inside), as the kernel reports their kinds, whatever they are called, and
// with the test address present. Everything that broadcasts or changes
// interfaces checks this first, so a test run by mistake in the host's
// namespace refuses instead of sending.
bool InPrivateNetwork(QString* reason = nullptr);

// Adds a network whose packets vanish (an ifb interface, which drops what it
// is given) inside the private namespace: a connect to any address of
// 10.77.1.0/24 but 10.77.1.1 is never answered. False outside the namespace
// or when the interface cannot be made.
bool AddBlackHoleNetwork();
// An address on the black-hole network.
QHostAddress BlackHoleAddress();

// Makes the address one the namespace's own sockets can bind, for a
// simulated controller that takes it: an address of the test network is
// already; any other is added to loopback (as address/32), only inside the
// private namespace. added tells whether it was added here. False outside
// the namespace or when it cannot be added.
bool MakeAddressLocal(const QHostAddress& address, bool& added);
// Takes back an address that MakeAddressLocal added.
void RemoveAddedAddress(const QHostAddress& address);

// Runs "ip" with the arguments, never through a shell, waiting at most 5 s;
// true when it succeeded. For changes inside the private namespace only:
// the caller checks InPrivateNetwork first.
bool RunIp(const QStringList& arguments);

} // namespace lulib::sim
