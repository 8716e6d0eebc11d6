#pragma once

#include "interfaces/LuTypes.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>

namespace lulib {

class CLuControllerBase;
class CLuLibAPI;
class ICallbackEvent;

// Serves the API object's queued requests. Created and deleted by the worker
// thread, so every slot runs there. Each device request stores exactly one
// result with CLuLibAPI::SetWorkerResult and then returns.
class CLuLibAPIHandler : public QObject
{
    Q_OBJECT

public:
    explicit CLuLibAPIHandler(CLuLibAPI* api);

public slots:
    void OnFindControllers(int connectionType, QString controllerModels,
                           const QElapsedTimer* startTime, double maxWaitTime);
    void OnChangeConnectionParams(CLuControllerBase* ctrl, QStringList params,
                                  const QElapsedTimer* startTime, double maxWaitTime);
    void OnConnectController(CLuControllerBase* ctrl, const QElapsedTimer* startTime, double maxWaitTime);
    void OnDisconnectController(CLuControllerBase* ctrl, const QElapsedTimer* startTime, double maxWaitTime);
    void OnIsConnected(CLuControllerBase* ctrl, const QElapsedTimer* startTime, double maxWaitTime);
    void OnBeginTransaction(CLuControllerBase* ctrl, Transaction tr,
                            const QElapsedTimer* startTime, double maxWaitTime);
    void OnWaitForTransaction(CLuControllerBase* ctrl, const QElapsedTimer* startTime, double maxWaitTime);
    void OnAbortTransaction(CLuControllerBase* ctrl);
    void OnSendSoftwareTrigger(CLuControllerBase* ctrl, int triggerIndex,
                               const QElapsedTimer* startTime, double maxWaitTime);
    void OnRegisterCallback(ICallbackEvent* handler);
    void OnUnregisterCallback(ICallbackEvent* handler);
    void OnProcessTimer();
    void OnStop();

private:
    // A log event of the library's own about one controller.
    void LogControllerEvent(CLuControllerBase* ctrl, quint32 priority, const QString& text);

    CLuLibAPI* m_api;
};

} // namespace lulib
