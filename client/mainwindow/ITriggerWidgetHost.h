#pragma once

#include "ILuControllerInterface.h"

#include <QString>

namespace lulib {

// What the trigger editor asks of the main window: to watch the status read
// that follows a fired trigger, and to log a write the device refused.
class ITriggerWidgetHost
{
public:
    virtual ~ITriggerWidgetHost() = default;
    virtual void StartTransaction(ILuController controller, unsigned int transaction) = 0;
    virtual void LogClientError(ILuController controller, const QString& text) = 0;
};

} // namespace lulib
