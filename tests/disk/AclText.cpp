/*
 * Converts an ACL between its short text and the binary value of its POSIX ACL extended attribute,
 * in both directions. kTags maps each tag number to its text and to whether the entry carries an
 * id, and the two TagOf overloads search it one way or the other. AclValue writes the version
 * header, then one 8-byte entry for each comma-separated text entry, and returns a null array on
 * any bad entry. AclText checks the size and version, then reads the entries back, returning an
 * empty string on any unknown tag.
 */
#include "AclText.h"

#include <QStringList>
#include <QtEndian>

#include <array>

namespace lulib::test {

namespace {

// The attribute's layout: a version, then entries of a tag, permissions and
// an id, little-endian.
constexpr quint32 kVersion = 2;
constexpr int kHeaderBytes = 4;
constexpr int kEntryBytes = 8;
// The id written for entries that have none, such as "user::rw-".
constexpr quint32 kNoId = 0xffffffffu;

struct Tag
{
    quint16 value;
    const char* text;
    bool hasId;
};

// Tag texts repeat and hasId tells them apart: "user::" has no id, while "user:65534:" carries
// one.
constexpr std::array<Tag, 6> kTags{{
    {0x01, "user", false},
    {0x02, "user", true},
    {0x04, "group", false},
    {0x08, "group", true},
    {0x10, "mask", false},
    {0x20, "other", false},
}};

constexpr char kPermissions[] = "rwx";

const Tag* TagOf(quint16 value)
{
    for (const Tag& tag : kTags) {
        if (tag.value == value)
            return &tag;
    }
    return nullptr;
}

const Tag* TagOf(const QString& text, bool hasId)
{
    for (const Tag& tag : kTags) {
        if (text == QLatin1String(tag.text) && tag.hasId == hasId)
            return &tag;
    }
    return nullptr;
}

bool ParsePermissions(const QString& text, quint16& permissions)
{
    if (text.size() != 3)
        return false;
    permissions = 0;
    for (int i = 0; i < 3; ++i) {
        if (text[i] == QLatin1Char(kPermissions[i]))
            permissions |= quint16(4 >> i);
        else if (text[i] != QLatin1Char('-'))
            return false;
    }
    return true;
}

QString PermissionsText(quint16 permissions)
{
    QString text;
    for (int i = 0; i < 3; ++i)
        text += (permissions & (4 >> i)) ? QLatin1Char(kPermissions[i]) : QLatin1Char('-');
    return text;
}

void Append32(QByteArray& bytes, quint32 value)
{
    char le[4];
    qToLittleEndian(value, le);
    bytes.append(le, 4);
}

void Append16(QByteArray& bytes, quint16 value)
{
    char le[2];
    qToLittleEndian(value, le);
    bytes.append(le, 2);
}

} // namespace

QByteArray AclValue(const QString& text)
{
    QByteArray value;
    Append32(value, kVersion);
    // An empty text splits into one empty entry; it has too few fields, so the result is a null
    // array.
    for (const QString& entry : text.split(QLatin1Char(','))) {
        const QStringList fields = entry.split(QLatin1Char(':'));
        quint16 permissions = 0;
        bool idOk = true;
        // "user:65534:rw-" gives id 65534; an empty second field gives kNoId.
        const quint32 id = fields.value(1).isEmpty() ? kNoId : fields.value(1).toUInt(&idOk);
        const Tag* tag = fields.size() == 3 ? TagOf(fields[0], id != kNoId) : nullptr;
        if (!tag || !idOk || !ParsePermissions(fields[2], permissions))
            return QByteArray();
        Append16(value, tag->value);
        Append16(value, permissions);
        Append32(value, id);
    }
    return value;
}

QString AclText(const QByteArray& value)
{
    // A valid value is 4 bytes plus whole 8-byte entries: five entries make 4 + 5 × 8 = 44 bytes.
    if (value.size() < kHeaderBytes || (value.size() - kHeaderBytes) % kEntryBytes != 0
        || qFromLittleEndian<quint32>(value.constData()) != kVersion)
        return QString();
    QStringList entries;
    for (qsizetype at = kHeaderBytes; at < value.size(); at += kEntryBytes) {
        const Tag* tag = TagOf(qFromLittleEndian<quint16>(value.constData() + at));
        if (!tag)
            return QString();
        const quint16 permissions = qFromLittleEndian<quint16>(value.constData() + at + 2);
        const quint32 id = qFromLittleEndian<quint32>(value.constData() + at + 4);
        entries << QStringLiteral("%1:%2:%3")
                       .arg(QLatin1String(tag->text), tag->hasId ? QString::number(id) : QString(),
                            PermissionsText(permissions));
    }
    return entries.join(QLatin1Char(','));
}

} // namespace lulib::test
