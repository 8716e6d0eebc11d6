#include "InPlaceWrite.h"

#include "COldBytesCopy.h"
#include "PositionalIo.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace lulib {

namespace {

constexpr mode_t kModeBits = 07777;

// Takes the room for 'length' bytes from the start of the file, without a
// byte of it changed. False when there is none; 'lengthKept' then says
// whether the file has its old length again.
bool Reserve(int fd, qint64 length, off_t oldLength, bool& lengthKept)
{
    lengthKept = true;
    if (length == 0)
        return true;
    int result = 0;
    do {
        result = ::posix_fallocate(fd, 0, off_t(length));
    } while (result == EINTR);
    if (result == 0)
        return true;
    struct stat now {};
    lengthKept = ::fstat(fd, &now) == 0 && (now.st_size == oldLength || ::ftruncate(fd, oldLength) == 0);
    return false;
}

// Ends a write of the file: a write without privileges clears a setuid bit
// (and a setgid bit with group execute), which the owner sets again (nobody
// else may); then the bytes go to the disk.
bool Finish(int fd, const struct stat& old)
{
    struct stat now {};
    if (::fstat(fd, &now) == 0 && (now.st_mode & kModeBits) != (old.st_mode & kModeBits))
        ::fchmod(fd, old.st_mode & kModeBits);
    return ::fsync(fd) == 0;
}

} // namespace

bool WriteInPlaceKeepingACopy(const QByteArray& path, const struct stat& old, const QByteArray& content)
{
    // For reading too: the old bytes are copied aside first.
    const int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY);
    if (fd < 0)
        return false;
    struct stat now {};
    COldBytesCopy copy;
    // Still the file that was looked at, and its old bytes safe before any
    // room is taken.
    if (::fstat(fd, &now) != 0 || now.st_dev != old.st_dev || now.st_ino != old.st_ino
        || !copy.Make(path, fd, now.st_size)) {
        ::close(fd);
        return false;
    }
    bool lengthKept = true;
    if (!Reserve(fd, content.size(), now.st_size, lengthKept)) {
        ::close(fd);
        if (lengthKept)
            copy.Discard();
        return false;
    }
    if (WriteAllAt(fd, content.constData(), content.size(), 0) && ::ftruncate(fd, off_t(content.size())) == 0
        && Finish(fd, old)) {
        // A close that fails leaves the copy: what the file holds is not known.
        if (::close(fd) != 0)
            return false;
        copy.Discard();
        return true;
    }
    if (copy.PutBack(fd) && Finish(fd, old))
        copy.Discard();
    ::close(fd);
    return false;
}

} // namespace lulib
