#pragma once

#include <QString>

class QWidget;

namespace lulib {

// What a screen reader reads of the client's controls.

// The words of a rich-text tool tip, without its markup.
QString PlainText(const QString& richText);

// Sets a rich-text tool tip and the same words as the accessible description.
void SetRichToolTip(QWidget* widget, const QString& toolTip);

// Below root: an icon-only button is named by its tool tip, and a rich-text
// tool tip is described by its words.
void DescribeByToolTips(QWidget* root);

} // namespace lulib
