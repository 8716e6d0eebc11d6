#pragma once

#include <QByteArray>

#include <sys/types.h>
#include <vector>

namespace lulib {

// Who besides its owner may write a folder, read from its mode and its
// access list: the raw value of its "system.posix_acl_access" attribute,
// empty when it has none. Where there is a list, the mode's group bits are
// its mask and the owning group's own right stands in the list.
struct FolderWriters
{
    bool anyone = false;          // everybody ("other" may write)
    std::vector<uid_t> users;     // users the list names
    std::vector<gid_t> groups;    // the owning group and groups the list names
    bool unreadableList = false;  // a list of a form we do not know: anyone may be in it
};

FolderWriters WritersOf(mode_t mode, gid_t owningGroup, const QByteArray& accessList);

} // namespace lulib
