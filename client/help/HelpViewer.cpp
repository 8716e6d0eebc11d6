#include "HelpViewer.h"

#include "CHelpWindow.h"
#include "DescriptionPages.h"

namespace lulib {

bool ShowHelp(QWidget* parent, const QString& start)
{
    QStringList passedOver;
    const QString page = FindHelpEntryPage(start, &passedOver);
    if (page.isEmpty() && passedOver.isEmpty())
        return false;
    auto* window = parent->findChild<CHelpWindow*>(QString(), Qt::FindDirectChildrenOnly);
    // A reference no longer taken leaves nothing of its pages shown, nor
    // any way back to them.
    if (window && page.isEmpty()) {
        delete window;
        window = nullptr;
    }
    if (!window)
        window = new CHelpWindow(parent);
    // Shown first: a page is tried at the width the window shows it at.
    window->show();
    if (page.isEmpty())
        window->ShowNoReference(passedOver.join(QLatin1Char('\n')));
    else
        window->ShowPage(page);
    window->raise();
    window->activateWindow();
    return true;
}

} // namespace lulib
