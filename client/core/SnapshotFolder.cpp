#include "SnapshotFolder.h"

#include "FileDescriptor.h"

#include <QDir>
#include <QFile>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <optional>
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

// The names in the directory (not . and ..), nothing when it cannot be
// read to its end; the descriptor stays open.
std::optional<std::vector<std::string>> EntryNames(int directory)
{
    const int listed = ::dup(directory);
    if (listed < 0)
        return std::nullopt;
    DIR* listing = ::fdopendir(listed);
    if (!listing) {
        ::close(listed);
        return std::nullopt;
    }
    // The copy shares the descriptor's position, which an earlier listing left at the end.
    ::rewinddir(listing);
    std::vector<std::string> names;
    errno = 0;
    while (const dirent* entry = ::readdir(listing)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.emplace_back(entry->d_name);
    }
    const bool complete = errno == 0;
    ::closedir(listing);
    if (!complete)
        return std::nullopt;
    return names;
}

// Opens a folder inside parent for removal: never through a link, and only
// a folder of this user on the same file system (a mount inside stays).
int OpenOwnFolder(int parent, const char* name, dev_t device)
{
    const int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat status {};
    if (fd >= 0 && ::fstat(fd, &status) == 0 && status.st_uid == ::geteuid() && status.st_dev == device)
        return fd;
    if (fd >= 0)
        ::close(fd);
    return -1;
}

// True when everything inside the folder can go: each folder in it (at
// most kStaleFolderMaxDepth levels down) is this user's, on the same file
// system, and open to change by its owner. A link is an entry like a file:
// removed itself, never followed.
bool CanRemoveContents(int folder, dev_t device, int depth)
{
    struct stat status {};
    const mode_t ownerChanges = S_IWUSR | S_IXUSR;
    if (::fstat(folder, &status) != 0 || (::geteuid() != 0 && (status.st_mode & ownerChanges) != ownerChanges))
        return false;
    const std::optional<std::vector<std::string>> entries = EntryNames(folder);
    if (!entries)
        return false;
    for (const std::string& entry : *entries) {
        if (::fstatat(folder, entry.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
            return false;
        if (!S_ISDIR(status.st_mode))
            continue;
        if (depth >= kStaleFolderMaxDepth)
            return false;
        const CFileDescriptor inner(OpenOwnFolder(folder, entry.c_str(), device));
        if (inner.Get() < 0 || !CanRemoveContents(inner.Get(), device, depth + 1))
            return false;
    }
    return true;
}

// Removes everything inside the folder, deepest first; the entry named
// last (may be null) goes after all the others. Stops at the first failure.
bool RemoveContents(int folder, dev_t device, int depth, const char* last)
{
    const std::optional<std::vector<std::string>> entries = EntryNames(folder);
    if (!entries)
        return false;
    for (const std::string& entry : *entries) {
        if (last && entry == last)
            continue;
        struct stat status {};
        if (::fstatat(folder, entry.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
            return false;
        if (S_ISDIR(status.st_mode)) {
            if (depth >= kStaleFolderMaxDepth)
                return false;
            const CFileDescriptor inner(OpenOwnFolder(folder, entry.c_str(), device));
            if (inner.Get() < 0 || !RemoveContents(inner.Get(), device, depth + 1, nullptr)
                || ::unlinkat(folder, entry.c_str(), AT_REMOVEDIR) != 0)
                return false;
        } else if (::unlinkat(folder, entry.c_str(), 0) != 0) {
            return false;
        }
    }
    return !last || ::unlinkat(folder, last, 0) == 0;
}

bool RemoveIfStale(int tempDir, const std::string& name)
{
    // O_NOFOLLOW: a link of the folder's name is not a folder of ours.
    const CFileDescriptor folder(::openat(tempDir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat status {};
    if (folder.Get() < 0 || ::fstat(folder.Get(), &status) != 0 || status.st_uid != ::geteuid())
        return false;
    const dev_t device = status.st_dev;
    // No lock file: not a folder this program made, or one still being made.
    const CFileDescriptor lock(::openat(folder.Get(), kLockName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (lock.Get() < 0 || ::fstat(lock.Get(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    // Held: its run still goes. Taken here, it also keeps another run's
    // start from removing the folder at the same time.
    if (::flock(lock.Get(), LOCK_EX | LOCK_NB) != 0)
        return false;
    // Whole or not at all: what cannot all go stays as it is. The lock file
    // goes last, so a folder that a failure still left half removed is
    // found stale again by the next start.
    return CanRemoveContents(folder.Get(), device, 1) && RemoveContents(folder.Get(), device, 1, kLockName)
           && ::unlinkat(tempDir, name.c_str(), AT_REMOVEDIR) == 0;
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
    for (const std::string& name : EntryNames(tempDir.Get()).value_or(std::vector<std::string>())) {
        if (IsSnapshotFolderName(name.c_str()) && RemoveIfStale(tempDir.Get(), name))
            ++removed;
    }
    return removed;
}

} // namespace lulib
