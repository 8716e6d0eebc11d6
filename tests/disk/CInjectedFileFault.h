#pragma once

#include <QString>
#include <QStringList>

namespace lulib::test {

// The calls of a save that a fault can hit.
enum class FaultyCall
{
    Write,     // write, pwrite
    Truncate,  // ftruncate
    Sync,      // fsync, fdatasync
};

// Which file's calls fail.
enum class FaultyFile
{
    TheFile,  // the file saved
    ACopy,    // any other regular file in one of the copies' folders
};

struct FileCallFault
{
    FaultyFile file;
    FaultyCall call;
    qint64 afterBytes = 0;  // of a write: the bytes that go through first
    bool lasting = false;   // every later such call fails too, as on a disk that broke
};

// While it lives, this program's calls fail with EIO as the fault says,
// whichever code makes them (the library's too: the program itself defines
// the C library's file calls, and the dynamic linker binds every caller to
// it). One at a time. With 'noUnnamedFiles', the program's file system also
// makes no unnamed files (open with O_TMPFILE fails as where it cannot).
class CInjectedFileFault
{
public:
    CInjectedFileFault(const FileCallFault& fault, const QString& path, const QStringList& copyFolders,
                       bool noUnnamedFiles = false);
    ~CInjectedFileFault();

    CInjectedFileFault(const CInjectedFileFault&) = delete;
    CInjectedFileFault& operator=(const CInjectedFileFault&) = delete;

    // Why not, when the file is not there.
    bool IsArmed(QString* reason = nullptr) const;
    // The calls it made fail so far.
    int Injected() const;

private:
    bool m_armed = false;
    QString m_reason;
};

} // namespace lulib::test
