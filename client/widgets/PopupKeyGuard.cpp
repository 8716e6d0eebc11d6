#include "PopupKeyGuard.h"

#include <QApplication>
#include <QKeyEvent>

namespace lulib {

bool CPopupKeyGuard::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride && QApplication::activePopupWidget()) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Accepted, the key goes to the popup and to no shortcut.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            key->accept();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace lulib
