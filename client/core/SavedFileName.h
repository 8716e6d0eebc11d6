#pragma once

#include <QString>

namespace lulib {

// Which file a save dialog writes. A user who types "recipe" under the filter
// "LuLib parameter files (*.lulib_par)" expects to find "recipe.lulib_par"
// with File Open's same filter: a name typed without a suffix gets the
// filter's. Qt's own dialog adds its default suffix by the same rule, so the
// name its overwrite question gives is the name returned here.

// The suffix of the filter's first "*.suffix" pattern, without the dot:
// "lulib_par" for "LuLib parameter files (*.lulib_par)". Of several filters
// (";;" between them) the first counts. Empty when no pattern names one
// ("All files (*)").
QString FilterSuffix(const QString& filter);

// The file written when 'typedName' is typed under 'filter': the name and
// "." and the filter's suffix when the name's last part has no "." in it. A
// name with a suffix of its own ("recipe.txt"), one ending in "/", an empty
// name (cancelled) and any name under a filter without a suffix stay as
// typed.
QString SavedFileName(const QString& typedName, const QString& filter);

} // namespace lulib
