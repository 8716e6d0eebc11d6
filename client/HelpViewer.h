#pragma once

#include <QString>

namespace lulib {

// The help is the library's HTML API reference in "doc", found up to five
// levels up from the program; the entry page's path, or empty when "doc"
// or its entry page is missing.
QString FindHelpEntryPage(const QString& start);

// Opens the help in the desktop's viewer (xdg-open, detached, one argument,
// no shell). Nothing is started when the reference is not found; false then
// or when the viewer could not be started.
bool OpenHelp(const QString& start);

} // namespace lulib
