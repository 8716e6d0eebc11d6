#pragma once

#include <QByteArray>
#include <QString>

namespace lulib {

// Writes a file whole or not at all, and the file stays the same file.
//
// Whole or not at all: false on any failure (no space left, a read-only
// disk, a directory or a device in the file's place, a file the user may
// not write); the old file then keeps its bytes and nothing new is left
// behind, neither a temporary file nor the space it took. Only where a disk
// that broke keeps the old bytes from going back into a file written in
// place is something left: the copy that holds them (below).
//
// The same file: a save keeps the old file's owner, group, mode (with the
// setuid, setgid and sticky bits), access ACL (its entries and mask),
// every other extended attribute the user sees (user.*, security.*, and
// trusted.* for root) and hard links, and a name that is a symbolic link
// stays that link and writes the file it leads to (a dangling link creates
// the file it names). A file without an ACL gets none from its folder's
// default ACL. A new file gets the user's owner and group, and the mode and
// ACL any new file in its folder gets (0666 less the umask, or the folder's
// default ACL).
//
// How: the bytes go into a new file beside the old one, given its owner,
// group, mode, ACL and attributes, which replaces it only after every
// write, the flush to the disk and the close have succeeded; a reader sees
// the old file or the new one. Where such a new file could not be the same
// file (an owner, group, ACL or extended attribute the user cannot give it
// or the disk has no room for, more than one link, a folder the user may
// not write), the old file is written in place, as editors do
// (InPlaceWrite.h). First a copy of its old bytes goes on the disk, the
// user's own with mode 0600: beside it as "NAME.lulib-old-XXXXXXXX" where
// its folder takes it, else in the user's folder for such copies
// ($XDG_STATE_HOME/lulib/old-copies, or ~/.local/state/lulib/old-copies,
// named after the file's whole path with each '/' as '%'). Then its new
// length is reserved, so that a full disk fails the save before a byte
// changes; then it is written, cut to the new length and flushed, and the
// copy is removed. A failure of any step puts the old bytes and length back
// and removes the copy; where even that fails, the copy stays, the user's
// backup. Where no copy can be made (no folder takes it, or the user may
// write the file but not read it), the save is false and nothing changed.
// A process killed meanwhile leaves the file with its old bytes or its new
// ones, or with neither while the copy holds the old ones; a reader during
// such a save may read a mix of both, or NUL bytes at the end while the new
// length is reserved. The system itself clears a setuid bit (and a setgid
// bit with group execute) when a user who is not the file's owner writes
// it; an owner gets the bit back. The system also drops a file capability
// (security.capability) whenever a file's bytes change.
bool WriteFileWhole(const QString& fileName, const QByteArray& content);

} // namespace lulib
