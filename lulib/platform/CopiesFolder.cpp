#include "CopiesFolder.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace lulib {

namespace {

constexpr mode_t kPrivateFolder = 0700;
// Below the state folder: each of them the user's own.
const char* const kOwnFolders[] = {"lulib", "old-copies"};

QByteArray HomeFolder()
{
    const QByteArray home = qgetenv("HOME");
    if (home.startsWith('/'))
        return home;
    std::vector<char> buffer(16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir
        && found->pw_dir[0] == '/')
        return QByteArray(found->pw_dir);
    return QByteArray();
}

// The user's state folder, as the desktop's base directories define it.
QByteArray StateFolder()
{
    const QByteArray state = qgetenv("XDG_STATE_HOME");
    if (state.startsWith('/'))
        return state;
    const QByteArray home = HomeFolder();
    return home.isEmpty() ? QByteArray() : home + "/.local/state";
}

// Makes a folder and those above it that are missing, each private.
bool MakeFolders(const QByteArray& path)
{
    if (::mkdir(path.constData(), kPrivateFolder) == 0 || errno == EEXIST)
        return true;
    const qsizetype slash = path.lastIndexOf('/');
    if (errno != ENOENT || slash <= 0)
        return false;
    return MakeFolders(path.left(slash)) && (::mkdir(path.constData(), kPrivateFolder) == 0 || errno == EEXIST);
}

// The folder 'name' in 'parent', made when missing; only when it is the
// user's own and no link.
int OpenOwnFolder(int parent, const char* name)
{
    if (::mkdirat(parent, name, kPrivateFolder) != 0 && errno != EEXIST)
        return -1;
    const int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat status {};
    if (fd >= 0 && ::fstat(fd, &status) == 0 && status.st_uid == ::geteuid()
        && ((status.st_mode & 07777) == kPrivateFolder || ::fchmod(fd, kPrivateFolder) == 0))
        return fd;
    if (fd >= 0)
        ::close(fd);
    return -1;
}

} // namespace

QByteArray CopiesFolderPath()
{
    QByteArray path = StateFolder();
    if (path.isEmpty())
        return path;
    for (const char* name : kOwnFolders)
        path += QByteArray("/") + name;
    return path;
}

int OpenCopiesFolder()
{
    const QByteArray state = StateFolder();
    if (state.isEmpty() || !MakeFolders(state))
        return -1;
    // The state folder is where the user's environment says; what lies below
    // it is checked step by step.
    int folder = ::open(state.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (const char* name : kOwnFolders) {
        if (folder < 0)
            return -1;
        const int below = OpenOwnFolder(folder, name);
        ::close(folder);
        folder = below;
    }
    return folder;
}

} // namespace lulib
