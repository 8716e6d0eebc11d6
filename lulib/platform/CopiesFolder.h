#pragma once

#include <QByteArray>

namespace lulib {

// The user's own folder for the copies of old bytes that in-place saves put
// aside where a file's own folder cannot take them:
// $XDG_STATE_HOME/lulib/old-copies, or ~/.local/state/lulib/old-copies when
// XDG_STATE_HOME is not set. Empty when no home folder is known.
QByteArray CopiesFolderPath();

// Opens that folder, creating what is missing with mode 0700. Only a folder
// of the user's own is taken (the user the calling thread acts as): one that
// another user owns, or a link in its place, is refused, since whoever may
// change the folder could take the copies' place. Its mode is kept at 0700.
// The open folder, or -1.
int OpenCopiesFolder();

} // namespace lulib
