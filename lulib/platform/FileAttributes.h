#pragma once

#include <QByteArray>

#include <vector>

namespace lulib {

// One extended attribute of a file by its full name ("user.origin"); a
// file's access ACL is the attribute "system.posix_acl_access".
struct FileAttribute
{
    QByteArray name;
    QByteArray value;
};

using FileAttributes = std::vector<FileAttribute>;

// Every extended attribute the user sees on the file at 'path' (the file
// itself, not what a link leads to), its access ACL among them; none on a
// file system without them. False when one of them cannot be read (a file
// the user may not read has user.* attributes): no other file could then be
// given what this one carries.
bool ReadFileAttributes(const QByteArray& path, FileAttributes& attributes);

// Makes the open file carry exactly 'attributes': each one set, and every
// one it carries beyond them removed (such as the ACL a new file takes from
// its folder's default ACL). Its mode stays as it was: an ACL's owner, mask
// and other entries follow the mode, so a later change of the mode gives
// them their final values. False when the system refuses one (no right to
// set it, a file system without it, no room for it) or the file does not
// read back as given; the file may then carry part of them.
bool GiveFileAttributes(int fd, const FileAttributes& attributes);

} // namespace lulib
