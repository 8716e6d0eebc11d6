/*
 * Shared vocabulary of the reader and the writer: element names, the accepted version, the root
 * error text, and text mappings for the enumerated fields. Each text-to-value mapping has a fixed
 * fallback for unknown input, and each value-to-text mapping has one for unlisted values. So a
 * round trip maps every unknown or unlisted input onto that fallback.
 */
#pragma once

#include "interfaces/LuTypes.h"

#include <QString>

namespace lulib {

// Element names and value texts of the parameter file ("lulib_params").
namespace ParamsFile {

inline const QString ROOT = QStringLiteral("lulib_params");
inline const QString VERSION_ATTRIBUTE = QStringLiteral("version");
inline const QString VERSION = QStringLiteral("1.0");
inline const QString RUNNING_MODE = QStringLiteral("running_mode");
inline const QString TIMING = QStringLiteral("timing");
inline const QString TRIGGER_EDGE = QStringLiteral("trigger_edge");
inline const QString TRIGGER_INPUT = QStringLiteral("trigger_input");
inline const QString TRIGGER_INDEX = QStringLiteral("trigger_index");
inline const QString TRIGGER_MODE = QStringLiteral("trigger_mode");
inline const QString DELAY_TIME = QStringLiteral("delay_time");
inline const QString ON_TIME = QStringLiteral("on_time");
inline const QString OFF_TIME = QStringLiteral("off_time");
inline const QString PHYS_OUTPUT = QStringLiteral("phys_output");
inline const QString CURRENT_OUTPUT = QStringLiteral("current_output");
inline const QString CHANNEL_INDEX = QStringLiteral("channel_index");
inline const QString CURRENT = QStringLiteral("current");
inline const QString VOLTAGE_OUTPUT = QStringLiteral("voltage_output");
inline const QString SUPPLY_INDEX = QStringLiteral("supply_index");
inline const QString VOLTAGE = QStringLiteral("voltage");
inline const QString AUTOSENSE = QStringLiteral("autosense");

// Raised by the reader for a wrong root name or version, or for a second top-level element.
inline const QString WRONG_ROOT_ERROR = QStringLiteral("The file is not an LuLibParams version 1.0 file.");

// One row of the running-mode table, used in both directions.
struct RunningModeName
{
    quint32 mode;
    const char* text;
};

// Every mode not listed here is written as "off"; every unknown text reads as off.
inline constexpr RunningModeName RUNNING_MODE_NAMES[] = {
    { RUNNING_MODE_EXTERNAL_TRIGGER, "external_trigger" },
    { RUNNING_MODE_CONTINUOUS, "continuous" },
    { RUNNING_MODE_SOFTWARE_TRIGGER, "software_trigger" },
    { RUNNING_MODE_EXTERNAL_SWITCH, "external_switch" },
    { RUNNING_MODE_INTERNAL_TRIGGER, "internal_trigger" },
};

inline QString RunningModeText(quint32 mode)
{
    // Linear search; the first row with a matching mode wins.
    for (const RunningModeName& name : RUNNING_MODE_NAMES) {
        if (name.mode == mode)
            return QString::fromLatin1(name.text);
    }
    // RUNNING_MODE_OFF itself, like any unlisted value, is written as "off".
    return QStringLiteral("off");
}

// The text "off" has no row, so it falls through to RUNNING_MODE_OFF, as does any misspelling. The
// comparison is exact and case-sensitive, so "Continuous" also reads as off.
inline quint32 RunningModeFromText(const QString& text)
{
    for (const RunningModeName& name : RUNNING_MODE_NAMES) {
        if (text == QLatin1String(name.text))
            return name.mode;
    }
    return RUNNING_MODE_OFF;
}

inline QString TriggerEdgeText(quint32 edge)
{
    // Every edge value other than positive is written as negative_edge.
    return edge == TRIGGER_EDGE_POSITIVE ? QStringLiteral("positive_edge") : QStringLiteral("negative_edge");
}

inline quint32 TriggerEdgeFromText(const QString& text)
{
    // Any text but exactly positive_edge reads as negative.
    return text == QLatin1String("positive_edge") ? TRIGGER_EDGE_POSITIVE : TRIGGER_EDGE_NEGATIVE;
}

inline QString TriggerModeText(quint32 mode)
{
    // Every mode other than enabled is written as disabled.
    return mode == TRIGGER_MODE_ENABLED ? QStringLiteral("enabled") : QStringLiteral("disabled");
}

inline quint32 TriggerModeFromText(const QString& text)
{
    return text == QLatin1String("enabled") ? TRIGGER_MODE_ENABLED : TRIGGER_MODE_DISABLED;
}

inline QString BoolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

inline bool BoolFromText(const QString& text)
{
    // Only the exact text true gives true; "1" or "True" read as false.
    return text == QLatin1String("true");
}

} // namespace ParamsFile

} // namespace lulib
