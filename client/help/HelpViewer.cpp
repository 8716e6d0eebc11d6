#include "HelpViewer.h"

#include "CHelpWindow.h"
#include "DescriptionPages.h"

namespace lulib {

bool ShowHelp(QWidget* parent, const QString& start)
{
    const QString page = FindHelpEntryPage(start);
    if (page.isEmpty())
        return false;
    auto* window = parent->findChild<CHelpWindow*>(QString(), Qt::FindDirectChildrenOnly);
    if (!window)
        window = new CHelpWindow(parent);
    // Shown first: a page is tried at the width the window shows it at.
    window->show();
    window->ShowPage(page);
    window->raise();
    window->activateWindow();
    return true;
}

} // namespace lulib
