#include "CControllerDiscovery.h"

namespace lulib {

CControllerDiscovery::CControllerDiscovery(CLuLibAPI* api)
    : m_api(api)
{
}

void CControllerDiscovery::Run(int connectionType, const QString& controllerModels,
                               const QElapsedTimer* startTime, double maxWaitTime)
{
    // The search itself is not wired in yet: it finds nothing.
    Q_UNUSED(connectionType);
    Q_UNUSED(controllerModels);
    Q_UNUSED(startTime);
    Q_UNUSED(maxWaitTime);
}

} // namespace lulib
