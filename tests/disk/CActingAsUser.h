#pragma once

#include <QString>

#include <sys/types.h>
#include <vector>

namespace lulib::test {

// A user without privileges, by the numbers the system knows it by.
struct TestUser
{
    uid_t uid;
    gid_t gid;                  // the primary group
    std::vector<gid_t> groups;  // the supplementary groups
};

// Makes the calling thread, and only that thread, act as 'user' for its
// lifetime: its file operations have that user's rights and no privilege,
// while the program's other threads go on as before. Needs a process that
// runs as root; the thread gets root back when it goes.
class CActingAsUser
{
public:
    explicit CActingAsUser(const TestUser& user);
    ~CActingAsUser();

    CActingAsUser(const CActingAsUser&) = delete;
    CActingAsUser& operator=(const CActingAsUser&) = delete;

    // Why not, when the thread could not take the user's place.
    bool IsActing(QString* reason = nullptr) const;

private:
    bool m_acting = false;
    QString m_reason;
    std::vector<gid_t> m_ownGroups;
};

} // namespace lulib::test
