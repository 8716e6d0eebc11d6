/*
 * Lists the save cases, each a disk state crossed with what stands at the file's place, and
 * prepares and checks them. PreparePlace puts the old file or a directory at the path, and
 * PrepareDisk then fills the small tmpfs or makes it read-only. After a failed save,
 * ChangedByFailedSave compares the place with what PreparePlace put there.
 */
#include "SaveCases.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace lulib::test {

namespace {

const char kInsideName[] = "/kept";
const char kInsideBytes[] = "kept";

bool WriteNew(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

const std::vector<SaveCase>& SaveCases()
{
    static const std::vector<SaveCase> cases = {
        {"RoomyDiskNewFile", Disk::Roomy, Place::NewFile},
        {"RoomyDiskExistingFile", Disk::Roomy, Place::ExistingFile},
        {"FullDiskNewFile", Disk::Full, Place::NewFile},
        {"FullDiskExistingFile", Disk::Full, Place::ExistingFile},
        {"ReadOnlyFolderNewFile", Disk::ReadOnly, Place::NewFile},
        {"ReadOnlyFolderExistingFile", Disk::ReadOnly, Place::ExistingFile},
        {"DirectoryInThePlace", Disk::Roomy, Place::Directory},
    };
    return cases;
}

bool SaveCanWork(const SaveCase& c)
{
    // Only a roomy disk with a file or nothing at the place can take the save. A full or read-only
    // disk, or a directory in the place, must make it fail.
    return c.disk == Disk::Roomy && c.place != Place::Directory;
}

const QByteArray& OldFileBytes()
{
    // The sentence padded with '#' to exactly 1500 bytes.
    static const QByteArray bytes = QByteArray("an older file of the user's\n").leftJustified(1500, '#');
    return bytes;
}

bool PreparePlace(const QString& path, Place place)
{
    if (place == Place::ExistingFile)
        return WriteNew(path, OldFileBytes());
    // The directory holds a file "kept" with the four bytes "kept", which ChangedByFailedSave
    // checks afterwards.
    if (place == Place::Directory)
        return QDir().mkpath(path) && WriteNew(path + QLatin1String(kInsideName), kInsideBytes);
    return true;
}

bool PrepareDisk(CSmallTmpfs& disk, Disk state)
{
    if (state == Disk::Full)
        return disk.Fill();
    if (state == Disk::ReadOnly)
        return disk.MakeReadOnly();
    return true;
}

QString ChangedByFailedSave(const QString& path, Place place)
{
    const QByteArray bytes = FileBytes(path);
    switch (place) {
    case Place::ExistingFile:
        if (bytes != OldFileBytes())
            return QStringLiteral("the old file now holds %1 bytes: %2").arg(bytes.size()).arg(QString::fromUtf8(bytes.left(60)));
        break;
    case Place::NewFile:
        if (QFileInfo::exists(path))
            return QStringLiteral("a new file of %1 bytes was left behind").arg(bytes.size());
        break;
    case Place::Directory:
        if (!QFileInfo(path).isDir() || FileBytes(path + QLatin1String(kInsideName)) != kInsideBytes)
            return QStringLiteral("the directory in the file's place changed");
        break;
    }
    return QString();
}

} // namespace lulib::test
