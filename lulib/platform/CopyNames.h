#pragma once

#include <QByteArray>

namespace lulib {

// The names of the copies of old bytes that an in-place save puts aside.
// A name tells which file the copy belongs to, and its unique part keeps two
// saves from sharing one: beside the file "NAME.lulib-old-UNIQUE", in the
// user's folder for copies the file's whole path with each '/' as '%'
// ("%home%ann%set.lulib_par.lulib-old-UNIQUE"), as editors name their
// backups there. A name longer than its folder allows loses the start of
// the file's name (never a part of a character), not the unique part.
QByteArray CopyNameBeside(const QByteArray& fileName, const QByteArray& unique, int maxNameBytes);
QByteArray CopyNameInCopiesFolder(const QByteArray& absolutePath, const QByteArray& unique, int maxNameBytes);

// What every copy's name holds before its unique part.
constexpr const char kCopyNameMark[] = ".lulib-old-";

} // namespace lulib
