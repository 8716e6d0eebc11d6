#pragma once

#include "IRangeValueInterface.h"

#include <QString>

class QLabel;
class QSpinBox;
class QWidget;

namespace lulib {

// What the two embedded editors share: library values shown in integer
// spin boxes through a fixed scale factor, rich-text tool tips and the
// sunken value labels.

// The rich-text start of every editor tool tip.
extern const char* const kEditorToolTipPrefix;

// The prefix and the text, translated as a whole with an empty context.
QString EditorToolTip(const char* text);

// A shown value: scaled and rounded half up.
int ScaledValue(double value, double scale);

// The spin box takes the range's limits and value, each scaled and rounded.
void ShowScaledRange(QSpinBox* spin, const IRangeValueValue& range, double scale);

// A caption such as "Delay Time\n%1 - %2[µs]" filled with the scaled range
// limits, in fixed notation without decimals.
QString RangeCaption(const QString& pattern, const IRangeValueValue& range, double scale);

// A right-aligned, sunken label whose text can be selected.
QLabel* MakeValueLabel(QWidget* parent, const QString& text, const char* toolTip);

} // namespace lulib
