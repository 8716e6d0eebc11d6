/*
 * Helpers the editors share: they show library range values in integer spin boxes through a scale
 * factor, and build sunken value labels with rich tool tips.
 */
#include "Accessibility.h"
#include "EditorWidgets.h"

#include <QCoreApplication>
#include <QLabel>
#include <QSpinBox>

#include <cmath>
#include <limits>
#include <string>

namespace lulib {

const char* const kEditorToolTipPrefix =
    "<body style=\" font-family:'Arial'; font-size:10pt; font-weight:600; font-style:normal;\">\n"
    "<p style=\" margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; "
    "text-indent:0px; font-weight:400;\">";

QString EditorToolTip(const char* text)
{
    // The prefix and text together are the translation's source text, so editing the prefix
    // changes the key by which every tool tip is looked up.
    const std::string toolTip = std::string(kEditorToolTipPrefix) + text;
    return QCoreApplication::translate("", toolTip.c_str());
}

int ScaledValue(double value, double scale)
{
    // Device data may be anything: keep the result inside an int.
    const double shown = value * scale + 0.5;
    // Example: 2.46 at scale 10 gives 25.1, shown as 25; NaN or infinity gives 0, and values past
    // the int limits are clamped to them.
    if (!std::isfinite(shown))
        return 0;
    if (shown >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (shown <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(shown);
}

void ShowScaledRange(QSpinBox* spin, const IRangeValueValue& range, double scale)
{
    // The range is set before the value so that setValue clamps the device's value into the scaled
    // limits.
    spin->setRange(ScaledValue(range.GetMin(), scale), ScaledValue(range.GetMax(), scale));
    spin->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    spin->setValue(ScaledValue(range.GetValue(), scale));
}

QString RangeCaption(const QString& pattern, const IRangeValueValue& range, double scale)
{
    return pattern.arg(QString::number(range.GetMin() * scale, 'f', 0),
                       QString::number(range.GetMax() * scale, 'f', 0));
}

QLabel* MakeValueLabel(QWidget* parent, const QString& text, const char* toolTip)
{
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    SetRichToolTip(label, EditorToolTip(toolTip));
    return label;
}

} // namespace lulib
