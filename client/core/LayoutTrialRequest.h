#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace lulib {

// What the layout trial (the helper program LuLibLayoutTrial) is asked to
// do: lay a page of the reference out as the help window's browser would,
// at its width, in its font and resolution, loading its style sheets and
// images from the reference's folder held open by the window, within a CPU
// budget. The page's text, UTF-16 as the window decoded it, comes in a file
// in memory whose descriptor it inherits; the rest travels as its arguments.
struct LayoutTrialRequest
{
    QString pagePath;      // the page's path, against which its links resolve
    int pageFd = -1;       // the page's text, read from its start
    QString rootPath;      // the reference's folder, canonical
    int rootFd = -1;       // that folder, opened by the window and inherited
    QString font;          // QFont::toString() of the document's default font
    int width = 0;         // the text width, in pixels
    int height = 0;        // what the browser shows of it at once
    int dpiX = 96;
    int dpiY = 96;
    int wrapMode = 0;      // QTextOption::WrapMode
    double margin = 4;     // the document's margin
    // 1 when the window shows a place inside the page (an anchor, a place in
    // its history) and so lays out all before it first: all of it counts as
    // the show.
    int wholeFirst = 0;
    // The CPU time of the page's layout, not counting the trial's start: what
    // the window does before it shows the page counts twice (the window does
    // it again), the rest once.
    int cpuBudgetMs = 0;
};

// What the helper prints when it laid the page out in time, followed by the
// CPU time of what the window does before it shows the page, that of the
// rest, and its peak memory: "laid out <ms> <ms> <KiB>".
inline constexpr char kLaidOutLine[] = "laid out";

QStringList LayoutTrialArguments(const LayoutTrialRequest& request);
// The request the arguments hold; nothing when one is missing or malformed.
std::optional<LayoutTrialRequest> ParseLayoutTrialArguments(const QStringList& arguments);

} // namespace lulib
