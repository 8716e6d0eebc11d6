/*
 * Reads and writes at given offsets with pread and pwrite, so a descriptor's own position never
 * moves, in pieces of at most 1 MiB, and retries any call an interrupt cuts short; CopyFileStart
 * writes each piece back at the offset it was read from.
 */
#include "PositionalIo.h"

#include <algorithm>
#include <cerrno>
#include <unistd.h>
#include <vector>

namespace lulib {

namespace {

constexpr qint64 kChunk = 1 << 20;

} // namespace

bool WriteAllAt(int fd, const char* data, qint64 size, off_t offset)
{
    while (size > 0) {
        const ssize_t written = ::pwrite(fd, data, size_t(std::min(size, kChunk)), offset);
        if (written < 0 && errno == EINTR)
            continue;
        // A write of zero bytes counts as failure, so the loop cannot spin forever.
        if (written <= 0)
            return false;
        data += written;
        size -= written;
        offset += written;
    }
    return true;
}

bool CopyFileStart(int from, int to, off_t length)
{
    std::vector<char> buffer(size_t(std::min<qint64>(length, kChunk)));
    for (off_t offset = 0; offset < length;) {
        const ssize_t got = ::pread(from, buffer.data(), size_t(std::min<qint64>(length - offset, kChunk)), offset);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        // End of file before 'length' ends the copy with true.
        if (got == 0)
            break;
        if (!WriteAllAt(to, buffer.data(), got, offset))
            return false;
        offset += got;
    }
    return true;
}

} // namespace lulib
