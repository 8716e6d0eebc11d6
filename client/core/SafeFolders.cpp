#include "SafeFolders.h"

#include "FolderWriters.h"
#include "UserDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <climits>
#include <cstring>
#include <map>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace lulib {

namespace {

// As many links as the kernel follows for one path.
constexpr int kMaxLinks = 40;
// Far above any real list: 32 entries take 260 bytes.
constexpr ssize_t kMaxAccessListBytes = 64 * 1024;

QString Join(const QString& folder, const QString& name)
{
    return folder == QLatin1String("/") ? QLatin1Char('/') + name : folder + QLatin1Char('/') + name;
}

QString ErrorText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

FolderSafety Fault(FolderFault fault, const QString& where, const QString& who = QString())
{
    return {fault, where, who};
}

bool Status(const QString& path, struct stat& status)
{
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0;
}

bool ReadLink(const QString& path, QString& target)
{
    char bytes[PATH_MAX];
    const ssize_t size = ::readlink(QFile::encodeName(path).constData(), bytes, sizeof bytes);
    if (size < 0 || size == ssize_t(sizeof bytes))
        return false;
    target = QFile::decodeName(QByteArray(bytes, int(size)));
    return true;
}

// The folder's access list, empty when it has none (or its file system
// keeps none); false when it could not be read.
bool ReadAccessList(const QString& folder, QByteArray& list)
{
    const QByteArray path = QFile::encodeName(folder);
    constexpr const char* name = "system.posix_acl_access";
    list.resize(int(kMaxAccessListBytes));
    const ssize_t size = ::lgetxattr(path.constData(), name, list.data(), size_t(list.size()));
    if (size < 0) {
        list.clear();
        return errno == ENODATA || errno == ENOTSUP;
    }
    list.resize(int(size));
    return true;
}

// One check, from the root to the folder: it asks the databases once for
// each group on the way.
class CFolderWalk
{
public:
    FolderSafety Check(const QString& absolute);

private:
    bool IsTrusted(uid_t user) const { return IsSelfOrRoot(user, m_self); }
    const GroupCheck& Group(gid_t group);
    // Who besides this user and root may write 'folder'; None when no one.
    FolderSafety OthersWhoMayWrite(const QString& folder, const struct stat& status);
    // 'folder' (a real path) may be taken: as one on the way, which others
    // may write only when it is sticky, or as the 'last', which only this
    // user and root may write.
    FolderSafety Enter(const QString& folder, const struct stat& status, bool last);

    const uid_t m_self = ::geteuid();
    std::map<gid_t, GroupCheck> m_groups;
};

const GroupCheck& CFolderWalk::Group(gid_t group)
{
    auto found = m_groups.find(group);
    if (found == m_groups.end())
        found = m_groups.emplace(group, CheckGroupSharing(group, m_self)).first;
    return found->second;
}

FolderSafety CFolderWalk::OthersWhoMayWrite(const QString& folder, const struct stat& status)
{
    // Without group write the mask of an access list grants no one.
    QByteArray list;
    if ((status.st_mode & S_IWGRP) && !ReadAccessList(folder, list))
        return Fault(FolderFault::UnreadableAccessList, folder);
    const FolderWriters writers = WritersOf(status.st_mode, status.st_gid, list);
    if (writers.unreadableList)
        return Fault(FolderFault::UnreadableAccessList, folder);
    if (writers.anyone)
        return Fault(FolderFault::AnyoneMayWrite, folder);
    for (const uid_t user : writers.users) {
        if (!IsTrusted(user))
            return Fault(FolderFault::AccessListUser, folder, UserName(user));
    }
    for (const gid_t group : writers.groups) {
        const GroupCheck& check = Group(group);
        switch (check.sharing) {
        case GroupSharing::Private:
            break;
        case GroupSharing::Shared:
            return Fault(FolderFault::SharedGroup, folder, check.groupName);
        case GroupSharing::Unknown:
            return Fault(FolderFault::UnknownGroup, folder, check.groupName);
        case GroupSharing::TooLarge:
            return Fault(FolderFault::LargeGroup, folder, check.groupName);
        }
    }
    return FolderSafety();
}

FolderSafety CFolderWalk::Enter(const QString& folder, const struct stat& status, bool last)
{
    if (!S_ISDIR(status.st_mode))
        return Fault(FolderFault::NotAFolder, folder);
    if (!IsTrusted(status.st_uid))
        return Fault(FolderFault::OtherOwner, folder, UserName(status.st_uid));
    if (!last && (status.st_mode & S_ISVTX))
        return FolderSafety();
    return OthersWhoMayWrite(folder, status);
}

FolderSafety CFolderWalk::Check(const QString& absolute)
{
    QString current = QStringLiteral("/");
    struct stat status {};
    if (!Status(current, status))
        return Fault(FolderFault::Unreadable, current, ErrorText());
    FolderSafety safety = Enter(current, status, false);
    QStringList pending = absolute.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    int links = 0;
    // 'current' stays a real path: a link's target takes the link's place
    // among the names still to go.
    while (safety.IsSafe() && !pending.isEmpty()) {
        const QString name = pending.takeFirst();
        if (name == QLatin1String("."))
            continue;
        if (name == QLatin1String("..")) {
            current = QFileInfo(current).absolutePath();
            continue;
        }
        const QString next = Join(current, name);
        if (!Status(next, status))
            return Fault(FolderFault::Unreadable, next, ErrorText());
        if (!S_ISLNK(status.st_mode)) {
            safety = Enter(next, status, false);
            current = next;
            continue;
        }
        // The folder it lies in holds it in place; its owner could put
        // another in its place.
        if (!IsTrusted(status.st_uid))
            return Fault(FolderFault::OtherLinkOwner, next, UserName(status.st_uid));
        QString target;
        if (++links > kMaxLinks)
            return Fault(FolderFault::TooManyLinks, absolute);
        if (!ReadLink(next, target))
            return Fault(FolderFault::Unreadable, next, ErrorText());
        if (target.startsWith(QLatin1Char('/')))
            current = QStringLiteral("/");
        pending = target.split(QLatin1Char('/'), Qt::SkipEmptyParts) + pending;
    }
    if (!safety.IsSafe())
        return safety;
    // Entered on the way, it is now held to the rule of the last.
    if (!Status(current, status))
        return Fault(FolderFault::Unreadable, current, ErrorText());
    return Enter(current, status, true);
}

QString Translated(const char* text)
{
    return QCoreApplication::translate("lulib::SafeFolders", text);
}

} // namespace

FolderSafety CheckSafeFromOtherUsers(const QString& path)
{
    return CFolderWalk().Check(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
}

QString PassedOverText(const QString& folder, const FolderSafety& safety)
{
    const QString absolute = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    // The folder itself is "it"; any other on its way is named.
    const QString where = safety.where == absolute ? Translated("it") : safety.where;
    QString why;
    switch (safety.fault) {
    case FolderFault::None:
        return QString();
    case FolderFault::Unreadable:
        why = Translated("%1 could not be looked at (%2)").arg(where, safety.who);
        break;
    case FolderFault::NotAFolder:
        why = Translated("%1 is not a folder").arg(where);
        break;
    case FolderFault::TooManyLinks:
        why = Translated("its path leads through too many links");
        break;
    case FolderFault::OtherOwner:
        why = Translated("%1 belongs to another user, \"%2\"").arg(where, safety.who);
        break;
    case FolderFault::OtherLinkOwner:
        why = Translated("the link %1 on its path belongs to another user, \"%2\"").arg(safety.where, safety.who);
        break;
    case FolderFault::AnyoneMayWrite:
        why = Translated("anyone may write %1").arg(where);
        break;
    case FolderFault::SharedGroup:
        why = Translated("%1 may be written by the group \"%2\", which has other members").arg(where, safety.who);
        break;
    case FolderFault::UnknownGroup:
        why = Translated("%1 may be written by the group %2, which the system does not know").arg(where, safety.who);
        break;
    case FolderFault::LargeGroup:
        why = Translated("%1 may be written by the group \"%2\", whose users are too many to check")
                  .arg(where, safety.who);
        break;
    case FolderFault::AccessListUser:
        why = Translated("%1 may be written by another user, \"%2\", through its access list").arg(where, safety.who);
        break;
    case FolderFault::UnreadableAccessList:
        why = Translated("%1 has an access list that could not be read").arg(where);
        break;
    }
    return Translated("%1 is passed over: %2.").arg(absolute, why);
}

} // namespace lulib
