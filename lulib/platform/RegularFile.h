#pragma once

#include <QString>

class QFile;

namespace lulib {

// Opens a file for reading only when its name leads (through links) to a
// regular file of at most maxBytes (no bound when negative). A named pipe,
// a device node or a directory is refused without waiting for it: opening
// a pipe for reading would block until something writes to it.
bool OpenRegularFile(QFile& file, const QString& fileName, qint64 maxBytes = -1);

} // namespace lulib
