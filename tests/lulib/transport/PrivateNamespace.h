#pragma once

#include <QStringList>

namespace lulib::test {

// True only inside the private network namespace of tests/netns-run.sh: the
// test address 10.77.0.1 is there and every interface is loopback or one of
// the veth pair these tests add. Tests that bind broadcast sockets refuse to
// run anywhere else.
bool InPrivateNamespace();

// Runs "ip" with the arguments; true when it succeeded.
bool RunIp(const QStringList& arguments);

} // namespace lulib::test
