/*
 * Measures saving a 16 MiB file whole through a rename, once for a plain file and once for a file
 * carrying an ACL and extended attributes. Each case first writes the file and, for the second
 * case, attaches the attributes. It then times repeated saves of the same content and prints their
 * median under the case's figure name. A save counts only when the file's inode changes, which
 * shows that a new file replaced the old one. Otherwise, or on any failure, the figure is printed
 * as not measured, with the reason.
 */
#include "BenchReport.h"
#include "BenchSections.h"
#include "CLibrarySession.h"

#include "AclText.h"
#include "platform/WholeFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <vector>

namespace lulib::bench {

namespace {

constexpr int kSaveBytes = 16 * 1024 * 1024;
const char kAclGrantingAnotherUser[] = "user::rw-,user:65534:rw-,group::r--,mask::rw-,other::---";

// The inode number of the path, or 0 when stat fails. Comparing it before and after a save tells a
// replacing rename from a write into the existing file.
ino_t InodeAt(const QByteArray& path)
{
    struct stat status {};
    return ::stat(path.constData(), &status) == 0 ? status.st_ino : 0;
}

// Saves over the file again and again; the durations, or none when a save
// failed or did not replace the file with a new one.
std::vector<double> TimedRenameSaves(const QString& path, const QByteArray& content, int count)
{
    std::vector<double> durations;
    const QByteArray name = QFile::encodeName(path);
    for (int i = 0; i < count; ++i) {
        const ino_t before = InodeAt(name);
        const double start = NowMs();
        // An unchanged inode means the content went into the same file, so the whole series is
        // discarded. A stat that fails both times also gives 0 == 0 and discards it.
        if (!WriteFileWhole(path, content) || InodeAt(name) == before)
            return {};
        durations.push_back(NowMs() - start);
    }
    return durations;
}

bool GiveAclAndAttributes(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    const QByteArray acl = test::AclValue(QLatin1String(kAclGrantingAnotherUser));
    // Of a size every file system with user attributes takes (ext4 holds
    // them in one block).
    const QByteArray notes(3000, 'n');
    return ::setxattr(name.constData(), test::kAccessAcl, acl.constData(), size_t(acl.size()), 0) == 0
           && ::setxattr(name.constData(), "user.origin", "hall 3", 6, 0) == 0
           && ::setxattr(name.constData(), "user.notes", notes.constData(), size_t(notes.size()), 0) == 0;
}

} // namespace

void BenchRenamePathSave(const BenchOptions& options)
{
    PrintSection("save of a 16 MiB file through the rename path (a new file beside it, renamed into place)");
    QTemporaryDir folder;
    const QByteArray content(kSaveBytes, 'p');
    // With the short form's 2 saves, the nearest-rank median is the faster of the two.
    const int count = options.shortForm ? 2 : 10;
    const struct
    {
        const char* figure;
        bool withAttributes;
    } files[] = {{"rename_save_16mib_plain_ms", false}, {"rename_save_16mib_acl_and_attributes_ms", true}};
    for (const auto& file : files) {
        const QString path = folder.filePath(QString::fromLatin1(file.figure));
        if (!folder.isValid() || !WriteFileWhole(path, content) || (file.withAttributes && !GiveAclAndAttributes(path))) {
            PrintFigure(file.figure, std::string("not measured: the file could not be prepared"));
            continue;
        }
        const std::vector<double> durations = TimedRenameSaves(path, content, count);
        if (durations.empty())
            PrintFigure(file.figure, std::string("not measured: a save failed or wrote in place"));
        else
            PrintFigure(file.figure, Median(durations));
    }
}

} // namespace lulib::bench
