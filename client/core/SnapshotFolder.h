#pragma once

#include <QString>
#include <QTemporaryDir>

namespace lulib {

// The folder of one run's read snapshots in the temporary folder
// ($TMPDIR/LuLibClient-XXXXXX), removed with the object. It holds a lock
// file that the run keeps locked while it lives, so that a later run tells
// a folder left behind (the run was killed) from one of a run still going,
// in this or any other process namespace.
class CSnapshotFolder
{
public:
    CSnapshotFolder();
    ~CSnapshotFolder();

    CSnapshotFolder(const CSnapshotFolder&) = delete;
    CSnapshotFolder& operator=(const CSnapshotFolder&) = delete;

    bool IsValid() const { return m_dir.isValid(); }
    QString FilePath(const QString& name) const { return m_dir.filePath(name); }
    QString Path() const { return m_dir.path(); }

private:
    int m_lockFd = -1;   // held while the run lives
    QTemporaryDir m_dir;
};

// How deep the folders inside a stale snapshot folder may lie for it to be
// removed (the program makes none; the folder itself is level 1).
inline constexpr int kStaleFolderMaxDepth = 16;

// Removes the snapshot folders that runs of this program which are gone left
// in the temporary folder: only folders named as this program names them,
// owned by this user, holding a lock file that no run holds. Each goes whole
// with the folders inside it, or stays whole when any of them could not go
// (another owner or file system, no write access, deeper than
// kStaleFolderMaxDepth). Nothing is followed through a link; a link inside
// such a folder is removed, never what it points to. Returns how many
// folders went.
int RemoveStaleSnapshotFolders();

} // namespace lulib
