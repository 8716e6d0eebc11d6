#pragma once

#include <QString>

namespace lulib {

// Whether no other user can change what the folder 'path' holds or what
// its path leads to: the folder belongs to this user or to root and no one
// else may write it, and the same holds for every folder above it up to
// the root, except that a folder above it that others may write must have
// the sticky bit (as /tmp has), so that they cannot rename or remove what
// is not theirs. A folder whose parent another user may rename entries of
// is no safer than one that user may write: someone else's folder could be
// put in its place. 'path' may lead through links: the link itself must
// belong to this user or root and lie in such a folder, and the folder it
// leads to must pass as above. False for what is not a folder.
bool IsSafeFromOtherUsers(const QString& path);

} // namespace lulib
