#pragma once

#include <QObject>

class QWidget;

namespace lulib {

// Moves a shown window back onto its screen's available area, as far as its
// frame's size allows: where it is larger than that area, its top left
// corner stays on the screen.
void MoveOntoScreen(QWidget* window);

// A window of the program that grows (its layout widening it for new
// controls, say) keeps its top left corner where it is, and could so end
// past the screen's edge; this moves every window that grows back onto its
// screen. Installed on the application; a child of the main window.
class CScreenKeeper : public QObject
{
public:
    explicit CScreenKeeper(QObject* parent) : QObject(parent) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace lulib
