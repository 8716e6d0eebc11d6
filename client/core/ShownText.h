#pragma once

#include <QString>

namespace lulib {

// Far above any text a device or file is meant to carry (an EEPROM text
// has 31 characters), and short enough to lay out within a refresh.
constexpr int kMaxShownTextCharacters = 16384;
// The text as a label or view shows it: up to maxCharacters and an ellipsis.
QString ShownText(const QString& text, int maxCharacters = kMaxShownTextCharacters);

} // namespace lulib
