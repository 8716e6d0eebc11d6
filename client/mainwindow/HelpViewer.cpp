#include "HelpViewer.h"

#include "CHelpWindow.h"
#include "DescriptionPages.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace lulib {

namespace {

QString OutsideViewer()
{
    return QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
}

} // namespace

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
    auto* window = parent->findChild<CHelpWindow*>(QString(), Qt::FindDirectChildrenOnly);
    if (!window)
        window = new CHelpWindow(parent);
    window->ShowPage(page);
    window->show();
    window->raise();
    window->activateWindow();
    return true;
}

bool HasOutsideViewer()
{
    return !OutsideViewer().isEmpty();
}

bool StartOutsideViewer(const QString& target)
{
    const QString viewer = OutsideViewer();
    if (viewer.isEmpty())
        return false;
    // Its complaints, on a desktop without a browser, would only reach the
    // terminal; the help window shows the reference anyway.
    QProcess process;
    process.setProgram(viewer);
    process.setArguments({target});
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    return process.startDetached();
}

} // namespace lulib
