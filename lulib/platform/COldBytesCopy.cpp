/*
 * Saves the first length bytes of an open file as a separate copy, so that PutBack can write them
 * back or Discard can remove the copy. Make first tries the file's own folder, then the folder
 * from OpenCopiesFolder. In each folder it prefers an unnamed O_TMPFILE file that is filled and
 * synced before linking gives it a name. Otherwise it falls back to creating a randomly named file
 * exclusively. The folder and copy descriptors stay open until destruction; m_name is set only
 * once the copy has a name.
 */
#include "COldBytesCopy.h"

#include "CopiesFolder.h"
#include "CopyNames.h"
#include "PositionalIo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace lulib {

namespace {

// Caps retries when random names collide with existing files.
constexpr int kNameAttempts = 100;
constexpr int kUniqueLength = 8;
constexpr long kNameMaxFallback = 255;
constexpr mode_t kCopyMode = 0600;

QByteArray NewUnique()
{
    // 36 characters; sizeof counts the terminating NUL, hence the minus one below.
    static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    QByteArray unique(kUniqueLength, '0');
    for (char& c : unique)
        c = kDigits[QRandomGenerator::global()->bounded(int(sizeof kDigits - 1))];
    return unique;
}

int NameMax(int folder)
{
    const long max = ::fpathconf(folder, _PC_NAME_MAX);
    // fpathconf gives -1 on error or when there is no limit; in that case the fallback length is
    // used.
    return int(max > 0 ? max : kNameMaxFallback);
}

// Gives an unnamed file a name in 'folder': through the calling thread's
// own view of its descriptors, which needs no privilege, or, where that
// view is not mounted, directly, which needs the privilege to link any
// descriptor.
bool LinkUnnamed(int file, int folder, const QByteArray& name)
{
    const QByteArray self = "/proc/thread-self/fd/" + QByteArray::number(file);
    // AT_SYMLINK_FOLLOW resolves the /proc link to the file it refers to, instead of linking the
    // link itself.
    if (::linkat(AT_FDCWD, self.constData(), folder, name.constData(), AT_SYMLINK_FOLLOW) == 0)
        return true;
    // EEXIST means the name is taken; the second way would fail the same, so the caller retries
    // with a new name instead.
    return errno != EEXIST && ::linkat(file, "", folder, name.constData(), AT_EMPTY_PATH) == 0;
}

void Close(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    // Setting the descriptor to -1 makes a repeated Close harmless, as in MakeIn followed by the
    // destructor.
    fd = -1;
}

} // namespace

COldBytesCopy::~COldBytesCopy()
{
    Close(m_copy);
    Close(m_folder);
}

bool COldBytesCopy::Make(const QByteArray& path, int file, off_t length)
{
    // Stored before any attempt, because PutBack copies and truncates to exactly this length.
    m_length = length;
    const QFileInfo info(QFile::decodeName(path));
    const int beside = ::open(QFile::encodeName(info.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (beside >= 0 && MakeIn(beside, QFile::encodeName(info.fileName()), true, file, length))
        return true;
    const int own = OpenCopiesFolder();
    // In the copies folder the stem is the cleaned absolute path, not just the file name, so
    // same-named files from different folders get different stems.
    return own >= 0
           && MakeIn(own, QFile::encodeName(QDir::cleanPath(info.absoluteFilePath())), false, file, length);
}

QByteArray COldBytesCopy::NameFor(const QByteArray& stem, bool beside) const
{
    const int max = NameMax(m_folder);
    return beside ? CopyNameBeside(stem, NewUnique(), max) : CopyNameInCopiesFolder(stem, NewUnique(), max);
}

bool COldBytesCopy::MakeIn(int folder, const QByteArray& stem, bool beside, int file, off_t length)
{
    // Set first: NameFor, MakeUnnamed, MakeNamed and Discard all work through m_folder.
    m_folder = folder;
    const Attempt unnamed = MakeUnnamed(stem, beside, file, length);
    // Syncing the folder makes the new directory entry durable, not just the file's data.
    if ((unnamed == Attempt::Made || (unnamed == Attempt::NotHere && MakeNamed(stem, beside, file, length)))
        && ::fsync(folder) == 0)
        return true;
    // Removes a name already linked or created when a later step failed, such as the folder sync.
    Discard();
    Close(m_copy);
    Close(m_folder);
    return false;
}

COldBytesCopy::Attempt COldBytesCopy::MakeUnnamed(const QByteArray& stem, bool beside, int file, off_t length)
{
    m_copy = ::openat(m_folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, kCopyMode);
    if (m_copy < 0)
        return errno == EOPNOTSUPP || errno == EISDIR ? Attempt::NotHere : Attempt::Failed;
    // Data is synced before the name is linked, so a named copy never appears partly written.
    if (!CopyFileStart(file, m_copy, length) || ::fsync(m_copy) != 0)
        return Attempt::Failed;
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const QByteArray name = NameFor(stem, beside);
        if (LinkUnnamed(m_copy, m_folder, name)) {
            m_name = name;
            return Attempt::Made;
        }
        if (errno != EEXIST)
            return Attempt::NotHere;
    }
    return Attempt::Failed;
}

bool COldBytesCopy::MakeNamed(const QByteArray& stem, bool beside, int file, off_t length)
{
    Close(m_copy);
    for (int attempt = 0; attempt < kNameAttempts && m_copy < 0; ++attempt) {
        const QByteArray name = NameFor(stem, beside);
        m_copy = ::openat(m_folder, name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kCopyMode);
        if (m_copy >= 0)
            m_name = name;
        else if (errno != EEXIST)
            return false;
    }
    return m_copy >= 0 && CopyFileStart(file, m_copy, length) && ::fsync(m_copy) == 0;
}

bool COldBytesCopy::PutBack(int file) const
{
    // The truncate drops anything the file gained beyond the saved length.
    return m_copy >= 0 && CopyFileStart(m_copy, file, m_length) && ::ftruncate(file, m_length) == 0;
}

void COldBytesCopy::Discard()
{
    if (m_folder >= 0 && !m_name.isEmpty())
        ::unlinkat(m_folder, m_name.constData(), 0);
    m_name.clear();
}

} // namespace lulib
