#include "FontConfiguration.h"

#include <fontconfig/fontconfig.h>

#include <mutex>
#include <thread>

namespace lulib {

namespace {

// Joined at the first wait, or at the program's end when no window waited.
struct FontConfigurationReader
{
    std::mutex lock;
    std::thread thread;

    ~FontConfigurationReader() { Join(); }

    void Join()
    {
        const std::lock_guard<std::mutex> guard(lock);
        if (thread.joinable())
            thread.join();
    }
};

FontConfigurationReader& Reader()
{
    static FontConfigurationReader reader;
    return reader;
}

} // namespace

void StartReadingFontConfiguration()
{
    FontConfigurationReader& reader = Reader();
    const std::lock_guard<std::mutex> guard(reader.lock);
    if (reader.thread.joinable())
        return;
    // The font system's own first use of the configuration does the same;
    // once it is read, that use finds it.
    reader.thread = std::thread([] { FcInit(); });
}

void WaitForFontConfiguration()
{
    Reader().Join();
}

} // namespace lulib
