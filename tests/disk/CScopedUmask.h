#pragma once

#include <sys/stat.h>
#include <sys/types.h>

namespace lulib::test {

// Sets the process's umask for its lifetime (the umask is the whole
// process's, not one thread's).
class CScopedUmask
{
public:
    explicit CScopedUmask(mode_t mask) : m_old(::umask(mask)) {}
    ~CScopedUmask() { ::umask(m_old); }

    CScopedUmask(const CScopedUmask&) = delete;
    CScopedUmask& operator=(const CScopedUmask&) = delete;

private:
    mode_t m_old;
};

} // namespace lulib::test
