#pragma once

#include <QElapsedTimer>
#include <QString>

namespace lulib {

class CLuLibAPI;

// One controller search, run by the worker thread inside a FindControllers
// request: the re-check of the known controllers, then the serial and the
// network search as the connection-type mask asks. New controllers are added
// to the API object's list; dropped ones are retired, never deleted here.
class CControllerDiscovery
{
public:
    explicit CControllerDiscovery(CLuLibAPI* api);

    void Run(int connectionType, const QString& controllerModels,
             const QElapsedTimer* startTime, double maxWaitTime);

private:
    CLuLibAPI* m_api;
};

} // namespace lulib
