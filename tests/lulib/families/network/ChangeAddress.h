#pragma once

#include <LuLibSDK.h>

#include <QByteArray>
#include <QList>

#include <vector>

namespace lulib::test {

// The set-address call of the C API with the texts given (address, mask,
// mode, name); its result.
inline bool ChangeAddress(ILuController* controller, const QList<QByteArray>& texts)
{
    std::vector<const char*> params;
    for (const QByteArray& text : texts)
        params.push_back(text.constData());
    const unsigned int count = unsigned(params.size());
    return lulib_ILuController_ChangeConnectionParams(controller, params.data(), &count);
}

} // namespace lulib::test
