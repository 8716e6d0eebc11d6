#include "ClippedText.h"

#include <QLabel>

namespace lulib {

void AllowClipping(QLabel* label)
{
    // The text it has now sets the least width; no later text adds to it.
    label->setMinimumWidth(label->minimumSizeHint().width());
    QSizePolicy policy = label->sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Ignored);
    label->setSizePolicy(policy);
}

void SetClippedText(QLabel* label, const QString& text)
{
    label->setText(text);
    label->setToolTip(text);
}

} // namespace lulib
