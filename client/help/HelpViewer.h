#pragma once

#include <QString>

class QWidget;

namespace lulib {

// Shows the reference's entry page in the program's own help window (one
// per 'parent', made on first use), so that it reads on a machine without
// a web browser. Without a reference, where a "doc" was found but passed
// over, the window says which and why; where none was found, nothing is
// shown or started and the result is false.
bool ShowHelp(QWidget* parent, const QString& start);

} // namespace lulib
