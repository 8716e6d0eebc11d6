#include "UserDatabase.h"

#include <cerrno>
#include <grp.h>
#include <pwd.h>
#include <vector>

namespace lulib {

namespace {

// Far above any real entry or user list, so that a database of any size
// is read in bounded time; beyond them a group counts as shared.
constexpr size_t kMaxEntryBytes = size_t(1) << 20;
constexpr int kMaxUsersRead = 1000000;

// Calls 'lookup' (a *_r function taking a buffer and its size) with a
// buffer that grows while the entry does not fit: 0, ENOENT or ERANGE when
// even the bound is too small, or the call's error.
template <typename Lookup>
int WithGrowingBuffer(std::vector<char>& buffer, Lookup lookup)
{
    if (buffer.empty())
        buffer.resize(4096);
    for (;;) {
        const int error = lookup(buffer.data(), buffer.size());
        if (error != ERANGE || buffer.size() >= kMaxEntryBytes)
            return error;
        buffer.resize(buffer.size() * 2);
    }
}

// Whether the user named 'name' is 'self' or root; a name the database
// cannot place now may be someone's in a source not reachable now.
bool NamesTrustedUser(const char* name, uid_t self, std::vector<char>& buffer)
{
    struct passwd entry {};
    struct passwd* found = nullptr;
    const int error = WithGrowingBuffer(buffer, [&](char* bytes, size_t size) {
        return ::getpwnam_r(name, &entry, bytes, size, &found);
    });
    return error == 0 && found && IsSelfOrRoot(found->pw_uid, self);
}

// Another user whose primary group 'group' is, scanning the user database
// (files, and whatever else lists its users) up to the bound.
GroupCheck CheckPrimaryGroupUsers(gid_t group, uid_t self, GroupCheck check)
{
    std::vector<char> buffer;
    check.sharing = GroupSharing::Private;
    ::setpwent();
    for (int read = 0;; ++read) {
        if (read == kMaxUsersRead) {
            check.sharing = GroupSharing::TooLarge;
            break;
        }
        struct passwd entry {};
        struct passwd* found = nullptr;
        const int error = WithGrowingBuffer(buffer, [&](char* bytes, size_t size) {
            return ::getpwent_r(&entry, bytes, size, &found);
        });
        if (error == ENOENT || (error == 0 && !found))
            break;
        if (error != 0) {
            check.sharing = error == ERANGE ? GroupSharing::TooLarge : GroupSharing::Unknown;
            break;
        }
        if (found->pw_gid == group && !IsSelfOrRoot(found->pw_uid, self)) {
            check.sharing = GroupSharing::Shared;
            check.otherUser = QString::fromLocal8Bit(found->pw_name);
            break;
        }
    }
    ::endpwent();
    return check;
}

} // namespace

GroupCheck CheckGroupSharing(gid_t group, uid_t self)
{
    GroupCheck check;
    check.groupName = QString::number(group);
    std::vector<char> groupBuffer;
    struct group entry {};
    struct group* found = nullptr;
    const int error = WithGrowingBuffer(groupBuffer, [&](char* bytes, size_t size) {
        return ::getgrgid_r(group, &entry, bytes, size, &found);
    });
    if (error == ERANGE) {
        check.sharing = GroupSharing::TooLarge;
        return check;
    }
    if (error != 0 || !found)
        return check;   // unknown: no one can tell who is in it
    check.groupName = QString::fromLocal8Bit(found->gr_name);
    std::vector<char> userBuffer;
    for (char** member = found->gr_mem; member && *member; ++member) {
        if (!NamesTrustedUser(*member, self, userBuffer)) {
            check.sharing = GroupSharing::Shared;
            check.otherUser = QString::fromLocal8Bit(*member);
            return check;
        }
    }
    return CheckPrimaryGroupUsers(group, self, check);
}

QString UserName(uid_t user)
{
    std::vector<char> buffer;
    struct passwd entry {};
    struct passwd* found = nullptr;
    const int error = WithGrowingBuffer(buffer, [&](char* bytes, size_t size) {
        return ::getpwuid_r(user, &entry, bytes, size, &found);
    });
    return error == 0 && found ? QString::fromLocal8Bit(found->pw_name) : QString::number(user);
}

} // namespace lulib
