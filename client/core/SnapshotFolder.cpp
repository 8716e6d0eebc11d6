#include "SnapshotFolder.h"

#include "FileDescriptor.h"

#include <QDir>
#include <QFile>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lulib {

namespace {

const char kNamePrefix[] = "LuLibClient-";
const int kRandomPartLength = 6;   // QTemporaryDir's XXXXXX
const char kLockName[] = "run.lock";
const char kNewLockName[] = "run.lock.new";

bool IsSnapshotFolderName(const char* name)
{
    const size_t prefixLength = std::strlen(kNamePrefix);
    if (std::strncmp(name, kNamePrefix, prefixLength) != 0 || std::strlen(name) != prefixLength + kRandomPartLength)
        return false;
    for (const char* c = name + prefixLength; *c; ++c) {
        if (!std::isalnum(static_cast<unsigned char>(*c)))
            return false;
    }
    return true;
}

// The names in the directory (not . and ..); the descriptor stays open.
std::vector<std::string> EntryNames(int directory)
{
    std::vector<std::string> names;
    const int listed = ::dup(directory);
    if (listed < 0)
        return names;
    DIR* listing = ::fdopendir(listed);
    if (!listing) {
        ::close(listed);
        return names;
    }
    while (const dirent* entry = ::readdir(listing)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.emplace_back(entry->d_name);
    }
    ::closedir(listing);
    return names;
}

bool RemoveIfStale(int tempDir, const std::string& name)
{
    // O_NOFOLLOW: a link of the folder's name is not a folder of ours.
    const CFileDescriptor folder(::openat(tempDir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat status {};
    if (folder.Get() < 0 || ::fstat(folder.Get(), &status) != 0 || status.st_uid != ::geteuid())
        return false;
    // No lock file: not a folder this program made, or one still being made.
    const CFileDescriptor lock(::openat(folder.Get(), kLockName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (lock.Get() < 0 || ::fstat(lock.Get(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    // Held: its run still goes. Taken here, it also keeps another run's
    // start from removing the folder at the same time.
    if (::flock(lock.Get(), LOCK_EX | LOCK_NB) != 0)
        return false;
    // unlinkat removes a link itself, never its target; a directory inside
    // (this program makes none) stays, and the folder with it.
    for (const std::string& entry : EntryNames(folder.Get()))
        ::unlinkat(folder.Get(), entry.c_str(), 0);
    return ::unlinkat(tempDir, name.c_str(), AT_REMOVEDIR) == 0;
}

} // namespace

CSnapshotFolder::CSnapshotFolder()
    : m_dir(QDir::tempPath() + QLatin1Char('/') + QLatin1String(kNamePrefix)
            + QString(kRandomPartLength, QLatin1Char('X')))
{
    if (!m_dir.isValid())
        return;
    // Locked under another name first, so that no start of another run
    // ever finds the lock file unlocked while this run lives. Held open
    // read-only: a lock needs no write access, and a file open for writing
    // would keep its file system from being made read-only.
    const QByteArray newLock = QFile::encodeName(m_dir.filePath(QLatin1String(kNewLockName)));
    const int fd = ::open(newLock.constData(), O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0
        || ::rename(newLock.constData(), QFile::encodeName(m_dir.filePath(QLatin1String(kLockName))).constData()) != 0) {
        ::close(fd);
        ::unlink(newLock.constData());
        return;
    }
    m_lockFd = fd;
}

CSnapshotFolder::~CSnapshotFolder()
{
    m_dir.remove();
    if (m_lockFd >= 0)
        ::close(m_lockFd);
}

int RemoveStaleSnapshotFolders()
{
    const CFileDescriptor tempDir(
        ::open(QFile::encodeName(QDir::tempPath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (tempDir.Get() < 0)
        return 0;
    int removed = 0;
    for (const std::string& name : EntryNames(tempDir.Get())) {
        if (IsSnapshotFolderName(name.c_str()) && RemoveIfStale(tempDir.Get(), name))
            ++removed;
    }
    return removed;
}

} // namespace lulib
