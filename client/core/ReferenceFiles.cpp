/*
 * Check first takes the URL's canonical path to decide whether the file is the reference's at all,
 * then opens it again from the root's held descriptor, folder by folder with no link followed. The
 * file's kind and size are checked before it is opened and again on the opened descriptor, which
 * must be the same file; when asked, content is read from that descriptor only, one byte past the
 * bound. CReferenceRoot owns the root folder's descriptor alone and hands it over on move.
 */
#include "ReferenceFiles.h"

#include "FileDescriptor.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lulib {

namespace {

bool IsInside(const QString& root, const QString& path)
{
    // The appended '/' keeps a sibling such as ref-old from passing as inside ref; the root itself
    // is not inside it.
    return !root.isEmpty() && path.startsWith(root + QLatin1Char('/'));
}

ReferenceRefusal KindOf(const struct stat& status)
{
    if (!S_ISREG(status.st_mode))
        return ReferenceRefusal::NotRegular;
    // A file of exactly 1 MiB passes; one byte more is refused.
    if (status.st_size > kMaxReferenceFileBytes)
        return ReferenceRefusal::TooLarge;
    return ReferenceRefusal::None;
}

ReferenceRefusal RefusalOfErrno(int error)
{
    switch (error) {
    case ENOENT:
        return ReferenceRefusal::Missing;
    case ELOOP:     // a link where a folder or the file was
    case ENOTDIR:   // a link or a file where a folder was
        return ReferenceRefusal::Changed;
    default:
        return ReferenceRefusal::Unreadable;
    }
}

// Opens 'relative' (the checked real path below the root: no ".", "..",
// empty part or link in it) from the root's descriptor down, one folder at
// a time, following no link. The file itself is looked at before it is
// opened (opening a device can do things) and opened without waiting (a
// pipe put in its place meanwhile) only when it is still the file looked at.
ReferenceRefusal OpenBeneath(int rootFd, const QString& relative, CFileDescriptor& file)
{
    // For example, "img/a.png" splits into "img" and "a.png"; the loop opens only "img".
    const QStringList parts = relative.split(QLatin1Char('/'));
    CFileDescriptor folder;
    // 'at' starts as the root's descriptor, which is never put in 'folder', so the root stays the
    // caller's; each folder opened below it is held by 'folder'.
    int at = rootFd;
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        const int next = ::openat(at, QFile::encodeName(parts.at(i)).constData(),
                                  O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0)
            return RefusalOfErrno(errno);
        folder.Reset(next);
        at = next;
    }
    const QByteArray name = QFile::encodeName(parts.last());
    struct stat looked {};
    // A link as the last part is seen as the link itself, not as its target.
    if (::fstatat(at, name.constData(), &looked, AT_SYMLINK_NOFOLLOW) != 0)
        return RefusalOfErrno(errno);
    if (S_ISLNK(looked.st_mode))
        return ReferenceRefusal::Changed;
    if (const ReferenceRefusal kind = KindOf(looked); kind != ReferenceRefusal::None)
        return kind;
    // O_NOCTTY keeps a terminal put in its place from becoming this process's controlling
    // terminal.
    file.Reset(::openat(at, name.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY));
    if (file.Get() < 0)
        return RefusalOfErrno(errno);
    struct stat opened {};
    if (::fstat(file.Get(), &opened) != 0)
        return ReferenceRefusal::Unreadable;
    // The same device and inode show that the opened file is the one looked at.
    if (opened.st_dev != looked.st_dev || opened.st_ino != looked.st_ino)
        return ReferenceRefusal::Changed;
    // The kind and size are checked again on what was opened, for a file that changed or grew in
    // between.
    return KindOf(opened);
}

// Reads the opened file, no further than the bound (it may have grown).
ReferenceRefusal ReadOpened(CFileDescriptor& opened, QByteArray& content)
{
    QFile file;
    // QFile now closes the descriptor, so 'opened' gives it up and does not close it too.
    if (!file.open(opened.Get(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return ReferenceRefusal::Unreadable;
    opened.Release();
    // One byte past the bound is asked for, so a file longer than 1 MiB reads as 1 MiB plus one
    // byte and is refused.
    content = file.read(kMaxReferenceFileBytes + 1);
    if (content.size() > kMaxReferenceFileBytes)
        return ReferenceRefusal::TooLarge;
    return file.error() == QFileDevice::NoError ? ReferenceRefusal::None : ReferenceRefusal::Unreadable;
}

ReferenceFile Check(const CReferenceRoot& root, const QUrl& url, bool read)
{
    ReferenceFile result;
    const QString host = url.host();
    if (!url.isLocalFile() || !(host.isEmpty() || host == QLatin1String("localhost"))) {
        result.refusal = ReferenceRefusal::NotLocal;
        return result;
    }
    // The path tells whether it is the reference's at all; what is opened
    // is found from the root's descriptor, whatever the path leads to now.
    const QString real = QFileInfo(url.toLocalFile()).canonicalFilePath();
    if (real.isEmpty()) {
        result.refusal = ReferenceRefusal::Missing;
        return result;
    }
    // A root that could not be opened has no inside: every file is Outside.
    if (!IsInside(root.Path(), real) || root.Descriptor() < 0) {
        result.refusal = ReferenceRefusal::Outside;
        return result;
    }
    CFileDescriptor opened;
    // For a root /doc/ref and a real path /doc/ref/img/a.png, the part below the root is
    // "img/a.png".
    result.refusal = OpenBeneath(root.Descriptor(), real.mid(root.Path().size() + 1), opened);
    if (result.refusal == ReferenceRefusal::None && read)
        result.refusal = ReadOpened(opened, result.content);
    // A refused result carries neither a path nor content.
    if (result.refusal == ReferenceRefusal::None)
        result.path = real;
    else
        result.content.clear();
    return result;
}

} // namespace

CReferenceRoot::CReferenceRoot(const QString& entryPage)
    : m_path(QDir(QFileInfo(entryPage).absolutePath()).canonicalPath())
{
    if (m_path.isEmpty())
        return;
    m_fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // An empty path marks a root that could not be opened.
    if (m_fd < 0)
        m_path.clear();
}

CReferenceRoot::CReferenceRoot(const QString& canonicalPath, int fd) : m_path(canonicalPath), m_fd(fd)
{
    struct stat status {};
    // A descriptor taken over is closed when it is not a folder or no path was given.
    if (m_fd >= 0 && ::fstat(m_fd, &status) == 0 && S_ISDIR(status.st_mode) && !m_path.isEmpty())
        return;
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_path.clear();
}

CReferenceRoot::~CReferenceRoot()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

CReferenceRoot::CReferenceRoot(CReferenceRoot&& other) noexcept : m_path(std::move(other.m_path)), m_fd(other.m_fd)
{
    // The moved-from root keeps no descriptor, so only one of the two closes it.
    other.m_path.clear();
    other.m_fd = -1;
}

CReferenceRoot& CReferenceRoot::operator=(CReferenceRoot&& other) noexcept
{
    if (this != &other) {
        // The root's own descriptor is closed before it takes the other's.
        if (m_fd >= 0)
            ::close(m_fd);
        m_path = std::move(other.m_path);
        m_fd = other.m_fd;
        other.m_path.clear();
        other.m_fd = -1;
    }
    return *this;
}

ReferenceFile CheckReferenceFile(const CReferenceRoot& root, const QUrl& url)
{
    return Check(root, url, false);
}

ReferenceFile ReadReferenceFile(const CReferenceRoot& root, const QUrl& url)
{
    return Check(root, url, true);
}

QString RefusalText(ReferenceRefusal refusal)
{
    switch (refusal) {
    case ReferenceRefusal::None:
        return QString();
    case ReferenceRefusal::NotLocal:
        return QCoreApplication::translate("ReferenceFiles", "it is not a file of the reference");
    case ReferenceRefusal::Missing:
        return QCoreApplication::translate("ReferenceFiles", "it does not exist");
    case ReferenceRefusal::Outside:
        return QCoreApplication::translate("ReferenceFiles", "it lies outside the reference's folder");
    case ReferenceRefusal::NotRegular:
        return QCoreApplication::translate("ReferenceFiles", "it is not a regular file");
    case ReferenceRefusal::TooLarge:
        // The bound in MiB: 1048576 / 1048576 gives "1 MiB".
        return QCoreApplication::translate("ReferenceFiles", "it is larger than %1 MiB")
            .arg(kMaxReferenceFileBytes / (1024 * 1024));
    case ReferenceRefusal::Unreadable:
        return QCoreApplication::translate("ReferenceFiles", "it could not be read");
    case ReferenceRefusal::Changed:
        return QCoreApplication::translate("ReferenceFiles", "it or a folder on its way was replaced while it was opened");
    }
    // Reached only for a value outside the enumeration.
    return QString();
}

} // namespace lulib
