#pragma once

#include <QString>

class QWidget;

namespace lulib {

// Shows the reference's entry page in the program's own help window (one
// per 'parent', made on first use), so that it reads on a machine without
// a web browser. Nothing is shown or started without a reference; false
// then.
bool ShowHelp(QWidget* parent, const QString& start);

} // namespace lulib
