/*
 * Keeps one saved parameter file per controller in a folder, naming each file by the order in
 * which controllers are first asked for. Keep saves a controller's parameters, Restore loads them
 * back, and KeepOnly forgets controllers that are no longer listed and deletes their files.
 */
#include "ReadSnapshots.h"

#include <QFile>

#include <algorithm>

namespace lulib {

namespace {

std::string FileName(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

} // namespace

QString CReadSnapshots::PathOf(const ILuController& controller)
{
    for (const auto& entry : m_paths) {
        if (entry.first == controller)
            return entry.second;
    }
    if (!m_folder.IsValid())
        return QString();
    // A new controller takes the current m_nextFile, for example read-3.lulib_par, and the counter
    // moves on.
    const QString path = m_folder.FilePath(QStringLiteral("read-%1.lulib_par").arg(m_nextFile++));
    m_paths.emplace_back(controller, path);
    return path;
}

void CReadSnapshots::Keep(const ILuController& controller)
{
    const QString path = PathOf(controller);
    // A failed save deletes the file, so Restore finds no partial snapshot.
    if (!path.isEmpty() && !controller.SaveParamsToFile(FileName(path)))
        QFile::remove(path);
}

bool CReadSnapshots::Restore(const ILuController& controller)
{
    for (const auto& entry : m_paths) {
        if (entry.first == controller)
            return QFile::exists(entry.second) && controller.LoadParamsFromFile(FileName(entry.second));
    }
    return false;
}

void CReadSnapshots::KeepOnly(const std::vector<ILuController>& listed)
{
    const auto gone = std::remove_if(m_paths.begin(), m_paths.end(), [&listed](const auto& entry) {
        if (std::find(listed.begin(), listed.end(), entry.first) != listed.end())
            return false;
        QFile::remove(entry.second);
        return true;
    });
    m_paths.erase(gone, m_paths.end());
}

} // namespace lulib
