#pragma once

#include <LuLibSDK.h>

#include <functional>
#include <string>
#include <vector>

namespace lulib::bench {

// The library started through its C API for one part of the run, and
// stopped again at its end, so that no part sees another's controllers.
class CLibrarySession
{
public:
    CLibrarySession();
    ~CLibrarySession();

    CLibrarySession(const CLibrarySession&) = delete;
    CLibrarySession& operator=(const CLibrarySession&) = delete;

    ILuLibAPI* Api() const { return m_api; }
    std::vector<ILuController*> Controllers() const;

    // One search; its duration in milliseconds.
    double TimedFind(int connectionType, const char* models, bool* result = nullptr);
    // Finds and connects the one controller of the models; null otherwise.
    ILuController* FindAndConnectOne(int connectionType, const char* models);
    // Starts a simulated device, then finds and connects its controller; null
    // (and the figure printed as not measurable, with the reason) when a step fails.
    ILuController* StartFindAndConnect(const std::function<bool()>& startDevice, int connectionType,
                                       const char* models, const std::string& figure);

private:
    ILuLibAPI* m_api = nullptr;
};

// Milliseconds of a monotonic clock, for durations.
double NowMs();

} // namespace lulib::bench
