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
    window->ShowPage(page);
    window->show();
    window->raise();
    window->activateWindow();
    return true;
}

} // namespace lulib
