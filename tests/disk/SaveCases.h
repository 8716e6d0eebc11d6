#pragma once

#include "CSmallTmpfs.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace lulib::test {

// What a save meets: the disk, and what stands where the file goes.
enum class Disk
{
    Roomy,
    Full,       // to the last byte
    ReadOnly,   // the folder
};

enum class Place
{
    NewFile,
    ExistingFile,   // an older file of the user's (OldFileBytes)
    Directory,      // with a file inside
};

struct SaveCase
{
    const char* name;
    Disk disk;
    Place place;
};

// Every case, those where the save can work and those where it cannot.
const std::vector<SaveCase>& SaveCases();

// True when the case leaves room for the file: the save must then work.
bool SaveCanWork(const SaveCase& c);

// An older file of the size a real parameter file has.
const QByteArray& OldFileBytes();

// Puts the case's old file or directory at path.
bool PreparePlace(const QString& path, Place place);
// Then fills the disk or makes it read-only, as the case says.
bool PrepareDisk(CSmallTmpfs& disk, Disk state);

// After a save that failed: what it changed at path, empty when the old
// file has its bytes, no new file was left and a directory is as it was.
QString ChangedByFailedSave(const QString& path, Place place);

} // namespace lulib::test
