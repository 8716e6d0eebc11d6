#pragma once

#include <QByteArray>

#include <cstddef>
#include <cstdint>

namespace lulib::fuzz {

// Takes the leading bytes of a fuzz input as small settings; what is left is
// the data the library sees.
class CFuzzInput
{
public:
    CFuzzInput(const uint8_t* data, size_t size)
        : m_data(data)
        , m_size(size)
    {
    }

    // The next byte, 0 once the input is used up.
    uint8_t TakeByte()
    {
        if (m_at >= m_size)
            return 0;
        return m_data[m_at++];
    }

    // Everything not taken yet.
    QByteArray Rest() const
    {
        return QByteArray(reinterpret_cast<const char*>(m_data + m_at), qsizetype(m_size - m_at));
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

// A broken expectation of a fuzz target: end with a report the fuzzer sees.
[[noreturn]] void Fail(const char* what);

#define LULIB_FUZZ_CHECK(condition) \
    do { \
        if (!(condition)) \
            ::lulib::fuzz::Fail(#condition); \
    } while (0)

} // namespace lulib::fuzz
