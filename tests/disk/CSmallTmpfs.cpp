/*
 * Mounts a small tmpfs on a fresh temporary folder, but only after checking that the process has a
 * mount namespace apart from its parent's and from process 1's, so the mount stays out of the rest
 * of the machine. Fill writes a filler file until the file system answers ENOSPC, and FillLeaving
 * then cuts whole blocks off that file. MakeReadOnly remounts it read-only. The destructor
 * detaches the mount before the folder member goes, so the folder that gets removed is the empty
 * mount point.
 */
#include "CSmallTmpfs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace lulib::test {

namespace {

constexpr int kBlockWrite = 4096;

// The mount namespace of a process: 0 when it cannot be seen.
ino_t MountNamespaceOf(const QByteArray& process)
{
    // A namespace is known by the inode of its /proc link, and two processes share one when those
    // inodes match.
    struct stat status {};
    return ::stat(("/proc/" + process + "/ns/mnt").constData(), &status) == 0 ? status.st_ino : 0;
}

bool WriteUntilFull(int fd, qint64 chunk, qint64 boundBytes)
{
    const QByteArray bytes(int(chunk), 'f');
    for (qint64 total = 0; total <= boundBytes; total += chunk) {
        // A write that moves fewer bytes than asked ends the loop, and it counts as full only when
        // errno is ENOSPC; if ENOSPC never comes, the bound ends the loop with a failure.
        if (::write(fd, bytes.constData(), size_t(chunk)) != chunk)
            return errno == ENOSPC;
    }
    return false;
}

} // namespace

bool InPrivateMountNamespace(QString* reason)
{
    const ino_t own = MountNamespaceOf("self");
    const ino_t parent = MountNamespaceOf(QByteArray::number(qint64(::getppid())));
    const ino_t init = MountNamespaceOf("1");
    // The parent's and process 1's namespaces may not both be unreadable; an unreadable one reads
    // as 0, which always differs from a nonzero own.
    const bool privateOne = own != 0 && (parent != 0 || init != 0) && own != parent && own != init;
    if (!privateOne && reason)
        *reason = QStringLiteral("not in a private mount namespace: run inside tests/mountns-run.sh");
    return privateOne;
}

CSmallTmpfs::CSmallTmpfs(qint64 sizeBytes, int inodes)
{
    if (!InPrivateMountNamespace(&m_reason))
        return;
    if (!m_folder.isValid()) {
        m_reason = QStringLiteral("no folder to mount on: %1").arg(m_folder.errorString());
        return;
    }
    // The mode option sets the permissions of the tmpfs's root, and these stand in for the
    // folder's own while it is mounted.
    QByteArray options = "size=" + QByteArray::number(sizeBytes) + ",mode=0755";
    if (inodes > 0)
        options += ",nr_inodes=" + QByteArray::number(inodes);
    if (::mount("lulib-test", QFile::encodeName(m_folder.path()).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                options.constData()) != 0) {
        m_reason = QStringLiteral("mounting a tmpfs failed: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        return;
    }
    m_mounted = true;
}

CSmallTmpfs::~CSmallTmpfs()
{
    if (m_mounted)
        ::umount2(QFile::encodeName(m_folder.path()).constData(), MNT_DETACH);
}

bool CSmallTmpfs::IsMounted(QString* reason) const
{
    if (!m_mounted && reason)
        *reason = m_reason;
    return m_mounted;
}

QString CSmallTmpfs::Path() const
{
    return m_folder.path();
}

QString CSmallTmpfs::FilePath(const QString& name) const
{
    return m_folder.filePath(name);
}

bool CSmallTmpfs::Fill()
{
    if (!m_mounted)
        return false;
    const int fd = ::open(QFile::encodeName(FilePath(QString::fromLatin1(kFillerName))).constData(),
                          O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    // Blocks first, then single bytes for whatever a block did not take.
    const qint64 bound = FreeBytes() + kBlockWrite;
    const bool full = WriteUntilFull(fd, kBlockWrite, bound) && WriteUntilFull(fd, 1, kBlockWrite);
    ::close(fd);
    // Full only when statvfs also shows no blocks available.
    return full && FreeBytes() == 0;
}

bool CSmallTmpfs::FillLeaving(qint64 bytes)
{
    if (!Fill())
        return false;
    const QString filler = FilePath(QString::fromLatin1(kFillerName));
    struct statvfs disk {};
    if (::statvfs(QFile::encodeName(Path()).constData(), &disk) != 0 || disk.f_frsize == 0)
        return false;
    const qint64 block = qint64(disk.f_frsize);
    // Rounds the request up to whole blocks: 100 bytes with 4096-byte blocks gives back 4096.
    const qint64 given = (bytes + block - 1) / block * block;
    const qint64 size = QFileInfo(filler).size();
    // Fails when the filler holds less than the blocks asked for.
    return given <= size && ::truncate(QFile::encodeName(filler).constData(), size - given) == 0
           && FreeBytes() >= bytes;
}

bool CSmallTmpfs::MakeReadOnly()
{
    return m_mounted
           && ::mount(nullptr, QFile::encodeName(Path()).constData(), nullptr,
                      MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) == 0;
}

qint64 CSmallTmpfs::FreeBytes() const
{
    struct statvfs disk {};
    if (::statvfs(QFile::encodeName(Path()).constData(), &disk) != 0)
        return -1;
    return qint64(disk.f_bavail) * qint64(disk.f_frsize);
}

QStringList CSmallTmpfs::Entries() const
{
    QStringList names = QDir(Path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                               QDir::Name);
    names.removeAll(QString::fromLatin1(kFillerName));
    return names;
}

QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    QByteArray bytes = file.readAll();
    // An empty file reads as empty, not as null.
    if (bytes.isNull())
        bytes = QByteArray("");
    return bytes;
}

} // namespace lulib::test
