#pragma once

#include <QByteArray>

// Markup made of many copies of a piece, for pages past the help window's
// bounds.
namespace lulib::test {

inline QByteArray Repeated(const QByteArray& part, int times)
{
    QByteArray text;
    text.reserve(part.size() * times);
    for (int i = 0; i < times; ++i)
        text += part;
    return text;
}

// 'depth' times 'open', a letter, 'depth' times 'close'.
inline QByteArray Nested(const QByteArray& open, const QByteArray& close, int depth)
{
    return Repeated(open, depth) + "x" + Repeated(close, depth);
}

} // namespace lulib::test
