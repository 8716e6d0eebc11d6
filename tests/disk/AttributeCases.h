#pragma once

#include "CActingAsUser.h"

#include <QString>

#include <optional>
#include <sys/types.h>
#include <vector>

namespace lulib::test {

// What a file carries in extended attributes beyond its ACL.
enum class Carried
{
    Nothing,
    // Several user.* attributes: a text, a binary value, a large one.
    UserAttributes,
    // A user.* attribute and a security.* one only root may set.
    AttributeOnlyRootMaySet,
    // A large user.* attribute on a disk with room for only one copy of it.
    AttributeWithRoomForOneCopy,
};

// A file of the saver's (GroupMember) in a folder of theirs, with an ACL, a
// default ACL on the folder or extended attributes; the ACLs grant
// OtherUser access.
struct AttributeCase
{
    const char* name;
    const char* folderDefaultAcl;  // none when null
    const char* fileAcl;           // none when null, also none from the folder's default
    mode_t fileMode;               // its group bits are the mask where the file has an ACL
    Carried carried;
    // No new file could carry what the old one does: the save writes the
    // old file in place.
    bool writesInPlace;
};

const std::vector<AttributeCase>& AttributeCases();

// The user the ACLs grant access to.
TestUser OtherUser();

// How many files the case's disk may hold (0: as many as the system's
// default); it bounds the room for attributes too.
int InodesFor(const AttributeCase& c);

enum class Prepared
{
    Done,
    NoAcls,  // the file system has none
    Failed,
};

// Makes 'folder' and the case's file in it, holding OldFileBytes; the name
// to save to in 'path', what went wrong in 'reason'.
Prepared PrepareAttributeFile(const QString& folder, const AttributeCase& c, QString& path, QString& reason);

// What a user may do with a file: open it for reading, for writing.
struct Access
{
    bool read = false;
    bool write = false;

    bool operator==(const Access& other) const { return read == other.read && write == other.write; }
};

// Asked by opening it as that user on the calling thread; nothing when the
// thread cannot act as the user.
std::optional<Access> AccessOf(const QString& path, const TestUser& user);

} // namespace lulib::test
