#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace lulib::test {

// True only when the process runs in a mount namespace of its own, made for
// it by tests/mountns-run.sh: not the one of its parent nor of process 1.
bool InPrivateMountNamespace(QString* reason = nullptr);

// A tmpfs of a few kB mounted on a fresh folder, only inside a private mount
// namespace (anywhere else it refuses and IsMounted is false), unmounted when
// it goes. Tests fill it to the last byte or make it read-only and then let
// the program write there. It holds at most 'inodes' files and folders (0:
// the system's default), which also bounds the room for their extended
// attributes.
class CSmallTmpfs
{
public:
    static constexpr qint64 kDefaultSize = 64 * 1024;

    explicit CSmallTmpfs(qint64 sizeBytes = kDefaultSize, int inodes = 0);
    ~CSmallTmpfs();

    CSmallTmpfs(const CSmallTmpfs&) = delete;
    CSmallTmpfs& operator=(const CSmallTmpfs&) = delete;

    // Why not, when it is not mounted.
    bool IsMounted(QString* reason = nullptr) const;
    QString Path() const;
    QString FilePath(const QString& name) const;

    // Takes every free byte with a file of its own ("filler"), the last
    // block written byte by byte, so that not one byte more fits.
    bool Fill();
    // As Fill, then gives back whole blocks until at least 'bytes' are free.
    bool FillLeaving(qint64 bytes);
    bool MakeReadOnly();

    qint64 FreeBytes() const;
    // The names in its top folder, the filler not counted.
    QStringList Entries() const;

    static constexpr const char* kFillerName = "filler";

private:
    QTemporaryDir m_folder;
    bool m_mounted = false;
    QString m_reason;
};

// The whole content of a file; a null array when it cannot be read.
QByteArray FileBytes(const QString& path);

} // namespace lulib::test
