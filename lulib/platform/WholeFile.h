#pragma once

#include <QByteArray>
#include <QString>

namespace lulib {

// Writes a file whole or not at all. The bytes go into a new file beside it,
// which replaces the old one only after every write, the flush to the disk
// and the close have succeeded. False on any failure (no space left, a
// read-only folder, a directory or a device in the file's place, a file the
// user may not write); the old file then stays as it was and nothing new is
// left behind. A name that is a link writes the file the link leads to.
bool WriteFileWhole(const QString& fileName, const QByteArray& content);

} // namespace lulib
