/*
 * Builds on a real disk the folder, old file and name of each kept-file case, and works out what a
 * save into them must leave. PrepareKeptFile makes the case's folder and its names with the case's
 * owners and modes, and ActingAsSaver switches the thread to the saver. SaveMustWork decides
 * beforehand whether the save has to succeed. StateAfterSave turns the FolderState taken before
 * the save into the one expected after it.
 */
#include "KeptFileCases.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <ostream>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace lulib::test {

namespace {

const char kFileName[] = "set.lulib_par";
const char kTargetName[] = "target.lulib_par";
const char kLinkFolder[] = "kept";
const char kSecondName[] = "other-name.lulib_par";

// Root's own folder with mode 0755: only root may write there, so a group member saving into it
// cannot make a new file beside the old one.
constexpr Ownership kRootFolder{0, 0, 0755};

bool SetOwnership(const QString& path, const Ownership& o)
{
    // The mode after the owner: a change of owner clears setuid and setgid.
    const QByteArray name = QFile::encodeName(path);
    return ::chown(name.constData(), o.owner, o.group) == 0 && ::chmod(name.constData(), o.mode) == 0;
}

bool MakeFolder(const QString& path, const Ownership& o)
{
    return QDir().mkpath(path) && SetOwnership(path, o);
}

bool MakeFile(const QString& path, const Ownership& o)
{
    QFile file(path);
    // Owner and mode are set only after the bytes are written and flushed through the descriptor
    // the test process opened.
    return file.open(QIODevice::WriteOnly) && file.write(OldFileBytes()) == OldFileBytes().size()
           && file.flush() && SetOwnership(path, o);
}

bool MakeLink(const QString& target, const QString& path)
{
    return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()) == 0;
}

mode_t Umask()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            // The line looks like "Umask:\t0022": after the six-character prefix and trimming,
            // "0022" read in base 8 gives 022.
            if (line.startsWith("Umask:"))
                return mode_t(line.mid(6).trimmed().toUInt(nullptr, 8));
        }
    }
    return 022;
}

} // namespace

const std::vector<KeptFileCase>& KeptFileCases()
{
    constexpr Ownership sharedFile{kOtherOwner, kSharedGroup, 0640};
    constexpr Ownership sharedFolder{0, kSharedGroup, 0775};
    constexpr Ownership ownFolder{kGroupMemberId, kGroupMemberId, 0755};
    static const std::vector<KeptFileCase> cases = {
        {"AbsoluteLink", kRootFolder, sharedFile, Name::AbsoluteLink, Saver::Root, false},
        {"RelativeLink", kRootFolder, sharedFile, Name::RelativeLink, Saver::Root, false},
        {"DanglingLink", kRootFolder, sharedFile, Name::DanglingLink, Saver::Root, false},
        {"AnotherUsersPrivateFile", kRootFolder, {kOtherOwner, kOtherOwner, 0600}, Name::OfTheFile, Saver::Root, false},
        {"GroupSharedFile", sharedFolder, {kOtherOwner, kSharedGroup, 02660}, Name::OfTheFile, Saver::Root, false},
        {"GroupSharedFileSavedByAMember", sharedFolder, {kOtherOwner, kSharedGroup, 02660}, Name::OfTheFile,
         Saver::GroupMember, true},
        {"SetuidSetgidStickyFileSavedByItsOwner", ownFolder, {kGroupMemberId, kGroupMemberId, 07755},
         Name::OfTheFile, Saver::GroupMember, false},
        {"HardLink", kRootFolder, sharedFile, Name::OneOfTwoHardLinks, Saver::Root, true},
        {"SetuidSetgidStickyFileWithTwoLinksSavedByItsOwner", ownFolder, {kGroupMemberId, kGroupMemberId, 07755},
         Name::OneOfTwoHardLinks, Saver::GroupMember, true},
        {"WritableFileInAFolderNotWritable", kRootFolder, {kGroupMemberId, kGroupMemberId, 0644}, Name::OfTheFile,
         Saver::GroupMember, true},
        {"AnotherUsersFileInAStickyFolder", {0, 0, 01777}, {kOtherOwner, kOtherOwner, 0666}, Name::OfTheFile,
         Saver::GroupMember, true},
    };
    return cases;
}

void PrintTo(const KeptFileCase& c, std::ostream* out)
{
    *out << c.name;
}

TestUser GroupMember()
{
    // Its groups are its own id and kSharedGroup, which gives it the group's rights on the shared
    // files.
    return {kGroupMemberId, kGroupMemberId, {kGroupMemberId, kSharedGroup}};
}

TestUser SaverOf(const KeptFileCase& c)
{
    return c.saver == Saver::Root ? TestUser{0, 0, {0}} : GroupMember();
}

std::optional<CActingAsUser> ActingAsSaver(const KeptFileCase& c)
{
    if (c.saver == Saver::Root)
        return std::nullopt;
    return std::optional<CActingAsUser>(std::in_place, GroupMember());
}

bool PrepareKeptFile(const QString& folder, const KeptFileCase& c, QString& path)
{
    const QDir dir(folder);
    // path is set before anything is made, so the caller has it even when preparation fails.
    path = dir.filePath(QLatin1String(kFileName));
    if (!MakeFolder(folder, c.folder))
        return false;
    const QString target = dir.filePath(QLatin1String(kTargetName));
    switch (c.nameLeads) {
    case Name::OfTheFile:
        return MakeFile(path, c.file);
    case Name::AbsoluteLink:
        return MakeFile(target, c.file) && MakeLink(target, path);
    case Name::RelativeLink: {
        const QString inFolder = QStringLiteral("%1/%2").arg(QLatin1String(kLinkFolder), QLatin1String(kTargetName));
        // The link text is "kept/target.lulib_par": the file sits one folder below the link, in a
        // root-owned 0755 folder.
        return MakeFolder(dir.filePath(QLatin1String(kLinkFolder)), kRootFolder)
               && MakeFile(dir.filePath(inFolder), c.file) && MakeLink(inFolder, path);
    }
    case Name::DanglingLink:
        return MakeLink(QLatin1String(kTargetName), path);
    case Name::OneOfTwoHardLinks:
        return MakeFile(path, c.file)
               && ::link(QFile::encodeName(path).constData(),
                         QFile::encodeName(dir.filePath(QLatin1String(kSecondName))).constData())
                      == 0;
    }
    return false;
}

bool SaveMustWork(bool writesInPlace, Disk disk, const QString& path, qint64 newLength)
{
    if (disk == Disk::Roomy)
        return true;
    struct stat old {};
    struct statvfs fs {};
    // A failed stat of the file or of its file system means the save need not work. A zero
    // fragment size is refused before the division below.
    if (disk != Disk::Full || !writesInPlace || ::stat(QFile::encodeName(path).constData(), &old) != 0
        || ::statvfs(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), &fs) != 0 || fs.f_frsize == 0)
        return false;
    const qint64 block = qint64(fs.f_frsize);
    // Rounds the new length up to whole fragments: 1500 bytes with 4096-byte fragments needs 4096.
    // st_blocks counts 512-byte units, so an old file holding 8 of them (4096 bytes) has room, and
    // the save must work.
    const qint64 needed = (newLength + block - 1) / block * block;
    return needed <= qint64(old.st_blocks) * 512;
}

bool KeptFileSaveMustWork(const KeptFileCase& c, Disk disk, const QString& path, qint64 newLength)
{
    return SaveMustWork(c.writesInPlace, disk, path, newLength);
}

FolderState StateAfterSave(const QString& folder, const FolderState& before, const QString& path,
                           const QByteArray& content, const TestUser& saver)
{
    FolderState after = before;
    // Each name that reads the file gets the new bytes; no other field of the state changes.
    const std::vector<QString> names = NamesOfTheFile(folder, before, path);
    bool fileThere = false;
    for (const QString& name : names) {
        after[name].bytes = content;
        fileThere = fileThere || after[name].kind == QLatin1String("file");
    }
    // When no name of the file is a file yet, as behind a dangling link, the save creates it.
    if (!fileThere) {
        NameState created;
        created.kind = QStringLiteral("file");
        created.owner = saver.uid;
        created.group = saver.gid;
        // A new file takes 0666 less the umask: 0666 & ~022 gives 0644. Its owner and group are
        // the saver's.
        created.mode = 0666 & ~Umask();
        created.links = 1;
        created.bytes = content;
        // The link's leadsTo says where the new file appears, and at throws when path has no entry
        // in before. Made relative to folder it becomes the new entry's key, such as
        // "target.lulib_par".
        created.leadsTo = before.at(QDir(folder).relativeFilePath(path)).leadsTo;
        after[QDir(folder).relativeFilePath(created.leadsTo)] = created;
    }
    return after;
}

} // namespace lulib::test
