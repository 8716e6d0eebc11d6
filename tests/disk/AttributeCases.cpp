/*
 * Defines the test cases for files that carry ACLs and extended attributes, prepares each case's
 * file on disk, and checks what another user may open. AttributeCases lists the cases once.
 * PrepareAttributeFile makes the folder and the file through PrepareKeptFile, sets the folder's
 * default ACL and the file's ACL from their text via AclValue, and adds the case's extra
 * attributes. It then checks the resulting mode and, for the one-copy case, that the disk really
 * lacks room for a second large attribute. AccessOf opens the file as another user to report read
 * and write access.
 */
#include "AttributeCases.h"

#include "AclText.h"
#include "KeptFileCases.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace lulib::test {

namespace {

// A folder's default ACL that grants the other user everything.
const char kGrantingDefault[] = "user::rwx,user:65534:rwx,group::r-x,mask::rwx,other::---";
const char kGrantingReadWrite[] = "user::rw-,user:65534:rw-,group::r--,mask::rw-,other::---";
const char kGrantingRead[] = "user::rw-,user:65534:r--,group::---,mask::r--,other::---";

// Near the largest value an attribute may have (64 KiB).
constexpr int kLargeAttributeBytes = 60000;
// Room for the files of a case and one copy of the large attribute: the
// room for attributes is counted in the file system's inodes.
constexpr int kInodesForOneCopy = 100;

constexpr uid_t kOtherUserId = 65534;
constexpr gid_t kOtherUserGroup = 65534;

QByteArray LargeValue()
{
    // Fills the 60000 bytes with 0..250, repeated.
    QByteArray value(kLargeAttributeBytes, '\0');
    for (int i = 0; i < value.size(); ++i)
        value[i] = char(i % 251);
    return value;
}

QByteArray EveryByte()
{
    QByteArray value;
    // All 256 byte values, the zero byte included.
    for (int byte = 0; byte < 256; ++byte)
        value.append(char(byte));
    return value;
}

struct CaseAttribute
{
    const char* name;
    QByteArray value;
};

std::vector<CaseAttribute> AttributesFor(Carried carried)
{
    switch (carried) {
    case Carried::Nothing:
        return {};
    case Carried::UserAttributes:
        return {{"user.origin", "hall 3, line 2"}, {"user.binary", EveryByte()}, {"user.large", LargeValue()}};
    case Carried::AttributeOnlyRootMaySet:
        return {{"user.origin", "hall 3, line 2"}, {"security.lulib-test", "set by root"}};
    case Carried::AttributeWithRoomForOneCopy:
        return {{"user.large", LargeValue()}};
    }
    // Reached only for a value outside the enum's named ones.
    return {};
}

QString PreparationError(const QString& what)
{
    // Reads errno, so it must be called right after the failing call, before anything else can
    // change errno.
    return QStringLiteral("%1: %2").arg(what, QString::fromLocal8Bit(strerror(errno)));
}

bool SetAttributeOf(const QString& path, const char* name, const QByteArray& value)
{
    // lsetxattr acts on a symbolic link itself rather than on its target; flags 0 creates the
    // attribute or replaces it.
    return ::lsetxattr(QFile::encodeName(path).constData(), name, value.constData(), size_t(value.size()), 0) == 0;
}

// True when the file system has no room for the large attribute on another
// file, as the case needs: asked by trying it.
bool NoRoomForASecondCopy(const QString& folder)
{
    const QString probe = QDir(folder).filePath(QStringLiteral("probe"));
    QFile file(probe);
    // If the empty probe file cannot be made, the answer is false and preparation fails.
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.close();
    // errno is read before the probe is removed; only ENOSPC counts as no room, and any other
    // failure does not.
    const bool refused = !SetAttributeOf(probe, "user.large", LargeValue()) && errno == ENOSPC;
    return QFile::remove(probe) && refused;
}

} // namespace

const std::vector<AttributeCase>& AttributeCases()
{
    // Built once, on the first call; the last two cases have writesInPlace set.
    static const std::vector<AttributeCase> cases = {
        {"AccessAclGrantingAnotherUser", nullptr, kGrantingReadWrite, 0660, Carried::Nothing, false},
        {"FolderDefaultAclFileWithoutAcl", kGrantingDefault, nullptr, 0640, Carried::Nothing, false},
        {"FolderDefaultAclFileWithItsOwn", kGrantingDefault, kGrantingRead, 0640, Carried::Nothing, false},
        {"UserAttributes", nullptr, nullptr, 0644, Carried::UserAttributes, false},
        {"AttributeOnlyRootMaySet", nullptr, kGrantingReadWrite, 0660, Carried::AttributeOnlyRootMaySet, true},
        {"AttributeWithRoomForOneCopy", nullptr, nullptr, 0644, Carried::AttributeWithRoomForOneCopy, true},
    };
    return cases;
}

TestUser OtherUser()
{
    return {kOtherUserId, kOtherUserGroup, {kOtherUserGroup}};
}

int InodesFor(const AttributeCase& c)
{
    return c.carried == Carried::AttributeWithRoomForOneCopy ? kInodesForOneCopy : 0;
}

Prepared PrepareAttributeFile(const QString& folder, const AttributeCase& c, QString& path, QString& reason)
{
    // The folder is 0755 and the file has the case's mode; both are owned by kGroupMemberId, and
    // the group member is the saver.
    const KeptFileCase file{c.name, {kGroupMemberId, kGroupMemberId, 0755}, {kGroupMemberId, kGroupMemberId, c.fileMode},
                            Name::OfTheFile, Saver::GroupMember, c.writesInPlace};
    if (!PrepareKeptFile(folder, file, path)) {
        reason = PreparationError(QStringLiteral("making the folder and the file"));
        return Prepared::Failed;
    }
    const struct
    {
        const QString& where;
        const char* attribute;
        const char* acl;
    } acls[] = {{folder, kDefaultAcl, c.folderDefaultAcl}, {path, kAccessAcl, c.fileAcl}};
    for (const auto& acl : acls) {
        if (acl.acl && !SetAttributeOf(acl.where, acl.attribute, AclValue(QLatin1String(acl.acl)))) {
            reason = PreparationError(QStringLiteral("setting %1 on %2").arg(QLatin1String(acl.attribute), acl.where));
            // ENOTSUP means the file system has no ACLs, and the caller gets NoAcls instead of a
            // failure.
            return errno == ENOTSUP ? Prepared::NoAcls : Prepared::Failed;
        }
    }
    for (const CaseAttribute& attribute : AttributesFor(c.carried)) {
        if (!SetAttributeOf(path, attribute.name, attribute.value)) {
            reason = PreparationError(QStringLiteral("setting %1").arg(QLatin1String(attribute.name)));
            return Prepared::Failed;
        }
    }
    struct stat status {};
    // Setting an access ACL makes the group bits the mask. kGrantingRead has owner rw-, mask r--
    // and other ---, which gives 0640, and that must equal the case's fileMode.
    if (::stat(QFile::encodeName(path).constData(), &status) != 0 || (status.st_mode & 07777) != c.fileMode) {
        reason = QStringLiteral("the file's mode is %1, not the case's").arg(status.st_mode & 07777, 0, 8);
        return Prepared::Failed;
    }
    // Checked last, once the file already holds its copy of the large attribute.
    if (c.carried == Carried::AttributeWithRoomForOneCopy && !NoRoomForASecondCopy(folder)) {
        reason = QStringLiteral("the disk has room for a second copy of the large attribute");
        return Prepared::Failed;
    }
    return Prepared::Done;
}

std::optional<Access> AccessOf(const QString& path, const TestUser& user)
{
    // Acts as the user for this scope; if it cannot, the result is nothing rather than a denial.
    const CActingAsUser acting(user);
    if (!acting.IsActing())
        return std::nullopt;
    Access access;
    const QByteArray name = QFile::encodeName(path);
    for (const auto& [flags, allowed] : {std::pair{O_RDONLY, &access.read}, std::pair{O_WRONLY, &access.write}}) {
        // O_NOFOLLOW refuses a symbolic link as the last component. Opening for writing without
        // O_TRUNC leaves the contents unchanged, and each descriptor is closed at once.
        const int fd = ::open(name.constData(), flags | O_CLOEXEC | O_NOFOLLOW);
        *allowed = fd >= 0;
        if (fd >= 0)
            ::close(fd);
    }
    return access;
}

} // namespace lulib::test
