#pragma once

#include "CActingAsUser.h"

#include <QString>
#include <QTemporaryDir>

#include <sys/types.h>

namespace lulib::test {

// The machine's user and group databases (/etc/passwd, /etc/group) with the
// test's own in their place, only inside a private mount namespace
// (tests/mountns-run.sh; anywhere else it refuses and IsMounted is false):
// files of its own bind-mounted over them, unmounted when it goes. The
// machine's own files are never changed. Besides root it holds:
//   "lulib-me" (kMe), in its own group "lulib-me", whose one other member
//     is root; also a member of "lulib-team" and "lulib-crew";
//   "lulib-mate" (kMate) in its own group, and a member of "lulib-team";
//   "lulib-crew" (kCrew), whose primary group "lulib-crew" is.
// Group kUnknownGroup is in neither database.
class CTestUserDatabase
{
public:
    static constexpr uid_t kMe = 61001;
    static constexpr uid_t kMate = 61002;
    static constexpr uid_t kCrew = 61003;
    static constexpr gid_t kMyGroup = 61001;
    static constexpr gid_t kMateGroup = 61002;
    static constexpr gid_t kTeamGroup = 61010;
    static constexpr gid_t kCrewGroup = 61011;
    static constexpr gid_t kUnknownGroup = 61099;

    CTestUserDatabase();
    ~CTestUserDatabase();

    CTestUserDatabase(const CTestUserDatabase&) = delete;
    CTestUserDatabase& operator=(const CTestUserDatabase&) = delete;

    // Why not, when the databases are not the test's.
    bool IsMounted(QString* reason = nullptr) const;

    // "lulib-me" with its groups, for CActingAsUser.
    static TestUser Me();

private:
    QTemporaryDir m_files;
    int m_mounted = 0;   // how many of the two files are mounted over
    QString m_reason;
};

} // namespace lulib::test
