#include "ReadSnapshots.h"

#include <QFile>

namespace lulib {

namespace {

std::string FileName(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

} // namespace

CReadSnapshots::Snapshot* CReadSnapshots::SnapshotOf(const ILuController& controller)
{
    for (Snapshot& snapshot : m_snapshots) {
        if (snapshot.controller == controller)
            return &snapshot;
    }
    if (!m_dir.isValid())
        return nullptr;
    const QString path = m_dir.filePath(QStringLiteral("read-%1.lulib_par").arg(m_snapshots.size()));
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

void CReadSnapshots::Clear()
{
    for (const Snapshot& snapshot : m_snapshots)
        QFile::remove(snapshot.path);
    m_snapshots.clear();
}

} // namespace lulib
