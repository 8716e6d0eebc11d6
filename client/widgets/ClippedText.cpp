#include "ClippedText.h"

#include <QLabel>

#include <algorithm>

namespace lulib {

void AllowClipping(QLabel* label)
{
    // The text it has now sets the least width; no later text adds to it.
    label->setMinimumWidth(label->minimumSizeHint().width());
    // Ignored: the text's width is no claim on the layout. The stretch
    // keeps the room beside the caption the label's.
    QSizePolicy policy = label->sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Ignored);
    policy.setHorizontalStretch(std::max(1, policy.horizontalStretch()));
    label->setSizePolicy(policy);
}

void SetClippedText(QLabel* label, const QString& whole, const QString& suffix)
{
    const QString text = ShownText(whole) + suffix;
    // Refreshes follow every transaction: an unchanged text, which may be
    // a device's very long one, is not laid out again.
    if (label->text() != text)
        label->setText(text);
    if (label->toolTip() != text)
        label->setToolTip(text);
}

} // namespace lulib
