/*
 * Carries a LayoutTrialRequest to the helper process as command-line arguments. Two tables pair
 * each option name with a member pointer, and for numbers also with the lowest allowed value.
 * LayoutTrialArguments walks the tables to write "name value" pairs, and ParseLayoutTrialArguments
 * walks the same tables to read them back, so one table row serves both directions. The margin, a
 * double, is handled apart from the tables.
 */
#include "LayoutTrialRequest.h"

#include <QMap>

namespace lulib {

namespace {

struct TrialTextArgument
{
    const char* name;
    QString LayoutTrialRequest::*member;
};

struct TrialNumberArgument
{
    const char* name;
    int LayoutTrialRequest::*member;
    // File descriptors may be 0, but sizes, resolutions and the budget must be at least 1.
    int minimum;
};

constexpr TrialTextArgument kTrialTextArguments[] = {
    {"--page", &LayoutTrialRequest::pagePath},
    {"--root", &LayoutTrialRequest::rootPath},
    {"--font", &LayoutTrialRequest::font},
};

constexpr TrialNumberArgument kTrialNumberArguments[] = {
    {"--page-fd", &LayoutTrialRequest::pageFd, 0},
    {"--root-fd", &LayoutTrialRequest::rootFd, 0},
    {"--width", &LayoutTrialRequest::width, 1},
    {"--height", &LayoutTrialRequest::height, 1},
    {"--dpi-x", &LayoutTrialRequest::dpiX, 1},
    {"--dpi-y", &LayoutTrialRequest::dpiY, 1},
    {"--wrap", &LayoutTrialRequest::wrapMode, 0},
    {"--whole-first", &LayoutTrialRequest::wholeFirst, 0},
    {"--cpu-ms", &LayoutTrialRequest::cpuBudgetMs, 1},
};

constexpr char kTrialMarginArgument[] = "--margin";

} // namespace

QStringList LayoutTrialArguments(const LayoutTrialRequest& request)
{
    QStringList arguments;
    for (const TrialTextArgument& text : kTrialTextArguments)
        arguments << QLatin1String(text.name) << request.*text.member;
    for (const TrialNumberArgument& number : kTrialNumberArguments)
        arguments << QLatin1String(number.name) << QString::number(request.*number.member);
    arguments << QLatin1String(kTrialMarginArgument) << QString::number(request.margin);
    return arguments;
}

std::optional<LayoutTrialRequest> ParseLayoutTrialArguments(const QStringList& arguments)
{
    // An odd count cannot be name and value pairs.
    if (arguments.size() % 2 != 0)
        return std::nullopt;
    QMap<QString, QString> values;
    // A repeated name overwrites its earlier value and shrinks the map, so the count check below
    // refuses it.
    for (qsizetype i = 0; i < arguments.size(); i += 2)
        values.insert(arguments.at(i), arguments.at(i + 1));
    // Each argument once, and nothing else.
    if (values.size() != qsizetype(std::size(kTrialTextArguments) + std::size(kTrialNumberArguments) + 1))
        return std::nullopt;
    LayoutTrialRequest request;
    for (const TrialTextArgument& text : kTrialTextArguments) {
        request.*text.member = values.value(QLatin1String(text.name));
        if ((request.*text.member).isEmpty())
            return std::nullopt;
    }
    for (const TrialNumberArgument& number : kTrialNumberArguments) {
        bool ok = false;
        request.*number.member = values.value(QLatin1String(number.name)).toInt(&ok);
        // toInt fails on empty or non-numeric text, and "-1" for width falls below its minimum of
        // 1.
        if (!ok || request.*number.member < number.minimum)
            return std::nullopt;
    }
    bool ok = false;
    request.margin = values.value(QLatin1String(kTrialMarginArgument)).toDouble(&ok);
    if (!ok || request.margin < 0)
        return std::nullopt;
    return request;
}

} // namespace lulib
