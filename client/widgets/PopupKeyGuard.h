#pragma once

#include <QObject>

namespace lulib {

// Return and Enter pressed in an open drop-down belong to it: the list picks
// its item and closes on the key's shortcut check, so without this guard the
// same key would then reach the window's Return shortcut (Send) as well.
// Installed on the application; a child of the window it guards.
class CPopupKeyGuard : public QObject
{
public:
    explicit CPopupKeyGuard(QObject* parent) : QObject(parent) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace lulib
