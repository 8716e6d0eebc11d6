#pragma once

#include "DescriptionPages.h"

#include <QUrl>

class QLabel;
class QTextBrowser;

namespace lulib {

// One description page of a window: its address in a link label and the
// page itself in a text browser. It remembers which page the browser has
// loaded, since a browser keeps its last source after it was emptied: its
// source no longer tells what it shows. A page is loaded when another one
// was shown, or when the user has left it through its links; showing the
// same page again (every refresh does) loads and lays out nothing.
class CShownPage
{
public:
    void Show(QLabel* link, QTextBrowser* browser, const PageView& view);

private:
    QUrl m_loaded;   // the page in the browser; empty while it shows a text
};

} // namespace lulib
