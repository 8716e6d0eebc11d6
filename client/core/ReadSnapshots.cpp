#include "ReadSnapshots.h"

#include <QFile>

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
    if (!m_dir.isValid())
        return QString();
    const QString path = m_dir.filePath(QStringLiteral("read-%1.lulib_par").arg(m_paths.size()));
    m_paths.emplace_back(controller, path);
    return path;
}

void CReadSnapshots::Keep(const ILuController& controller)
{
    const QString path = PathOf(controller);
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

void CReadSnapshots::Clear()
{
    for (const auto& entry : m_paths)
        QFile::remove(entry.second);
    m_paths.clear();
}

} // namespace lulib
