#include "CActingAsUser.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <grp.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace lulib::test {

namespace {

// The system calls themselves: the C library's wrappers change every thread
// of the process, these only the calling one.
bool SetThreadGroups(const std::vector<gid_t>& groups)
{
    return ::syscall(SYS_setgroups, groups.size(), groups.data()) == 0;
}

bool SetThreadGroupIds(gid_t real, gid_t effective, gid_t saved)
{
    return ::syscall(SYS_setresgid, real, effective, saved) == 0;
}

bool SetThreadUserIds(uid_t real, uid_t effective, uid_t saved)
{
    return ::syscall(SYS_setresuid, real, effective, saved) == 0;
}

bool TakeBackRoot(const std::vector<gid_t>& ownGroups)
{
    return SetThreadUserIds(0, 0, 0) && SetThreadGroupIds(0, 0, 0) && SetThreadGroups(ownGroups);
}

QString LastError(const char* what)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(strerror(errno)));
}

} // namespace

CActingAsUser::CActingAsUser(const TestUser& user)
{
    if (::geteuid() != 0) {
        m_reason = QStringLiteral("acting as another user needs root");
        return;
    }
    const int count = ::getgroups(0, nullptr);
    m_ownGroups.resize(size_t(std::max(count, 0)));
    if (count < 0 || ::getgroups(count, m_ownGroups.data()) != count) {
        m_reason = LastError("getgroups");
        return;
    }
    // The saved ids stay root's, so that the thread may take them back; the
    // real and effective ids, and so every right, are the user's.
    if (!SetThreadGroups(user.groups) || !SetThreadGroupIds(user.gid, user.gid, 0)
        || !SetThreadUserIds(user.uid, user.uid, 0)) {
        m_reason = LastError("taking the user's ids");
        TakeBackRoot(m_ownGroups);
        return;
    }
    m_acting = true;
}

CActingAsUser::~CActingAsUser()
{
    if (!m_acting)
        return;
    if (!TakeBackRoot(m_ownGroups)) {
        // A test thread that stays another user would make every later test
        // a lie.
        std::fprintf(stderr, "could not take root back: %s\n", strerror(errno));
        std::abort();
    }
}

bool CActingAsUser::IsActing(QString* reason) const
{
    if (!m_acting && reason)
        *reason = m_reason;
    return m_acting;
}

} // namespace lulib::test
