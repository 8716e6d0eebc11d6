#include "WholeFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lulib {

namespace {

constexpr int kMaxLinkDepth = 40;
constexpr int kNameAttempts = 100;
constexpr qint64 kMaxWriteChunk = 1 << 20;

// The place of the file a name leads to, through links (a dangling link
// names the file it would create).
QString FinalPlace(const QString& fileName)
{
    QFileInfo info(fileName);
    for (int depth = 0; depth < kMaxLinkDepth && info.isSymLink(); ++depth)
        info.setFile(info.symLinkTarget());
    return info.filePath();
}

// True when the old file may be replaced; 'mode' then holds the permissions
// the new one takes over (none when there is no old file).
bool MayReplace(const QByteArray& path, mode_t& mode, bool& exists)
{
    struct stat status {};
    if (::stat(path.constData(), &status) != 0) {
        exists = false;
        return errno == ENOENT;
    }
    exists = true;
    mode = status.st_mode & 07777;
    // A directory, a pipe or a device is never replaced by a file.
    return S_ISREG(status.st_mode) && ::access(path.constData(), W_OK) == 0;
}

QByteArray FolderOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
}

// A new, empty file in the folder of 'path', its name in 'created'.
int CreateBeside(const QByteArray& path, QByteArray& created)
{
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        created = FolderOf(path) + "/.lulib-save-" + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
        const int fd = ::open(created.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

bool WriteAll(int fd, const QByteArray& content)
{
    const char* data = content.constData();
    qint64 left = content.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(std::min(left, kMaxWriteChunk)));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        left -= written;
    }
    return true;
}

// Makes the rename itself last; a folder that cannot be synced changes
// nothing about the file, which is in place and whole.
void SyncFolderOf(const QByteArray& path)
{
    const int fd = ::open(FolderOf(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

bool WriteFileWhole(const QString& fileName, const QByteArray& content)
{
    if (fileName.isEmpty())
        return false;
    const QByteArray path = QFile::encodeName(FinalPlace(fileName));
    mode_t oldMode = 0;
    bool exists = false;
    if (!MayReplace(path, oldMode, exists))
        return false;
    QByteArray created;
    const int fd = CreateBeside(path, created);
    if (fd < 0)
        return false;
    bool written = (!exists || ::fchmod(fd, oldMode) == 0) && WriteAll(fd, content) && ::fsync(fd) == 0;
    written = ::close(fd) == 0 && written;
    if (!written || ::rename(created.constData(), path.constData()) != 0) {
        ::unlink(created.constData());
        return false;
    }
    SyncFolderOf(path);
    return true;
}

} // namespace lulib
