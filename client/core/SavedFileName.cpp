/*
 * Works out which file a save dialog writes: FilterSuffix finds the first plain "*.suffix" pattern
 * of the first filter, and SavedFileName appends that suffix to a typed name whose last part has
 * no dot.
 */
#include "SavedFileName.h"

#include <QRegularExpression>
#include <QStringList>

namespace lulib {

namespace {

// "Description (*.a *.b)" lists its patterns in the parentheses; a filter
// without them is a list of patterns itself.
QStringList FilterPatterns(const QString& filter)
{
    QString patterns = filter;
    // The last parenthesised part counts, so "A (x) (*.b)" yields the pattern "*.b".
    const qsizetype open = filter.lastIndexOf(QLatin1Char('('));
    const qsizetype close = filter.lastIndexOf(QLatin1Char(')'));
    if (open >= 0 && close > open)
        patterns = filter.mid(open + 1, close - open - 1);
    return patterns.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

} // namespace

QString FilterSuffix(const QString& filter)
{
    const QString first = filter.section(QStringLiteral(";;"), 0, 0);
    // A wildcard, bracket or "/" after "*." rules a pattern out, so "*.*" is skipped; dots may
    // stay, giving "tar.gz" for "*.tar.gz".
    static const QRegularExpression suffixPattern(QStringLiteral("^\\*\\.([^*?\\[\\]/]+)$"));
    for (const QString& pattern : FilterPatterns(first)) {
        const QRegularExpressionMatch match = suffixPattern.match(pattern);
        if (match.hasMatch())
            return match.captured(1);
    }
    return QString();
}

QString SavedFileName(const QString& typedName, const QString& filter)
{
    const QString suffix = FilterSuffix(filter);
    const QString lastPart = typedName.section(QLatin1Char('/'), -1);
    if (suffix.isEmpty() || lastPart.isEmpty() || lastPart.contains(QLatin1Char('.')))
        return typedName;
    return typedName + QLatin1Char('.') + suffix;
}

} // namespace lulib
