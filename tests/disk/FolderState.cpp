/*
 * Takes a snapshot of a folder tree so a test can compare it before and after a save. Each name
 * maps to what lstat shows, its link text, its bytes, the place its links lead to and its
 * attributes. Difference reports the first name that is missing, changed or new, or an empty
 * string when the two match. NamesOfTheFile finds the names in a snapshot that reach a given file,
 * either through links or by being the same inode.
 */
#include "FolderState.h"

#include "CSmallTmpfs.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <climits>
#include <tuple>
#include <sys/stat.h>
#include <unistd.h>

namespace lulib::test {

namespace {

constexpr int kMaxLinkDepth = 40;

QString KindOf(mode_t mode)
{
    if (S_ISREG(mode))
        return QStringLiteral("file");
    if (S_ISLNK(mode))
        return QStringLiteral("link");
    if (S_ISDIR(mode))
        return QStringLiteral("folder");
    return QStringLiteral("other");
}

QString PlaceThroughLinks(const QString& path)
{
    QFileInfo info(path);
    // Takes at most kMaxLinkDepth steps, so a loop of links ends at whichever link the walk
    // stopped on.
    for (int depth = 0; depth < kMaxLinkDepth && info.isSymLink(); ++depth)
        info.setFile(info.symLinkTarget());
    return info.absoluteFilePath();
}

QString LinkText(const QString& path)
{
    char text[PATH_MAX];
    const ssize_t length = ::readlink(QFile::encodeName(path).constData(), text, sizeof text);
    return length < 0 ? QString() : QFile::decodeName(QByteArray(text, length));
}

NameState StateOfName(const QString& path)
{
    NameState state;
    struct stat status {};
    // lstat describes a link itself, not its target; a name that cannot be read gives a default
    // state.
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return state;
    state.kind = KindOf(status.st_mode);
    state.owner = status.st_uid;
    state.group = status.st_gid;
    // Keeps only the permission, setuid, setgid and sticky bits; the type is already in kind.
    state.mode = status.st_mode & 07777;
    state.links = status.st_nlink;
    if (S_ISLNK(status.st_mode))
        state.linkTarget = LinkText(path);
    // QFileInfo follows links, so a link to a regular file records its target's bytes.
    if (!S_ISDIR(status.st_mode) && QFileInfo(path).isFile())
        state.bytes = FileBytes(path);
    state.leadsTo = PlaceThroughLinks(path);
    state.attributes = AttributesOf(path);
    return state;
}

QString Describe(const NameState& s)
{
    // The mode is padded to four octal digits, so 420 shows as 0644; of the bytes, only the first
    // 40 are shown.
    return QStringLiteral("%1%2, owner %3, group %4, mode %5, %6 links, %7, attributes %8")
        .arg(s.kind, s.linkTarget.isEmpty() ? QString() : QStringLiteral(" to ") + s.linkTarget)
        .arg(s.owner)
        .arg(s.group)
        .arg(s.mode, 4, 8, QLatin1Char('0'))
        .arg(s.links)
        .arg(s.bytes.isNull() ? QStringLiteral("unreadable")
                              : QStringLiteral("%1 bytes \"%2\"").arg(s.bytes.size()).arg(QString::fromUtf8(s.bytes.left(40))))
        .arg(DescribeAttributes(s.attributes));
}

bool SameFile(const QString& a, const QString& b)
{
    struct stat first {};
    struct stat second {};
    return ::stat(QFile::encodeName(a).constData(), &first) == 0
           && ::stat(QFile::encodeName(b).constData(), &second) == 0 && first.st_dev == second.st_dev
           && first.st_ino == second.st_ino;
}

} // namespace

bool NameState::operator==(const NameState& o) const
{
    return std::tie(kind, linkTarget, owner, group, mode, links, bytes, leadsTo, attributes)
           == std::tie(o.kind, o.linkTarget, o.owner, o.group, o.mode, o.links, o.bytes, o.leadsTo, o.attributes);
}

FolderState StateOf(const QString& folder)
{
    FolderState state;
    const QDir top(folder);
    // The top folder itself is kept under "." so that changes to its own owner or mode show up.
    state[QStringLiteral(".")] = StateOfName(folder);
    QDirIterator names(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                       QDirIterator::Subdirectories);
    while (names.hasNext()) {
        const QString path = names.next();
        // Names are relative to the top, as in "sub/file".
        state[top.relativeFilePath(path)] = StateOfName(path);
    }
    return state;
}

QString Difference(const FolderState& expected, const FolderState& actual)
{
    // Reports only the first difference, looking at lost and changed names before new ones.
    for (const auto& [name, state] : expected) {
        const auto found = actual.find(name);
        if (found == actual.end())
            return QStringLiteral("%1 is gone (was %2)").arg(name, Describe(state));
        if (found->second != state)
            return QStringLiteral("%1 is %2, not %3").arg(name, Describe(found->second), Describe(state));
    }
    for (const auto& [name, state] : actual) {
        if (expected.find(name) == expected.end())
            return QStringLiteral("%1 is new: %2").arg(name, Describe(state));
    }
    return QString();
}

std::vector<QString> NamesOfTheFile(const QString& folder, const FolderState& state, const QString& path)
{
    const QString place = PlaceThroughLinks(path);
    std::vector<QString> names;
    for (const auto& [name, nameState] : state) {
        const QString namePath = QDir(folder).filePath(name);
        // Example: with a file a, a hard link b to it and a symbolic link c to it, all three are
        // found, b by its inode and c through its link; folders are skipped.
        if (nameState.kind != QLatin1String("folder") && (nameState.leadsTo == place || SameFile(namePath, place)))
            names.push_back(name);
    }
    return names;
}

} // namespace lulib::test
