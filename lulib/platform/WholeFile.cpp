#include "WholeFile.h"

#include "FileAttributes.h"
#include "InPlaceWrite.h"
#include "PositionalIo.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lulib {

namespace {

constexpr int kMaxLinkDepth = 40;
constexpr int kNameAttempts = 100;
constexpr mode_t kModeBits = 07777;

// The place of the file a name leads to, through links (a dangling link
// names the file it would create).
QString FinalPlace(const QString& fileName)
{
    QFileInfo info(fileName);
    for (int depth = 0; depth < kMaxLinkDepth && info.isSymLink(); ++depth)
        info.setFile(info.symLinkTarget());
    return info.filePath();
}

// What stands where the file goes.
struct OldFile
{
    bool exists = false;
    struct stat status {};
};

// False when nothing may be written there: a directory, a pipe or a device
// is never replaced by a file, and a file the user may not write is not
// written.
bool LookAtOldFile(const QByteArray& path, OldFile& old)
{
    if (::stat(path.constData(), &old.status) != 0) {
        old.exists = false;
        return errno == ENOENT;
    }
    old.exists = true;
    return S_ISREG(old.status.st_mode) && ::faccessat(AT_FDCWD, path.constData(), W_OK, AT_EACCESS) == 0;
}

QByteArray FolderOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
}

// A new, empty file in the folder of 'path', its name in 'created'.
int CreateBeside(const QByteArray& path, mode_t mode, QByteArray& created)
{
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        created = FolderOf(path) + "/.lulib-save-" + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
        const int fd = ::open(created.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// Gives the open file the owner and group of 'old'; false when the user
// may not.
bool TakeOwnerAndGroup(int fd, const struct stat& old)
{
    struct stat now {};
    if (::fstat(fd, &now) != 0)
        return false;
    if (now.st_uid == old.st_uid && now.st_gid == old.st_gid)
        return true;
    return ::fchown(fd, now.st_uid == old.st_uid ? uid_t(-1) : old.st_uid,
                    now.st_gid == old.st_gid ? gid_t(-1) : old.st_gid)
           == 0;
}

// Gives the open file the mode of 'old'. The system may drop a setgid bit
// silently, so the result is read back.
bool TakeMode(int fd, const struct stat& old)
{
    struct stat now {};
    return ::fchmod(fd, old.st_mode & kModeBits) == 0 && ::fstat(fd, &now) == 0
           && (now.st_mode & kModeBits) == (old.st_mode & kModeBits);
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

enum class Replacement
{
    Done,
    Failed,             // the old file is as it was
    CannotKeepTheFile,  // a new file here could not be the same file
};

// The bytes go into a new file beside the old one, which takes its owner,
// group, mode, ACL and extended attributes and replaces it by a rename.
Replacement ReplaceWithNewFile(const QByteArray& path, const OldFile& old, const QByteArray& content)
{
    // An attribute the user cannot read could not be given to a new file.
    FileAttributes attributes;
    if (old.exists && !ReadFileAttributes(path, attributes))
        return Replacement::CannotKeepTheFile;
    QByteArray created;
    // Nobody else reads the bytes before they have the old file's mode.
    const int fd = CreateBeside(path, old.exists ? 0600 : 0666, created);
    if (fd < 0)
        return Replacement::CannotKeepTheFile;
    const auto giveUp = [&](Replacement result) {
        ::close(fd);
        ::unlink(created.constData());
        return result;
    };
    // The owner and group first, since a change of them clears the setuid
    // and setgid bits; the mode after the writes, since a write by a user
    // without privileges clears them too. The ACL and the attributes before
    // the writes, so that one a new file cannot carry sends the save in
    // place before a byte is written (also on a full disk); the mode, which
    // stays closed until then, gives the ACL its mask.
    if (old.exists && !TakeOwnerAndGroup(fd, old.status))
        return giveUp(Replacement::CannotKeepTheFile);
    if (old.exists && !GiveFileAttributes(fd, attributes))
        return giveUp(Replacement::CannotKeepTheFile);
    if (!WriteAllAt(fd, content.constData(), content.size(), 0))
        return giveUp(Replacement::Failed);
    if (old.exists && !TakeMode(fd, old.status))
        return giveUp(Replacement::CannotKeepTheFile);
    if (::fsync(fd) != 0)
        return giveUp(Replacement::Failed);
    if (::close(fd) != 0 || ::rename(created.constData(), path.constData()) != 0) {
        ::unlink(created.constData());
        return Replacement::Failed;
    }
    SyncFolderOf(path);
    return Replacement::Done;
}

} // namespace

bool WriteFileWhole(const QString& fileName, const QByteArray& content)
{
    if (fileName.isEmpty())
        return false;
    const QByteArray path = QFile::encodeName(FinalPlace(fileName));
    OldFile old;
    if (!LookAtOldFile(path, old))
        return false;
    // A new file would leave the other names with the old bytes.
    if (old.exists && old.status.st_nlink > 1)
        return WriteInPlaceKeepingACopy(path, old.status, content);
    switch (ReplaceWithNewFile(path, old, content)) {
    case Replacement::Done:
        return true;
    case Replacement::Failed:
        return false;
    case Replacement::CannotKeepTheFile:
        break;
    }
    // No new file could be the same file: the old one itself is written.
    return old.exists && WriteInPlaceKeepingACopy(path, old.status, content);
}

} // namespace lulib
