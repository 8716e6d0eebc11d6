/*
 * Cuts text longer than maxCharacters to that many characters, then appends one ellipsis
 * character.
 */
#include "ShownText.h"

#include <QChar>

namespace lulib {

QString ShownText(const QString& text, int maxCharacters)
{
    if (text.size() <= maxCharacters)
        return text;
    return text.left(maxCharacters) + QChar(0x2026);
}

} // namespace lulib
