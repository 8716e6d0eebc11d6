#pragma once

#include <QString>

#include <sys/types.h>

namespace lulib {

// Whether 'user' is one a folder may belong to, or be written by, and stay
// safe for 'self': 'self' itself, or root, who may write every folder anyway.
inline bool IsSelfOrRoot(uid_t user, uid_t self)
{
    return user == self || user == 0;
}

// What the system's user and group databases say of a group: whether
// anyone but 'self' acts with it. Root is not counted (IsSelfOrRoot).
enum class GroupSharing
{
    Private,   // no other user is a member or has it as primary group
    Shared,    // another user does
    Unknown,   // the database does not know the group, or could not be read through
    TooLarge,  // more entries than are read to tell
};

struct GroupCheck
{
    GroupSharing sharing = GroupSharing::Unknown;
    QString groupName;   // its name, or its number when the database has none
    QString otherUser;   // Shared: one of the others
};

// Lists the user database through the process's one listing of it: to be
// called from one thread at a time (the window's).
GroupCheck CheckGroupSharing(gid_t group, uid_t self);

// The user's name, or its number when the database has none.
QString UserName(uid_t user);

} // namespace lulib
