/*
 * Locates the SDK's HTML help entry page in a doc directory found from a start path and shows it
 * in a help window, reusing the parent's existing one.
 */
#include "HelpViewer.h"

#include "CHelpWindow.h"
#include "DescriptionPages.h"

#include <QDir>
#include <QFileInfo>

namespace lulib {

QString FindHelpEntryPage(const QString& start)
{
    const QString doc = FindNearDirectory(start, QStringLiteral("doc"), 5);
    if (doc.isEmpty())
        return QString();
    const QString page = QDir(doc).filePath(QStringLiteral("LuLibSDK_API.html"));
    return QFileInfo(page).isFile() ? page : QString();
}

bool ShowHelp(QWidget* parent, const QString& start)
{
    const QString page = FindHelpEntryPage(start);
    if (page.isEmpty())
        return false;
    // Only a direct child counts, so a help window elsewhere in the parent's tree is not reused.
    auto* window = parent->findChild<CHelpWindow*>(QString(), Qt::FindDirectChildrenOnly);
    if (!window)
        window = new CHelpWindow(parent);
    window->ShowPage(page);
    window->show();
    window->raise();
    window->activateWindow();
    return true;
}

} // namespace lulib
