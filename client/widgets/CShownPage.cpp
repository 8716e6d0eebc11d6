#include "CShownPage.h"

#include "ClippedText.h"

#include <QLabel>
#include <QTextBrowser>

namespace lulib {

void CShownPage::Show(QLabel* link, QTextBrowser* browser, const PageView& view)
{
    SetClippedText(link, view.link);
    if (view.source.isEmpty()) {
        // Its text is set anew when it shows anything else, also a page
        // the user reached through the browser's links.
        if (!m_loaded.isEmpty() || browser->toPlainText() != view.notFoundText)
            browser->setPlainText(view.notFoundText);
        m_loaded.clear();
        return;
    }
    if (m_loaded == view.source && browser->source() == view.source)
        return;
    // Set as the source, and loaded even where it still is the source.
    if (browser->source() == view.source)
        browser->reload();
    else
        browser->setSource(view.source);
    m_loaded = view.source;
}

} // namespace lulib
