#pragma once

#include <QList>

class QWidget;

namespace lulib {

// Links the widgets into the window's Tab chain in the order given, each
// after the one before it. A tab widget takes part through its tab bar:
// linking the tab widget itself would carry its whole page subtree along
// (it is its bar's focus proxy) and cut the chain into separate loops; the
// bar becomes its only stop, the tab widget no stop of its own.
void SetFocusChain(const QList<QWidget*>& widgets);

// The container's own controls that Tab can reach, in creation order.
QList<QWidget*> TabControls(const QWidget* container);

} // namespace lulib
