#include "NetworkNamespace.h"

#include <QFile>

#include <fcntl.h>
#include <linux/nsfs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <optional>

namespace lulib::sim {

namespace {

// Far more generations than any process tree has.
constexpr int kMostAncestors = 1024;

struct NamespaceId
{
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const NamespaceId& other) const { return device == other.device && inode == other.inode; }
};

// The process's namespace of the kind ("net", "user"); nullopt with errno
// set when it cannot be read (the process has ended, or may not be looked
// into: another user's, or one outside this process's user namespace).
std::optional<NamespaceId> NamespaceOf(const QString& pid, const char* kind)
{
    struct stat status {};
    if (stat(QStringLiteral("/proc/%1/ns/%2").arg(pid, QLatin1String(kind)).toLocal8Bit().constData(), &status) != 0)
        return std::nullopt;
    return NamespaceId {status.st_dev, status.st_ino};
}

// The parent of the process, from the "PPid:" line of its status; 0 when
// there is none or it cannot be read.
pid_t ParentOf(pid_t pid)
{
    // Read in one go: a file of /proc reports no size, so QFile sees no end.
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.read(16384).split('\n')) {
        if (line.startsWith("PPid:"))
            return pid_t(line.mid(5).trimmed().toInt());
    }
    return 0;
}

QString Errno()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// True when the kernel gives this user namespace the map of every user id
// to itself, as it gives the machine's own one.
bool InInitialUserNamespace()
{
    QFile map(QStringLiteral("/proc/self/uid_map"));
    if (!map.open(QIODevice::ReadOnly))
        return true;
    return map.read(4096).simplified() == "0 0 4294967295";
}

// True when the network namespace belongs to this process's own user
// namespace and that is not the machine's: one a user made without
// privileges, as "unshare -rn" makes it. The machine's network namespace
// belongs to the machine's user namespace.
bool MadeInOwnUserNamespace()
{
    const int network = open("/proc/self/ns/net", O_RDONLY | O_CLOEXEC);
    if (network < 0)
        return false;
    // Refused (EPERM) when the owner lies outside this user namespace.
    const int owner = ioctl(network, NS_GET_USERNS);
    close(network);
    if (owner < 0)
        return false;
    struct stat ownerStatus {};
    const bool read = fstat(owner, &ownerStatus) == 0;
    close(owner);
    const std::optional<NamespaceId> ownUser = NamespaceOf(QStringLiteral("self"), "user");
    return read && ownUser && *ownUser == NamespaceId {ownerStatus.st_dev, ownerStatus.st_ino}
           && !InInitialUserNamespace();
}

// The decision itself, without the memory of earlier ones.
bool DecideSeparate(const NamespaceId& own, QString& reason)
{
    const std::optional<NamespaceId> machine = NamespaceOf(QStringLiteral("1"), "net");
    const QString machineError = machine ? QString() : Errno();
    if (machine && *machine == own) {
        reason = QStringLiteral("this is the network namespace of PID 1, the machine's own");
        return false;
    }
    const QString machineNote =
        machine ? QString() : QStringLiteral(" (PID 1's namespace cannot be read: %1)").arg(machineError);
    pid_t ancestor = getppid();
    for (int generation = 0; generation < kMostAncestors && ancestor > 0; ++generation) {
        const std::optional<NamespaceId> theirs = NamespaceOf(QString::number(ancestor), "net");
        if (!theirs) {
            // Nor can a process in a user namespace of its own look out of it.
            const QString error = Errno();
            if (MadeInOwnUserNamespace())
                return true;
            reason = QStringLiteral("the network namespace of process %1, which this one descends from, cannot be "
                                    "read (%2), and this one was not made in a user namespace of its own%3")
                         .arg(QString::number(ancestor), error, machineNote);
            return false;
        }
        if (!(*theirs == own))
            return true;
        if (ancestor == 1)
            break;
        ancestor = ParentOf(ancestor);
    }
    reason = QStringLiteral("every process this one descends from runs in its network namespace: it is the one "
                            "they were started in%1")
                 .arg(machineNote);
    return false;
}

} // namespace

bool InSeparateNetworkNamespace(QString* reason)
{
    const std::optional<NamespaceId> own = NamespaceOf(QStringLiteral("self"), "net");
    if (!own) {
        if (reason)
            *reason = QStringLiteral("this process's network namespace cannot be read: %1").arg(Errno());
        return false;
    }
    static std::mutex lock;
    static std::optional<NamespaceId> separate;
    std::lock_guard<std::mutex> locker(lock);
    if (separate && *separate == *own)
        return true;
    QString why;
    if (!DecideSeparate(*own, why)) {
        if (reason)
            *reason = why;
        return false;
    }
    separate = own;
    return true;
}

} // namespace lulib::sim
