#pragma once

#include <QByteArray>

#include <sys/types.h>

namespace lulib {

// A copy of a file's old bytes, made before the file is written in place, as
// editors do, so that neither a failed write nor a killed process loses
// them. It lies beside the file where its folder takes it (the user may
// write there and it has room), else in the user's own folder for copies
// (CopiesFolder.h), named as CopyNames.h says, mode 0600, the saver's own.
// It is on the disk, synced with its folder, before Make returns; where the
// file system can, it gets its name only then, so that a copy that has a
// name is whole.
class COldBytesCopy
{
public:
    COldBytesCopy() = default;
    // A copy neither put back nor discarded stays on the disk: the user's
    // backup of the old bytes.
    ~COldBytesCopy();

    COldBytesCopy(const COldBytesCopy&) = delete;
    COldBytesCopy& operator=(const COldBytesCopy&) = delete;

    // Copies the first 'length' bytes of 'file', open for reading, which
    // 'path' names.
    bool Make(const QByteArray& path, int file, off_t length);
    // Writes the old bytes back over the file's first bytes and gives it its
    // old length again; nothing flushed yet.
    bool PutBack(int file) const;
    // Removes the copy, once the file is whole again.
    void Discard();

private:
    enum class Attempt
    {
        Made,
        Failed,
        NotHere,  // the file system cannot make or name an unnamed file
    };

    // The copy in an open folder, which it keeps, or closes on failure.
    bool MakeIn(int folder, const QByteArray& stem, bool beside, int file, off_t length);
    // Unnamed while it is written, so that a process killed meanwhile leaves
    // nothing behind; named once it is whole and synced.
    Attempt MakeUnnamed(const QByteArray& stem, bool beside, int file, off_t length);
    // Written under its name, where no unnamed file can be made or named.
    bool MakeNamed(const QByteArray& stem, bool beside, int file, off_t length);
    QByteArray NameFor(const QByteArray& stem, bool beside) const;

    int m_folder = -1;
    int m_copy = -1;
    QByteArray m_name;
    off_t m_length = 0;
};

} // namespace lulib
