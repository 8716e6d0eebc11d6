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
#include <unistd.h>
#include <vector>

namespace lulib::bench {

namespace {

constexpr qsizetype kFileBytes = 16 * 1024 * 1024;
const char kAclGrantingAnotherUser[] = "user::rw-,user:65534:rw-,group::r--,mask::rw-,other::---";

enum class SavePath { Rename, InPlace };

ino_t InodeAt(const QString& path)
{
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : 0;
}

// Median milliseconds of saves that alternate between two contents, so that
// every save changes every byte; negative when a save failed or took another
// path than the one measured (a new file has another inode).
double MedianSaveMs(const QString& path, SavePath expected, int saves)
{
    const QByteArray first(kFileBytes, 'a');
    const QByteArray second(kFileBytes, 'b');
    std::vector<double> durations;
    for (int i = 0; i < saves; ++i) {
        const ino_t before = InodeAt(path);
        const double start = NowMs();
        if (!WriteFileWhole(path, i % 2 ? first : second))
            return -1.0;
        durations.push_back(NowMs() - start);
        if ((InodeAt(path) == before) != (expected == SavePath::InPlace))
            return -1.0;
    }
    return Median(durations);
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

bool GiveSecondName(const QString& path, const QString& secondName)
{
    return ::link(QFile::encodeName(path).constData(), QFile::encodeName(secondName).constData()) == 0;
}

void Figure(const std::string& name, double ms)
{
    if (ms < 0)
        PrintFigure(name, std::string("not measurable (the file could not be prepared, a save failed or took "
                                      "another path)"));
    else
        PrintFigure(name, ms);
}

} // namespace

void BenchFileSaves(const BenchOptions& options)
{
    PrintSection("saves of a 16 MiB file, each flushed to the disk");
    QTemporaryDir folder;
    if (!folder.isValid()) {
        PrintFigure("save_16mib", std::string("not measurable (no temporary folder)"));
        return;
    }
    const int saves = options.shortForm ? 2 : 9;
    PrintFigure("save_16mib_saves", double(saves));

    // A file of its own in a folder of the user's: a new file replaces it.
    const QString replaced = folder.filePath(QStringLiteral("replaced.bin"));
    Figure("save_16mib_new_file_renamed_ms",
           WriteFileWhole(replaced, "old") ? MedianSaveMs(replaced, SavePath::Rename, saves) : -1.0);

    // The same with an ACL and extended attributes the new file is given.
    const QString carried = folder.filePath(QStringLiteral("carried.bin"));
    Figure("save_16mib_new_file_renamed_acl_and_attributes_ms",
           WriteFileWhole(carried, "old") && GiveAclAndAttributes(carried)
               ? MedianSaveMs(carried, SavePath::Rename, saves)
               : -1.0);

    // A file with a second name: only a write in place keeps both names.
    const QString linked = folder.filePath(QStringLiteral("linked.bin"));
    Figure("save_16mib_in_place_ms",
           WriteFileWhole(linked, "old") && GiveSecondName(linked, folder.filePath(QStringLiteral("second-name.bin")))
               ? MedianSaveMs(linked, SavePath::InPlace, saves)
               : -1.0);
}

} // namespace lulib::bench
