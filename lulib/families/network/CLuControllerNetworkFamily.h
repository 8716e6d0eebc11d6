#pragma once

#include "controller/CLuControllerBase.h"

namespace lulib {

// The code the Ethernet and the high-power family share: both speak the same
// line protocol over TCP port 30313 (or the serial line of a controller the
// serial probe found) and differ only in the few points their own classes
// decide. Not instantiable: the leaves name their description files.
class CLuControllerNetworkFamily : public CLuControllerBase
{
public:
    CLuControllerNetworkFamily(CLuLibAPI* api, IConnection* connection, bool lightheadAutoDetectable);

    QString GetControllerVendor() override;
    quint32 GetAvailableRunningModes() override;
    quint32 GetAvailableTransactionTypes() override;

    void InitParams() override;
    bool SendDeviceSoftwareTrigger(int triggerIndex, const QElapsedTimer* startTime, double maxWaitTime) override;

    // The leading decimal number of a version text ("1.30" gives 1.3,
    // "1.2.9" gives 1.2); 0 when the text does not begin with a number.
    static double LeadingVersionNumber(const QString& version);

protected:
    // "brivona/" + model text + ".htm", for the models discovery describes.
    QString ModelDescriptionFileName() const;
};

} // namespace lulib
