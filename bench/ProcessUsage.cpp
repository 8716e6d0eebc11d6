/*
 * Reads this process's CPU time from getrusage and its resident memory from the VmRSS line of
 * /proc/self/status. Each function returns 0 when its source is unavailable.
 */
#include "ProcessUsage.h"

#include <QByteArray>
#include <QFile>

#include <sys/resource.h>

namespace lulib::bench {

double ProcessCpuSeconds()
{
    rusage usage {};
    if (::getrusage(RUSAGE_SELF, &usage) != 0)
        return 0.0;
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double ResidentMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0.0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        // The value is in kB: "VmRSS:   12288 kB" gives 12288 / 1024 = 12 MB.
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0.0;
}

} // namespace lulib::bench
