#include "ReferenceFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lulib {

namespace {

bool IsInside(const QString& root, const QString& path)
{
    return !root.isEmpty() && path.startsWith(root + QLatin1Char('/'));
}

ReferenceRefusal KindOf(const struct stat& status)
{
    if (!S_ISREG(status.st_mode))
        return ReferenceRefusal::NotRegular;
    if (status.st_size > kMaxReferenceFileBytes)
        return ReferenceRefusal::TooLarge;
    return ReferenceRefusal::None;
}

// Reads the checked file through a descriptor opened without following a
// last link and without waiting (a pipe put in its place meanwhile), and
// only when it is still the very file that was checked.
ReferenceRefusal ReadChecked(const QString& path, const struct stat& checked, QByteArray& content)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return ReferenceRefusal::Unreadable;
    struct stat opened {};
    ReferenceRefusal refusal = ReferenceRefusal::Unreadable;
    if (::fstat(fd, &opened) == 0 && opened.st_dev == checked.st_dev && opened.st_ino == checked.st_ino)
        refusal = KindOf(opened);
    QFile file;
    if (refusal == ReferenceRefusal::None && file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        // A file that grew since is still read no further than the bound.
        content = file.read(kMaxReferenceFileBytes + 1);
        if (content.size() > kMaxReferenceFileBytes)
            refusal = ReferenceRefusal::TooLarge;
        else if (file.error() != QFileDevice::NoError)
            refusal = ReferenceRefusal::Unreadable;
        return refusal;
    }
    ::close(fd);
    return refusal == ReferenceRefusal::None ? ReferenceRefusal::Unreadable : refusal;
}

ReferenceFile Check(const QString& root, const QUrl& url, bool read)
{
    ReferenceFile result;
    const QString host = url.host();
    if (!url.isLocalFile() || !(host.isEmpty() || host == QLatin1String("localhost"))) {
        result.refusal = ReferenceRefusal::NotLocal;
        return result;
    }
    const QString real = QFileInfo(url.toLocalFile()).canonicalFilePath();
    if (real.isEmpty()) {
        result.refusal = ReferenceRefusal::Missing;
        return result;
    }
    if (!IsInside(root, real)) {
        result.refusal = ReferenceRefusal::Outside;
        return result;
    }
    // Looked at before anything is opened: opening a device can do things.
    struct stat status {};
    if (::lstat(QFile::encodeName(real).constData(), &status) != 0) {
        result.refusal = ReferenceRefusal::Missing;
        return result;
    }
    result.refusal = KindOf(status);
    if (result.refusal == ReferenceRefusal::None && read)
        result.refusal = ReadChecked(real, status, result.content);
    if (result.refusal == ReferenceRefusal::None)
        result.path = real;
    else
        result.content.clear();
    return result;
}

} // namespace

QString ReferenceRootOf(const QString& entryPage)
{
    return QDir(QFileInfo(entryPage).absolutePath()).canonicalPath();
}

ReferenceFile CheckReferenceFile(const QString& root, const QUrl& url)
{
    return Check(root, url, false);
}

ReferenceFile ReadReferenceFile(const QString& root, const QUrl& url)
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
        return QCoreApplication::translate("ReferenceFiles", "it is larger than %1 MiB")
            .arg(kMaxReferenceFileBytes / (1024 * 1024));
    case ReferenceRefusal::Unreadable:
        return QCoreApplication::translate("ReferenceFiles", "it could not be read");
    }
    return QString();
}

} // namespace lulib
