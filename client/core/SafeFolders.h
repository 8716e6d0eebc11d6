#pragma once

#include <QString>

namespace lulib {

// Why a folder is not safe, and where on its way.
enum class FolderFault
{
    None,
    Unreadable,        // 'where' could not be looked at ('who': why)
    NotAFolder,
    TooManyLinks,
    OtherOwner,        // 'where' belongs to 'who'
    OtherLinkOwner,    // the link 'where' belongs to 'who'
    AnyoneMayWrite,
    SharedGroup,       // the group 'who' may write 'where' and has other members
    UnknownGroup,      // the group 'who' may write 'where'; the system does not know it
    LargeGroup,        // the group 'who' may write 'where'; its users are too many to read
    AccessListUser,    // the access list of 'where' lets the user 'who' write it
    UnreadableAccessList,
};

struct FolderSafety
{
    FolderFault fault = FolderFault::None;
    QString where;   // the folder or link at fault, an absolute path
    QString who;
    bool IsSafe() const { return fault == FolderFault::None; }
};

// Whether no other user can change what the folder 'path' holds or what
// its path leads to, as the system's own records tell it: the folder and
// every folder on its way belong to this user or to root; no one else may
// write the folder itself (not everybody, not a user or group its access
// list names, not a group with another member); and a folder on its way
// that others may write must have the sticky bit (as /tmp has), so that
// they cannot rename or remove what is not theirs. The path is followed one
// name at a time: every link on the way must belong to this user or root,
// and the folders it leads through are held to the same rule. A group
// counts as another user's unless the group and user databases show that
// no one but this user (and root) is in it. Safe, or the first fault met
// from the root down.
FolderSafety CheckSafeFromOtherUsers(const QString& path);

// The program's sentence for a folder 'folder' passed over for 'safety':
// "<folder> is passed over: <why>."
QString PassedOverText(const QString& folder, const FolderSafety& safety);

} // namespace lulib
