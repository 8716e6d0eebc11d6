#include "RegularFile.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lulib {

bool OpenRegularFile(QFile& file, const QString& fileName, qint64 maxBytes)
{
    const QByteArray path = QFile::encodeName(fileName);
    if (path.isEmpty())
        return false;
    // Non-blocking, so that a pipe without a writer cannot hold the caller;
    // the kind is checked on what was opened, not on the name.
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    struct stat status {};
    const bool accepted = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)
                          && (maxBytes < 0 || status.st_size <= maxBytes);
    const int flags = accepted ? ::fcntl(fd, F_GETFL) : -1;
    if (!accepted || flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) {
        ::close(fd);
        return false;
    }
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

} // namespace lulib
