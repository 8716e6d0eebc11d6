/*
 * Runs the ip tool; true only when it exits with status 0.
 */
#include "IpCommand.h"

#include <QProcess>

namespace lulib::test {

bool RunIp(const QStringList& arguments)
{
    return QProcess::execute("ip", arguments) == 0;
}

} // namespace lulib::test
