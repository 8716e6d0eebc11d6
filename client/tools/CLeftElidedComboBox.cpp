/*
 * A combo box for long names. The closed box and its drop-down list both elide on the left,
 * keeping the end of each name visible, and the tool tip always holds the whole current text.
 */
#include "CLeftElidedComboBox.h"

#include <QAbstractItemView>
#include <QStyleOptionComboBox>
#include <QStylePainter>

namespace lulib {

CLeftElidedComboBox::CLeftElidedComboBox(QWidget* parent) : QComboBox(parent)
{
    view()->setTextElideMode(Qt::ElideLeft);
    connect(this, &QComboBox::currentTextChanged, this, &QWidget::setToolTip);
}

void CLeftElidedComboBox::paintEvent(QPaintEvent* /*event*/)
{
    // QComboBox's own painting, with the text elided before the style
    // draws it.
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // The frame and arrow are drawn first. The label is drawn after them with the elided text,
    // fitted to the width of the edit field alone.
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect textRect = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    // For example, a long path in a narrow box becomes "…\\lamp\\a.ldf", keeping its end.
    option.currentText = fontMetrics().elidedText(option.currentText, Qt::ElideLeft, textRect.width());
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

} // namespace lulib
