#pragma once

#include <QString>

#include <string>

namespace lulib {

// A text the wrappers hand over (UTF-8, as the library's calls return it),
// as the windows show it.
inline QString WrapperText(const std::string& text)
{
    return QString::fromStdString(text);
}

} // namespace lulib
