#pragma once

#include <QtGlobal>

#include <sys/types.h>

namespace lulib {

// Writes 'size' bytes at 'offset' of an open file, whatever the file's own
// position; false on the first error.
bool WriteAllAt(int fd, const char* data, qint64 size, off_t offset);

// Copies the first 'length' bytes of one open file over the first bytes of
// another (or as many as the first holds); false on the first error.
bool CopyFileStart(int from, int to, off_t length);

} // namespace lulib
