#include "ILuControllerInterface.h"

namespace lulib {

bool ILuControllerInterface::ChangeConnectionParams(const std::vector<std::string>& params) const
{
    // The strings stay the caller's; only the pointer array is ours.
    std::vector<const char*> pointers;
    pointers.reserve(params.size());
    for (const std::string& param : params)
        pointers.push_back(param.c_str());
    const unsigned int count = static_cast<unsigned int>(pointers.size());
    return lulib_ILuController_ChangeConnectionParams(Raw(), pointers.empty() ? nullptr : pointers.data(), &count);
}

} // namespace lulib
