#pragma once

#include <QString>

class QLabel;

namespace lulib {

// Labels of addresses and device texts: however long the text, the label
// never widens its window; what does not fit is clipped, and the whole
// text is the label's tool tip. The label keeps the width of the text it
// has when clipping is allowed.
void AllowClipping(QLabel* label);
void SetClippedText(QLabel* label, const QString& text);

} // namespace lulib
