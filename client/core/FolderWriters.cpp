/*
 * Works out who besides a folder's owner may write it. Without an access list, the mode's
 * group-write bit names the owning group. With one, the list is parsed from the kernel's
 * extended-attribute form: a version header, then fixed-size little-endian entries of tag,
 * permissions and id. The mask entry bounds the named users, the named groups and the owning
 * group, and the list's "other" entry decides "anyone". A list of any other form is only flagged
 * as unreadable.
 */
#include "FolderWriters.h"

#include <QtEndian>

#include <linux/posix_acl.h>
#include <linux/posix_acl_xattr.h>
#include <sys/stat.h>

namespace lulib {

namespace {

struct AccessEntry
{
    quint16 tag;
    quint16 permissions;
    quint32 id;
};

// The entries of a list in the kernel's form; false for any other form.
bool ParseAccessList(const QByteArray& list, std::vector<AccessEntry>& entries)
{
    constexpr int headerSize = int(sizeof(posix_acl_xattr_header));
    constexpr int entrySize = int(sizeof(posix_acl_xattr_entry));
    // The list must be a header plus whole entries: with the 4-byte header and 8-byte entries, 28
    // bytes holds three entries, while 30 bytes is refused.
    if (list.size() < headerSize || (list.size() - headerSize) % entrySize != 0
        || qFromLittleEndian<quint32>(list.constData()) != POSIX_ACL_XATTR_VERSION)
        return false;
    for (int at = headerSize; at < list.size(); at += entrySize) {
        const char* entry = list.constData() + at;
        entries.push_back({qFromLittleEndian<quint16>(entry), qFromLittleEndian<quint16>(entry + 2),
                           qFromLittleEndian<quint32>(entry + 4)});
    }
    return true;
}

} // namespace

FolderWriters WritersOf(mode_t mode, gid_t owningGroup, const QByteArray& accessList)
{
    FolderWriters writers;
    writers.anyone = (mode & S_IWOTH) != 0;
    if (accessList.isEmpty()) {
        if (mode & S_IWGRP)
            writers.groups.push_back(owningGroup);
        return writers;
    }
    std::vector<AccessEntry> entries;
    if (!ParseAccessList(accessList, entries)) {
        writers.unreadableList = true;
        return writers;
    }
    // The mask bounds every entry but the owner's and other's; a list of
    // three entries has none.
    quint16 mask = ACL_READ | ACL_WRITE | ACL_EXECUTE;
    for (const AccessEntry& entry : entries) {
        if (entry.tag == ACL_MASK)
            mask = entry.permissions;
    }
    for (const AccessEntry& entry : entries) {
        // A group entry of rwx under a mask of r-x is not counted as a writer.
        const bool writes = (entry.permissions & mask & ACL_WRITE) != 0;
        if (entry.tag == ACL_USER && writes)
            writers.users.push_back(uid_t(entry.id));
        else if (entry.tag == ACL_GROUP_OBJ && writes)
            writers.groups.push_back(owningGroup);
        else if (entry.tag == ACL_GROUP && writes)
            writers.groups.push_back(gid_t(entry.id));
        else if (entry.tag == ACL_OTHER)
            writers.anyone = (entry.permissions & ACL_WRITE) != 0;
    }
    return writers;
}

} // namespace lulib
