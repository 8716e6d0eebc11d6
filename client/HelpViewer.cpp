/*
 * Locates the API reference's entry page near a start directory and hands it to xdg-open; false
 * when either step fails.
 */
#include "HelpViewer.h"

#include "DescriptionPages.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace lulib {

QString FindHelpEntryPage(const QString& start)
{
    const QString doc = FindNearDirectory(start, QStringLiteral("doc"), 5);
    if (doc.isEmpty())
        return QString();
    const QString page = QDir(doc).filePath(QStringLiteral("LuLibSDK_API.html"));
    return QFileInfo(page).isFile() ? page : QString();
}

bool OpenHelp(const QString& start)
{
    const QString page = FindHelpEntryPage(start);
    if (page.isEmpty())
        return false;
    // The page goes as a single argument, so spaces in its path need no quoting.
    return QProcess::startDetached(QStringLiteral("xdg-open"), {page});
}

} // namespace lulib
