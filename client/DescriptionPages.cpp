/*
 * Turns a controller description name, or a lighthead vendor and model, into an HTML page under a
 * "defs" directory found near the program. FindPagesLocation finds "defs" and its folder for the
 * kind. The page path functions accept a path only when every part is a plain name and the joined
 * path stays under "defs". MakePageView then builds the not-found text, a link and, when the file
 * exists, a source address. The search starts at the program's directory unless SetPageSearchStart
 * sets a process-wide override.
 */
#include "DescriptionPages.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace lulib {

namespace {

QString& SearchStartOverride()
{
    // One override for the whole process; empty means none is set.
    static QString directory;
    return directory;
}

// The path cleaned of "." and ".." parts, so a prefix compare is exact.
bool LiesUnder(const QString& path, const QString& directory)
{
    if (directory.isEmpty())
        return false;
    // The added slash keeps "/a/defs2/x" from passing as lying under "/a/defs".
    const QString root = QDir::cleanPath(directory) + QLatin1Char('/');
    return QDir::cleanPath(path).startsWith(root);
}

QString CheckedPagePath(const QString& defsDir, const QString& pagesDir, const QStringList& parts)
{
    // Any empty input gives an empty path, which MakePageView takes as refused.
    if (defsDir.isEmpty() || pagesDir.isEmpty() || parts.isEmpty())
        return QString();
    for (const QString& part : parts) {
        if (!IsSafePathPart(part))
            return QString();
    }
    // Each part was checked alone above; LiesUnder still refuses a joined path that falls outside
    // defsDir.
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

QString FindNearDirectory(const QString& start, const QString& name, int levels)
{
    QDir directory(start);
    // Level 0 is start itself. With levels 3, start, its parent and its grandparent are tried,
    // stopping early when there is no parent.
    for (int level = 0; level < levels; ++level) {
        QDir candidate = directory;
        if (candidate.cd(name) && candidate.exists())
            return candidate.absolutePath();
        if (!directory.cdUp())
            break;
    }
    return QString();
}

bool IsSafePathPart(const QString& part)
{
    if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
        return false;
    for (const QChar c : part) {
        // A separator of either platform, or a control character, would let one part reach past
        // its own folder or name an odd file.
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

QString ControllerPagePath(const QString& defsDir, const QString& pagesDir, const QString& descriptionFileName)
{
    // A description name may hold subfolders, such as "vendor/x.htm"; each part is checked by
    // itself.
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
    location.defsDir = FindNearDirectory(PageSearchStart(), QStringLiteral("defs"), 3);
    if (location.defsDir.isEmpty())
        return location;
    QDir pages(location.defsDir);
    pages.cd(kind);
    location.pagesDir = pages.absolutePath();
    return location;
}

PageView MakePageView(const PagesLocation& location, const QString& checkedPath, const QString& shownPath)
{
    PageView view;
    // The shown path goes into the message even when it was refused, so the user sees what was
    // asked for.
    view.notFoundText = QCoreApplication::translate("lulib::CLuLibClient", "File:") + shownPath
                        + QCoreApplication::translate("lulib::CLuLibClient", " not found!");
    // A refused name gets no address at all.
    if (location.defsDir.isEmpty() || !checkedPath.isEmpty())
        view.link = QUrl::fromLocalFile(location.defsDir.isEmpty() ? shownPath : checkedPath).toString();
    // Without "defs" the path would start at the root: the disk is not asked.
    if (!location.defsDir.isEmpty() && !checkedPath.isEmpty() && QFileInfo(checkedPath).isFile())
        view.source = QUrl::fromLocalFile(checkedPath);
    return view;
}

PageView ControllerPageView(const QString& descriptionFileName)
{
    const PagesLocation location = FindPagesLocation(QStringLiteral("controllers"));
    // The shown path is built unchecked, for the message and, when "defs" is missing, for the
    // link.
    return MakePageView(location, ControllerPagePath(location.defsDir, location.pagesDir, descriptionFileName),
                        location.pagesDir + QLatin1Char('/') + descriptionFileName);
}

PageView LightheadPageView(const QString& vendor, const QString& model)
{
    const PagesLocation location = FindPagesLocation(QStringLiteral("lights"));
    return MakePageView(location, LightheadPagePath(location.defsDir, location.pagesDir, vendor, model),
                        location.pagesDir + QLatin1Char('/') + vendor + QLatin1Char('/') + model
                            + QStringLiteral(".htm"));
}

} // namespace lulib
