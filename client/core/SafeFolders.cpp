#include "SafeFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace lulib {

namespace {

bool OwnedByThisUserOrRoot(const struct stat& status)
{
    return status.st_uid == ::geteuid() || status.st_uid == 0;
}

bool OthersMayWrite(const struct stat& status)
{
    return (status.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

bool Status(const QString& path, struct stat& status)
{
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0;
}

// 'folder' (a real path, no links) and every folder above it keep what
// they hold in place: their own, and writable by others only when sticky.
bool HoldsItsEntries(QString folder)
{
    for (;;) {
        struct stat status {};
        if (!Status(folder, status) || !S_ISDIR(status.st_mode) || !OwnedByThisUserOrRoot(status)
            || (OthersMayWrite(status) && (status.st_mode & S_ISVTX) == 0))
            return false;
        if (folder == QLatin1String("/"))
            return true;
        folder = QFileInfo(folder).absolutePath();
    }
}

// 'real' (a real path, no links) belongs to this user or root, no one else
// may write it, and the folders above it hold it in place.
bool IsSafeRealFolder(const QString& real)
{
    struct stat status {};
    return Status(real, status) && S_ISDIR(status.st_mode) && OwnedByThisUserOrRoot(status) && !OthersMayWrite(status)
           && (real == QLatin1String("/") || HoldsItsEntries(QFileInfo(real).absolutePath()));
}

} // namespace

bool IsSafeFromOtherUsers(const QString& path)
{
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QString real = QFileInfo(absolute).canonicalFilePath();
    if (real.isEmpty() || !IsSafeRealFolder(real))
        return false;
    if (real == absolute)
        return true;
    // Reached through links: the entry named, and where it lies, must be
    // held in place as well (the folders above it may be links too).
    struct stat entry {};
    const QString parent = QFileInfo(QFileInfo(absolute).absolutePath()).canonicalFilePath();
    return Status(absolute, entry) && OwnedByThisUserOrRoot(entry) && !parent.isEmpty() && HoldsItsEntries(parent);
}

} // namespace lulib
