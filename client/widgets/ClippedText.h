#pragma once

#include "ShownText.h"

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

} // namespace lulib
