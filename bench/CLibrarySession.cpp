/*
 * Wraps one start and stop of the library's C API and adds timed searches and the connection of a
 * single controller. The constructor initializes the library and keeps its API handle. The
 * destructor shuts the library down only when a handle was obtained. FindAndConnectOne runs a
 * search through TimedFind and then reads the controller list. StartFindAndConnect adds starting a
 * simulated device beforehand and prints the reason when a step fails.
 */
#include "CLibrarySession.h"

#include "BenchReport.h"

#include <chrono>

namespace lulib::bench {

// Uses a steady clock, so differences between two readings are unaffected by wall-clock changes.
// Only such differences are meaningful.
double NowMs()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

CLibrarySession::CLibrarySession()
{
    lulib_InitLuLibAPI();
    m_api = lulib_GetLuLibAPI();
}

CLibrarySession::~CLibrarySession()
{
    if (m_api)
        lulib_ExitLuLibAPI();
}

std::vector<ILuController*> CLibrarySession::Controllers() const
{
    ILuController** list = nullptr;
    unsigned int count = 0;
    if (m_api)
        lulib_ILuLibAPI_GetAllControllers(m_api, &list, &count);
    // Without an API handle, list stays null and count stays 0, which gives an empty vector.
    return std::vector<ILuController*>(list, list + count);
}

double CLibrarySession::TimedFind(int connectionType, const char* models, bool* result)
{
    const double start = NowMs();
    // The duration covers the whole FindControllers call. Without a handle, no search is made and
    // the result is false.
    const bool found = m_api && lulib_ILuLibAPI_FindControllers(m_api, connectionType, models);
    const double elapsed = NowMs() - start;
    if (result)
        *result = found;
    return elapsed;
}

ILuController* CLibrarySession::FindAndConnectOne(int connectionType, const char* models)
{
    TimedFind(connectionType, models);
    const std::vector<ILuController*> found = Controllers();
    // Exactly one controller is required. Finding none or several gives null, as does a failed
    // connect.
    if (found.size() != 1 || !lulib_ILuController_Connect(found.front()))
        return nullptr;
    return found.front();
}

} // namespace lulib::bench

namespace lulib::bench {

ILuController* CLibrarySession::StartFindAndConnect(const std::function<bool()>& startDevice, int connectionType,
                                                    const char* models, const std::string& figure)
{
    if (!startDevice()) {
        PrintFigure(figure, std::string("not measurable (the simulated device did not start)"));
        return nullptr;
    }
    ILuController* controller = FindAndConnectOne(connectionType, models);
    if (!controller)
        PrintFigure(figure, std::string("not measurable yet (no controller found on it, or it did not connect)"));
    return controller;
}

} // namespace lulib::bench
