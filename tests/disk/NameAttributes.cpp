/*
 * Reads every extended attribute of a name without following links, and turns a set of them into
 * one line of text.
 */
#include "NameAttributes.h"

#include "AclText.h"

#include <QFile>
#include <QStringList>

#include <functional>
#include <sys/xattr.h>

namespace lulib::test {

namespace {

QByteArray ReadAttributeBytes(const std::function<ssize_t(char*, size_t)>& read)
{
    // A first call with no buffer asks only for the size; zero or an error gives an empty result.
    const ssize_t size = read(nullptr, 0);
    if (size <= 0)
        return QByteArray();
    QByteArray bytes(size, '\0');
    const ssize_t got = read(bytes.data(), size_t(size));
    // The value may shrink between the two calls, so only the bytes actually read are kept; a
    // failed second read gives empty.
    return got < 0 ? QByteArray() : bytes.left(got);
}

QString DescribeAttribute(const QByteArray& name, const QByteArray& value)
{
    const QString acl = AclText(value);
    // Only the two ACL attributes whose bytes AclText can render are shown as text. Any other
    // attribute shows its size and at most its first 24 bytes in hex, which is 48 digits.
    if ((name == kAccessAcl || name == kDefaultAcl) && !acl.isEmpty())
        return QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(name), acl);
    return QStringLiteral("%1 of %2 bytes (%3)")
        .arg(QString::fromLatin1(name))
        .arg(value.size())
        .arg(QString::fromLatin1(value.left(24).toHex()));
}

} // namespace

Attributes AttributesOf(const QString& path)
{
    const QByteArray file = QFile::encodeName(path);
    Attributes attributes;
    const QByteArray names =
        ReadAttributeBytes([&](char* buffer, size_t size) { return ::llistxattr(file.constData(), buffer, size); });
    for (const QByteArray& name : names.split('\0')) {
        if (!name.isEmpty())
            attributes[name] = ReadAttributeBytes([&](char* buffer, size_t size) {
                return ::lgetxattr(file.constData(), name.constData(), buffer, size);
            });
    }
    return attributes;
}

QString DescribeAttributes(const Attributes& attributes)
{
    QStringList described;
    for (const auto& [name, value] : attributes)
        described << DescribeAttribute(name, value);
    return described.isEmpty() ? QStringLiteral("none") : described.join(QStringLiteral(", "));
}

} // namespace lulib::test
