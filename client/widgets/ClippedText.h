#pragma once

#include <QString>

class QLabel;

namespace lulib {

// Labels of addresses and device texts: however long the text, the label
// never widens its window; what does not fit is clipped, and the text is
// the label's tool tip. The label keeps the width of the text it has when
// clipping is allowed.
void AllowClipping(QLabel* label);
// Shows the text, and the suffix behind it. A text beyond
// kMaxShownTextCharacters is shown up to there and an ellipsis: a label
// lays out and paints all it shows at every refresh.
void SetClippedText(QLabel* label, const QString& text, const QString& suffix = QString());

// Far above any text a device or file is meant to carry (an EEPROM text
// has 31 characters), and short enough to lay out within a refresh.
constexpr int kMaxShownTextCharacters = 16384;
// The text as a label or view shows it: up to maxCharacters and an ellipsis.
QString ShownText(const QString& text, int maxCharacters = kMaxShownTextCharacters);

} // namespace lulib
