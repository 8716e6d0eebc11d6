#pragma once

// Whether a text box drew what a device sent as formatting: device text
// must stay text.
#include <QFont>
#include <QString>
#include <QTextBlock>
#include <QTextDocument>

namespace lulib::test {

// True when no part of the document is bold, italic, underlined, struck
// out, coloured, a link, an image or a heading; otherwise why names the
// first such part.
inline bool DocumentIsPlain(const QTextDocument& document, QString* why)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().headingLevel() != 0) {
            *why = QStringLiteral("heading: ") + block.text().left(80);
            return false;
        }
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (format.isImageFormat() || format.isAnchor() || format.fontWeight() > QFont::Normal
                || format.fontItalic() || format.fontUnderline() || format.fontStrikeOut()
                || format.hasProperty(QTextFormat::ForegroundBrush)) {
                *why = QStringLiteral("formatted fragment: ") + fragment.text().left(80);
                return false;
            }
        }
    }
    return true;
}

} // namespace lulib::test
