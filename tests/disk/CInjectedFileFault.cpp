// This file defines the C library's own calls; its checked forms would
// define some of them as inline wrappers.
#undef _FORTIFY_SOURCE
#include "CInjectedFileFault.h"

#include <QFile>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace lulib::test {

namespace {

// The one fault armed at a time, shared by every interposed call and guarded by g_lock; written
// and injected count across all calls of the fault's kind.
struct Armed
{
    FileCallFault fault;
    dev_t device = 0;
    ino_t inode = 0;
    std::vector<std::string> copyFolders;  // each ending in '/'
    bool noUnnamedFiles = false;
    qint64 written = 0;
    int injected = 0;
    bool spent = false;
};

// Read without the lock, so a call made while nothing is armed never takes the mutex.
std::atomic<bool> g_armed{false};
std::mutex g_lock;
Armed g_state;

// RTLD_NEXT finds the next definition after this program's own, which is the C library's; each
// wrapper keeps the result in a static on its first call.
template <class Function> Function Next(const char* name)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

bool IsOfTheFault(int fd)
{
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    const bool theFile = status.st_dev == g_state.device && status.st_ino == g_state.inode;
    // For TheFile only the saved inode counts. For ACopy the saved inode never counts, even inside
    // a copies folder, and everything else is decided by its path.
    if (g_state.fault.file == FaultyFile::TheFile || theFile)
        return theFile && g_state.fault.file == FaultyFile::TheFile;
    char place[PATH_MAX];
    // The descriptor's link in /proc gives the resolved path, which is why the copies folders were
    // resolved with realpath as well.
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t length = ::readlink(link.c_str(), place, sizeof place - 1);
    if (length <= 0)
        return false;
    const std::string path(place, size_t(length));
    // The trailing '/' keeps folder /a/b from matching a file in /a/bc.
    for (const std::string& folder : g_state.copyFolders) {
        if (path.compare(0, folder.size(), folder) == 0)
            return true;
    }
    return false;
}

// How many of 'size' bytes a call may move, 0 for none, -1 when it fails.
ssize_t Allowed(int fd, FaultyCall call, size_t size)
{
    if (!g_armed.load())
        return ssize_t(size);
    std::lock_guard<std::mutex> lock(g_lock);
    if (g_state.spent || g_state.fault.call != call || !IsOfTheFault(fd))
        return ssize_t(size);
    // Example with afterBytes 10: a write of 6 passes (written 6); a write of 8 passes only 4, a
    // short write, which brings written to 10; the next write of any size fails.
    if (call == FaultyCall::Write && g_state.written + qint64(size) <= g_state.fault.afterBytes) {
        g_state.written += qint64(size);
        return ssize_t(size);
    }
    if (call == FaultyCall::Write && g_state.written < g_state.fault.afterBytes) {
        const qint64 through = g_state.fault.afterBytes - g_state.written;
        g_state.written += through;
        return ssize_t(through);
    }
    // Truncate and sync calls ask with size 0, so when they match they come straight here.
    ++g_state.injected;
    // A lasting fault never becomes spent, so every later matching call fails too.
    g_state.spent = !g_state.fault.lasting;
    return -1;
}

bool RefusesUnnamed(int flags)
{
    // O_TMPFILE shares a bit with O_DIRECTORY, so a call asks for an unnamed file only when all of
    // the O_TMPFILE bits are set.
    if ((flags & O_TMPFILE) != O_TMPFILE || !g_armed.load())
        return false;
    std::lock_guard<std::mutex> lock(g_lock);
    return g_state.noUnnamedFiles;
}

using WriteCall = ssize_t (*)(int, const void*, size_t);
using PositionalWriteCall = ssize_t (*)(int, const void*, size_t, off_t);
using TruncateCall = int (*)(int, off_t);
using SyncCall = int (*)(int);
using OpenAtCall = int (*)(int, const char*, int, ...);

// The bytes a write may pass on, -1 (with errno) when it fails.
ssize_t AllowedWrite(int fd, size_t size)
{
    const ssize_t allowed = Allowed(fd, FaultyCall::Write, size);
    if (allowed < 0)
        errno = EIO;
    return allowed;
}

// False (with errno) when the call fails.
bool Passes(int fd, FaultyCall call)
{
    if (Allowed(fd, call, 0) >= 0)
        return true;
    errno = EIO;
    return false;
}

int OpenAt(OpenAtCall next, int folder, const char* path, int flags, va_list more)
{
    // The mode argument is present only when the call may create a file, so it is read only then;
    // otherwise 0 is passed on.
    const mode_t mode = (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? mode_t(va_arg(more, int)) : 0;
    if (RefusesUnnamed(flags)) {
        // Open gives EOPNOTSUPP on a file system without unnamed files, so the caller goes the way
        // it would there.
        errno = EOPNOTSUPP;
        return -1;
    }
    return next(folder, path, flags, mode);
}

} // namespace

CInjectedFileFault::CInjectedFileFault(const FileCallFault& fault, const QString& path,
                                       const QStringList& copyFolders, bool noUnnamedFiles)
{
    struct stat status {};
    // The file must exist already; later calls are matched against its device and inode.
    if (::stat(QFile::encodeName(path).constData(), &status) != 0) {
        m_reason = QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(strerror(errno)));
        return;
    }
    std::lock_guard<std::mutex> lock(g_lock);
    // Starts from a fresh state, clearing the counts and the spent mark of an earlier fault, whose
    // destructor only disarmed it.
    g_state = Armed();
    g_state.fault = fault;
    g_state.device = status.st_dev;
    g_state.inode = status.st_ino;
    g_state.noUnnamedFiles = noUnnamedFiles;
    for (const QString& folder : copyFolders) {
        char real[PATH_MAX];
        // A folder made only by the save is named as it will be.
        const QByteArray name = QFile::encodeName(folder);
        g_state.copyFolders.push_back(std::string(::realpath(name.constData(), real) ? real : name.constData()) + "/");
    }
    m_armed = true;
    // Set last and still under the lock, so a call that sees the flag waits for the lock and then
    // finds the whole fault.
    g_armed = true;
}

CInjectedFileFault::~CInjectedFileFault()
{
    // Only the flag is cleared; the state, and with it Injected's count, stays until the next
    // fault is armed.
    g_armed = false;
}

bool CInjectedFileFault::IsArmed(QString* reason) const
{
    if (!m_armed && reason)
        *reason = m_reason;
    return m_armed;
}

int CInjectedFileFault::Injected() const
{
    std::lock_guard<std::mutex> lock(g_lock);
    return g_state.injected;
}

} // namespace lulib::test

// The C library's calls, as this program defines them; each passes on to the
// C library's own. Seen from outside the program, in spite of the build's
// hidden symbols, so that the library binds to them too.
#define LULIB_INTERPOSED extern "C" __attribute__((visibility("default")))

using namespace lulib::test;

LULIB_INTERPOSED ssize_t write(int fd, const void* data, size_t size)
{
    static const auto next = Next<WriteCall>("write");
    const ssize_t allowed = AllowedWrite(fd, size);
    // A partial allowance is passed on as a smaller write, so the caller sees a short write.
    return allowed < 0 ? -1 : next(fd, data, size_t(allowed));
}

LULIB_INTERPOSED ssize_t pwrite(int fd, const void* data, size_t size, off_t offset)
{
    static const auto next = Next<PositionalWriteCall>("pwrite");
    const ssize_t allowed = AllowedWrite(fd, size);
    return allowed < 0 ? -1 : next(fd, data, size_t(allowed), offset);
}

LULIB_INTERPOSED int ftruncate(int fd, off_t length) noexcept
{
    static const auto next = Next<TruncateCall>("ftruncate");
    // On failure errno is already EIO, set by Passes.
    return Passes(fd, FaultyCall::Truncate) ? next(fd, length) : -1;
}

LULIB_INTERPOSED int fsync(int fd)
{
    static const auto next = Next<SyncCall>("fsync");
    return Passes(fd, FaultyCall::Sync) ? next(fd) : -1;
}

LULIB_INTERPOSED int fdatasync(int fd)
{
    static const auto next = Next<SyncCall>("fdatasync");
    return Passes(fd, FaultyCall::Sync) ? next(fd) : -1;
}

LULIB_INTERPOSED int openat(int folder, const char* path, int flags, ...)
{
    static const auto next = Next<OpenAtCall>("openat");
    va_list more;
    // The variable arguments are handed on as a va_list, so that OpenAt reads the mode only when
    // one was given.
    va_start(more, flags);
    const int fd = OpenAt(next, folder, path, flags, more);
    va_end(more);
    return fd;
}

// The 64-bit names are the same calls here.
LULIB_INTERPOSED ssize_t pwrite64(int fd, const void* data, size_t size, off_t offset) __attribute__((alias("pwrite")));
LULIB_INTERPOSED int ftruncate64(int fd, off_t length) noexcept __attribute__((alias("ftruncate")));
// The alias shares openat's variadic body, so openat64 reads its mode in the same way.
LULIB_INTERPOSED int openat64(int folder, const char* path, int flags, ...) __attribute__((alias("openat")));
