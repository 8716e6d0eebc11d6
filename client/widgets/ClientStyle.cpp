/*
 * Asks Qt for the plastique style, and uses Fusion when that style is not available.
 */
#include "ClientStyle.h"

#include <QApplication>
#include <QStyle>

namespace lulib {

void SelectClientStyle()
{
    if (!QApplication::setStyle(QStringLiteral("plastique")))
        QApplication::setStyle(QStringLiteral("Fusion"));
}

} // namespace lulib
