#include "FileAttributes.h"

#include <QList>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <sys/stat.h>
#include <sys/xattr.h>

namespace lulib {

namespace {

constexpr mode_t kModeAndSpecialBits = 07777;
// A list or a value that grows between the question for its size and the
// read is asked for again, a few times.
constexpr int kAttributeReadAttempts = 8;

// A read of the system's: the bytes into 'buffer', or their size when
// 'size' is 0; -1 with errno on failure.
using AttributeSystemRead = std::function<ssize_t(char* buffer, size_t size)>;

// Where attributes are read from: a path or an open file.
struct AttributeSource
{
    AttributeSystemRead names;
    std::function<ssize_t(const char* name, char* buffer, size_t size)> value;
};

AttributeSource AttributesOfPath(const QByteArray& path)
{
    return {[path](char* buffer, size_t size) { return ::llistxattr(path.constData(), buffer, size); },
            [path](const char* name, char* buffer, size_t size) {
                return ::lgetxattr(path.constData(), name, buffer, size);
            }};
}

AttributeSource AttributesOfOpenFile(int fd)
{
    return {[fd](char* buffer, size_t size) { return ::flistxattr(fd, buffer, size); },
            [fd](const char* name, char* buffer, size_t size) { return ::fgetxattr(fd, name, buffer, size); }};
}

// False with errno set.
bool ReadAttributeBytes(const AttributeSystemRead& read, QByteArray& bytes)
{
    for (int attempt = 0; attempt < kAttributeReadAttempts; ++attempt) {
        const ssize_t size = read(nullptr, 0);
        if (size < 0)
            return false;
        // A read of 0 bytes would ask for the size again.
        if (size == 0) {
            bytes.clear();
            return true;
        }
        bytes.resize(qsizetype(size));
        const ssize_t got = read(bytes.data(), size_t(bytes.size()));
        if (got >= 0) {
            bytes.resize(qsizetype(got));
            return true;
        }
        if (errno != ERANGE)
            return false;
    }
    errno = ERANGE;
    return false;
}

bool ReadEveryAttribute(const AttributeSource& source, FileAttributes& attributes)
{
    attributes.clear();
    QByteArray names;
    if (!ReadAttributeBytes(source.names, names))
        return errno == ENOTSUP;  // a file system without attributes carries none
    for (const QByteArray& name : names.split('\0')) {
        if (name.isEmpty())
            continue;
        FileAttribute attribute{name, {}};
        const auto read = [&](char* buffer, size_t size) { return source.value(name.constData(), buffer, size); };
        if (!ReadAttributeBytes(read, attribute.value)) {
            if (errno == ENODATA)  // removed since the list was read
                continue;
            return false;
        }
        attributes.push_back(std::move(attribute));
    }
    std::sort(attributes.begin(), attributes.end(),
              [](const FileAttribute& a, const FileAttribute& b) { return a.name < b.name; });
    return true;
}

bool CarriesAttribute(const FileAttributes& attributes, const QByteArray& name)
{
    return std::any_of(attributes.begin(), attributes.end(),
                       [&](const FileAttribute& attribute) { return attribute.name == name; });
}

bool SameAttributeSets(FileAttributes a, FileAttributes b)
{
    const auto byName = [](const FileAttribute& x, const FileAttribute& y) { return x.name < y.name; };
    std::sort(a.begin(), a.end(), byName);
    std::sort(b.begin(), b.end(), byName);
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const FileAttribute& x, const FileAttribute& y) {
        return x.name == y.name && x.value == y.value;
    });
}

} // namespace

bool ReadFileAttributes(const QByteArray& path, FileAttributes& attributes)
{
    return ReadEveryAttribute(AttributesOfPath(path), attributes);
}

bool GiveFileAttributes(int fd, const FileAttributes& attributes)
{
    struct stat before {};
    FileAttributes carried;
    if (::fstat(fd, &before) != 0 || !ReadEveryAttribute(AttributesOfOpenFile(fd), carried))
        return false;
    for (const FileAttribute& attribute : carried) {
        if (!CarriesAttribute(attributes, attribute.name) && ::fremovexattr(fd, attribute.name.constData()) != 0
            && errno != ENODATA)
            return false;
    }
    for (const FileAttribute& attribute : attributes) {
        if (::fsetxattr(fd, attribute.name.constData(), attribute.value.constData(), size_t(attribute.value.size()), 0)
            != 0)
            return false;
    }
    // Asked back: a file system may take an attribute in a form of its own.
    FileAttributes given;
    const bool same = ReadEveryAttribute(AttributesOfOpenFile(fd), given) && SameAttributeSets(given, attributes);
    // An ACL given sets the group bits to its mask and the other bits to
    // its entry: the mode goes back to what it was.
    struct stat after {};
    if (::fstat(fd, &after) != 0
        || ((after.st_mode & kModeAndSpecialBits) != (before.st_mode & kModeAndSpecialBits)
            && ::fchmod(fd, before.st_mode & kModeAndSpecialBits) != 0))
        return false;
    return same;
}

} // namespace lulib
