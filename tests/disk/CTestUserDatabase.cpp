/*
 * Replaces the user and group databases inside a private mount namespace. The two texts are
 * written to files in a temporary folder, and each file is bind-mounted over its /etc path in the
 * order of kDatabases. m_mounted counts how many mounts took, so the destructor unmounts exactly
 * those, last first. A lookup of the test's user afterwards checks that the lookups really read
 * the new files.
 */
#include "CTestUserDatabase.h"

#include "CSmallTmpfs.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <pwd.h>
#include <sys/mount.h>

namespace lulib::test {

namespace {

constexpr const char* kPasswd = "root:x:0:0:root:/root:/bin/sh\n"
                                "lulib-me:x:61001:61001::/nonexistent:/usr/sbin/nologin\n"
                                "lulib-mate:x:61002:61002::/nonexistent:/usr/sbin/nologin\n"
                                "lulib-crew:x:61003:61011::/nonexistent:/usr/sbin/nologin\n";
constexpr const char* kGroup = "root:x:0:\n"
                               "lulib-me:x:61001:root\n"
                               "lulib-mate:x:61002:\n"
                               "lulib-team:x:61010:lulib-me,lulib-mate\n"
                               "lulib-crew:x:61011:lulib-me\n";

// Parallel to the contents array in the constructor: entry i of one goes over entry i of the
// other.
constexpr const char* kDatabases[] = {"/etc/passwd", "/etc/group"};

bool WriteReadable(const QString& path, const char* content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == qint64(std::strlen(content))
           && file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
}

} // namespace

CTestUserDatabase::CTestUserDatabase()
{
    if (!InPrivateMountNamespace(&m_reason))
        return;
    if (!m_files.isValid()) {
        m_reason = QStringLiteral("no folder for the files: %1").arg(m_files.errorString());
        return;
    }
    const char* contents[] = {kPasswd, kGroup};
    for (int i = 0; i < 2; ++i) {
        const QString file = m_files.filePath(QString::number(i));
        if (!WriteReadable(file, contents[i])) {
            m_reason = QStringLiteral("cannot write %1").arg(file);
            return;
        }
        if (::mount(QFile::encodeName(file).constData(), kDatabases[i], nullptr, MS_BIND, nullptr) != 0) {
            m_reason = QStringLiteral("mounting over %1 failed: %2")
                           .arg(QLatin1String(kDatabases[i]), QString::fromLocal8Bit(std::strerror(errno)));
            return;
        }
        ++m_mounted;
    }
    // The lookups must read them (no cache of the real ones in between).
    const struct passwd* me = ::getpwnam("lulib-me");
    // On a mismatch both mounts stay and m_mounted stays at 2, but the reason makes IsMounted
    // false.
    if (!me || me->pw_uid != kMe)
        m_reason = QStringLiteral("the user database does not read the test's /etc/passwd");
}

CTestUserDatabase::~CTestUserDatabase()
{
    while (m_mounted > 0)
        ::umount2(kDatabases[--m_mounted], MNT_DETACH);
}

bool CTestUserDatabase::IsMounted(QString* reason) const
{
    const bool mounted = m_mounted == 2 && m_reason.isEmpty();
    if (!mounted && reason)
        *reason = m_reason;
    return mounted;
}

TestUser CTestUserDatabase::Me()
{
    // The supplementary groups are its own group and the two that the group file lists it in.
    return {kMe, kMyGroup, {kMyGroup, kTeamGroup, kCrewGroup}};
}

} // namespace lulib::test
