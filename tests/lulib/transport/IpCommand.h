#pragma once

#include <QStringList>

namespace lulib::test {

// Runs "ip" with the arguments; true when it succeeded. Only inside the
// private network namespace (sim::InPrivateNetwork).
bool RunIp(const QStringList& arguments);

} // namespace lulib::test
