#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

namespace lulib {

// Where the description pages ("defs") and the help ("doc") are found, and
// the checked paths of the pages inside "defs". Page names come from
// devices and files, so every part is checked before it touches a path.

// The directory the search climbs from: the program's own, unless a test
// has set another (an empty text puts the program's back).
QString PageSearchStart();
void SetPageSearchStart(const QString& directory);

// Climbs from 'start' through 'levels' directories (the start counts as
// the first) and gives the absolute path of the first 'name' subdirectory
// that exists, and that above 'start' is safe from other users
// (SafeFolders.h); empty when none is. Each one passed over on the way is
// added to 'passedOver', if given, as a sentence saying which and why.
QString FindNearDirectory(const QString& start, const QString& name, int levels,
                          QStringList* passedOver = nullptr);

// The help is the library's HTML API reference in "doc", found up to five
// levels up from 'start'; the entry page's path, or empty when "doc" or its
// entry page is missing. 'passedOver' as above.
QString FindHelpEntryPage(const QString& start, QStringList* passedOver = nullptr);

// One component of a page path: not empty, not "." or "..", and no "/",
// "\\", NUL or other control character.
bool IsSafePathPart(const QString& part);

// The controller page: 'pagesDir' + "/" + the description file name, whose
// parts (split at "/", one vendor folder allowed as any part) are each
// checked; empty when a part is refused, when 'pagesDir' is empty or when
// the result would not lie under 'defsDir'.
QString ControllerPagePath(const QString& defsDir, const QString& pagesDir, const QString& descriptionFileName);
// The lighthead page: 'pagesDir' + "/" + vendor + "/" + model + ".htm",
// vendor and model one part each; empty as above.
QString LightheadPagePath(const QString& defsDir, const QString& pagesDir, const QString& vendor,
                          const QString& model);

// "defs" near the program and its subdirectory 'kind' ("controllers" or
// "lights"); the pages directory stays "defs" when the subdirectory is
// missing. Both empty when "defs" is not found; then 'passedOver' says
// which "defs" were found but passed over, and why.
struct PagesLocation
{
    QString defsDir;
    QString pagesDir;
    QStringList passedOver;
};
PagesLocation FindPagesLocation(const QString& kind);

// What the window shows for one page: the address for the link label and
// either the page to load or the plain "not found" text (followed, without
// "defs", by the lines saying which were passed over and why).
struct PageView
{
    QString link;
    QUrl source;          // empty when the page is not shown
    QString notFoundText; // plain text, never markup
};

// The views of the two kinds of page near the program. A name part longer
// than kMaxShownTextCharacters has neither address nor page: it is shown
// cut, never looked up.
PageView ControllerPageView(const QString& descriptionFileName);
PageView LightheadPageView(const QString& vendor, const QString& model);

} // namespace lulib
