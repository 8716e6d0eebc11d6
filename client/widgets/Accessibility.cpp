/*
 * Derives screen-reader texts from tool tips: rich text is turned into its words through Qt's HTML
 * parsing, and plain text is used as it stands.
 */
#include "Accessibility.h"

#include <QAbstractButton>
#include <QTextDocumentFragment>
#include <QWidget>

namespace lulib {

QString PlainText(const QString& richText)
{
    // Plain text is returned untouched, not trimmed.
    if (!Qt::mightBeRichText(richText))
        return richText;
    return QTextDocumentFragment::fromHtml(richText).toPlainText().trimmed();
}

void SetRichToolTip(QWidget* widget, const QString& toolTip)
{
    widget->setToolTip(toolTip);
    widget->setAccessibleDescription(PlainText(toolTip));
}

void DescribeByToolTips(QWidget* root)
{
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        const QString toolTip = widget->toolTip();
        if (toolTip.isEmpty())
            continue;
        auto* button = qobject_cast<QAbstractButton*>(widget);
        // A button with visible text or a name of its own keeps it; only an icon-only button is
        // named.
        if (button && button->text().isEmpty() && button->accessibleName().isEmpty())
            button->setAccessibleName(PlainText(toolTip));
        if (widget->accessibleDescription().isEmpty() && Qt::mightBeRichText(toolTip))
            widget->setAccessibleDescription(PlainText(toolTip));
    }
}

} // namespace lulib
