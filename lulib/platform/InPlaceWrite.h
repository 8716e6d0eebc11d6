#pragma once

#include <QByteArray>

#include <sys/stat.h>

namespace lulib {

// Writes the old file itself, the one 'old' describes at 'path' (no link):
// the same file, whatever its owner, group, links or folder. First its old
// bytes are copied aside (COldBytesCopy.h) and its new length is reserved,
// so that a full disk fails the save before a byte changes; then it is
// written, cut to the new length and flushed, and the copy removed. A step
// that fails puts the old bytes and length back and removes the copy; where
// even that fails, the copy stays, the user's backup. False on any failure,
// also when the user may write the file but not read it (its bytes cannot
// be copied aside).
bool WriteInPlaceKeepingACopy(const QByteArray& path, const struct stat& old, const QByteArray& content);

} // namespace lulib
