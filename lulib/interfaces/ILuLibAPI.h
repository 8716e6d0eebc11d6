#pragma once

#include "ICallbackEvent.h"
#include "ILuController.h"

#include <QList>
#include <QString>

namespace lulib {

// The library object: supported models, discovery, controller lists,
// operation timeout, callback registration, address conversion, version.
class ILuLibAPI : public IVirtual
{
public:
    virtual QString GetSupportedControllers() = 0;
    virtual bool FindControllers(int connectionType, const QString& controllerModels) = 0;
    virtual ILuController* CreateDummyController(const QString&, const QString&) = 0;
    // A snapshot of the known controllers, consistent even while a search
    // in another thread changes the list.
    virtual QList<ILuController*> GetAllControllers() = 0;
    virtual ILuController* GetControllerByUnique(const QString& uniqueAddress) = 0;
    virtual QList<ILuController*> GetControllers(unsigned int connectionType, const QString& connectionParam) = 0;
    virtual void SetOperationTimeout(double seconds) = 0;
    virtual double GetOperationTimeout() = 0;
    virtual bool RegisterCallback(ICallbackEvent* handler) = 0;
    virtual bool UnregisterCallback(ICallbackEvent* handler) = 0;
    virtual QString IPAddressToString(unsigned int ip) = 0;
    virtual unsigned int StringToIPAddress(const QString& text) = 0;
    virtual QString MACAddressToString(quint64 mac) = 0;
    virtual QString GetAPIVersion() = 0;
};

} // namespace lulib
