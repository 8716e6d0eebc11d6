/*
 * Each controller has at most one Snapshot, found by comparing handles, whose file in the snapshot
 * folder is named on first use. Keep writes the controller's parameters to that file and records
 * whether it worked; Restore loads them back only when one was kept; KeepOnly drops the entries
 * and files of controllers a search no longer lists.
 */
#include "ReadSnapshots.h"

#include <QFile>

#include <algorithm>

namespace lulib {

namespace {

std::string FileName(const QString& path)
{
    // The library's calls take std::string names, so the path is put in the file system's
    // encoding.
    return QFile::encodeName(path).toStdString();
}

} // namespace

CReadSnapshots::Snapshot* CReadSnapshots::SnapshotOf(const ILuController& controller)
{
    for (Snapshot& snapshot : m_snapshots) {
        if (snapshot.controller == controller)
            return &snapshot;
    }
    // Without a usable folder no entry is made, and Keep gives false.
    if (!m_folder.IsValid())
        return nullptr;
    // The counter only grows: the first controller gets read-0.lulib_par, the next
    // read-1.lulib_par.
    const QString path = m_folder.FilePath(QStringLiteral("read-%1.lulib_par").arg(m_nextFile++));
    // The pointer returned stays valid only until the next push_back; Keep uses it at once.
    m_snapshots.push_back({controller, path});
    return &m_snapshots.back();
}

bool CReadSnapshots::Keep(const ILuController& controller)
{
    Snapshot* snapshot = SnapshotOf(controller);
    if (!snapshot)
        return false;
    snapshot->kept = controller.SaveParamsToFile(FileName(snapshot->path));
    // An older snapshot no longer holds what the device has.
    if (!snapshot->kept)
        QFile::remove(snapshot->path);
    return snapshot->kept;
}

bool CReadSnapshots::Restore(const ILuController& controller)
{
    for (const Snapshot& snapshot : m_snapshots) {
        if (snapshot.controller == controller)
            return snapshot.kept && controller.LoadParamsFromFile(FileName(snapshot.path));
    }
    return false;
}

void CReadSnapshots::KeepOnly(const std::vector<ILuController>& listed)
{
    // The predicate also deletes the file of each entry it drops, so no file outlives its entry.
    const auto gone = std::remove_if(m_snapshots.begin(), m_snapshots.end(), [&listed](const Snapshot& snapshot) {
        if (std::find(listed.begin(), listed.end(), snapshot.controller) != listed.end())
            return false;
        QFile::remove(snapshot.path);
        return true;
    });
    m_snapshots.erase(gone, m_snapshots.end());
}

} // namespace lulib
