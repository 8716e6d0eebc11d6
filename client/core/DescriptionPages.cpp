#include "DescriptionPages.h"

#include "SafeFolders.h"
#include "ShownText.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace lulib {

namespace {

QString& SearchStartOverride()
{
    static QString directory;
    return directory;
}

// The path cleaned of "." and ".." parts, so a prefix compare is exact.
bool LiesUnder(const QString& path, const QString& directory)
{
    if (directory.isEmpty())
        return false;
    const QString root = QDir::cleanPath(directory) + QLatin1Char('/');
    return QDir::cleanPath(path).startsWith(root);
}

bool AllPartsSafe(const QStringList& parts)
{
    for (const QString& part : parts) {
        if (!IsSafePathPart(part))
            return false;
    }
    return !parts.isEmpty();
}

QString CheckedPagePath(const QString& defsDir, const QString& pagesDir, const QStringList& parts)
{
    if (defsDir.isEmpty() || pagesDir.isEmpty() || !AllPartsSafe(parts))
        return QString();
    const QString path = pagesDir + QLatin1Char('/') + parts.join(QLatin1Char('/'));
    return LiesUnder(path, defsDir) ? path : QString();
}

} // namespace

QString PageSearchStart()
{
    const QString& directory = SearchStartOverride();
    return directory.isEmpty() ? QCoreApplication::applicationDirPath() : directory;
}

void SetPageSearchStart(const QString& directory)
{
    SearchStartOverride() = directory;
}

QString FindNearDirectory(const QString& start, const QString& name, int levels, QStringList* passedOver)
{
    QDir directory(start);
    for (int level = 0; level < levels; ++level) {
        QDir candidate = directory;
        if (candidate.cd(name) && candidate.exists()) {
            // Above the program's own folder the climb may reach folders
            // that anyone can create in (a build below /tmp reaches
            // /tmp/doc): one there is taken only when no other user can
            // have put it there or changed it; otherwise the climb goes on,
            // noting why it was not taken.
            const QString found = candidate.absolutePath();
            if (level == 0)
                return found;
            const FolderSafety safety = CheckSafeFromOtherUsers(found);
            if (safety.IsSafe())
                return found;
            if (passedOver)
                passedOver->append(PassedOverText(found, safety));
        }
        if (!directory.cdUp())
            break;
    }
    return QString();
}

QString FindHelpEntryPage(const QString& start, QStringList* passedOver)
{
    const QString doc = FindNearDirectory(start, QStringLiteral("doc"), 5, passedOver);
    if (doc.isEmpty())
        return QString();
    const QString page = QDir(doc).filePath(QStringLiteral("LuLibSDK_API.html"));
    return QFileInfo(page).isFile() ? page : QString();
}

bool IsSafePathPart(const QString& part)
{
    if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
        return false;
    // The control characters (category Cc) are exactly these two ranges:
    // compared directly, a name of a megabyte is checked in a millisecond.
    for (const QChar c : part) {
        const char16_t u = c.unicode();
        if (u == u'/' || u == u'\\' || u < 0x20 || (u >= 0x7f && u <= 0x9f))
            return false;
    }
    return true;
}

QString ControllerPagePath(const QString& defsDir, const QString& pagesDir, const QString& descriptionFileName)
{
    return CheckedPagePath(defsDir, pagesDir, descriptionFileName.split(QLatin1Char('/')));
}

QString LightheadPagePath(const QString& defsDir, const QString& pagesDir, const QString& vendor,
                          const QString& model)
{
    // The model is checked alone: ".htm" must not turn ".." into a name.
    if (!IsSafePathPart(model))
        return QString();
    return CheckedPagePath(defsDir, pagesDir, {vendor, model + QStringLiteral(".htm")});
}

PagesLocation FindPagesLocation(const QString& kind)
{
    PagesLocation location;
    location.defsDir = FindNearDirectory(PageSearchStart(), QStringLiteral("defs"), 3, &location.passedOver);
    if (location.defsDir.isEmpty())
        return location;
    QDir pages(location.defsDir);
    pages.cd(kind);
    location.pagesDir = pages.absolutePath();
    return location;
}

namespace {

// 'checkedPath' is empty when the name was refused; without "defs" it is
// the path from the root, which is shown but never looked up.
PageView MakePageView(const PagesLocation& location, const QString& checkedPath, const QString& shownPath)
{
    PageView view;
    view.notFoundText = QCoreApplication::translate("lulib::CLuLibClient", "File:") + ShownText(shownPath)
                        + QCoreApplication::translate("lulib::CLuLibClient", " not found!");
    if (location.defsDir.isEmpty() && !location.passedOver.isEmpty())
        view.notFoundText += QLatin1Char('\n') + location.passedOver.join(QLatin1Char('\n'));
    if (checkedPath.isEmpty())
        return view;   // refused: no address, no page
    view.link = QUrl::fromLocalFile(checkedPath).toString();
    // Without "defs" the path starts at the root: the disk is not asked.
    if (!location.defsDir.isEmpty() && QFileInfo(checkedPath).isFile())
        view.source = QUrl::fromLocalFile(checkedPath);
    return view;
}

PageView PageViewOf(const QString& kind, const QStringList& parts, bool accepted)
{
    const PagesLocation location = FindPagesLocation(kind);
    // A part beyond the shown bound names no file (a file name holds 255
    // bytes): it is shown cut, as the whole path would be, and never looked
    // up, so a name of a megabyte costs a refresh no more than the bound.
    QStringList shownParts;
    bool beyondShownBound = false;
    for (const QString& part : parts) {
        beyondShownBound = beyondShownBound || part.size() > kMaxShownTextCharacters;
        shownParts << ShownText(part);
    }
    const QString shownPath = location.pagesDir + QLatin1Char('/') + shownParts.join(QLatin1Char('/'));
    QString checkedPath;
    if (accepted && !beyondShownBound && AllPartsSafe(parts))
        checkedPath = location.defsDir.isEmpty() ? shownPath : CheckedPagePath(location.defsDir, location.pagesDir, parts);
    return MakePageView(location, checkedPath, shownPath);
}

} // namespace

PageView ControllerPageView(const QString& descriptionFileName)
{
    return PageViewOf(QStringLiteral("controllers"), descriptionFileName.split(QLatin1Char('/')), true);
}

PageView LightheadPageView(const QString& vendor, const QString& model)
{
    return PageViewOf(QStringLiteral("lights"), {vendor, model + QStringLiteral(".htm")}, IsSafePathPart(model));
}

} // namespace lulib
