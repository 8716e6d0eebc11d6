// A datagram answering the network search ("Brivona#D"), parsed by the
// search into a controller's identification; the controller it names is
// then set up from it as the search sets it up: counts, limits and versions.
// (The search keeps its own set-up private; this follows its steps.)
#include "FuzzController.h"
#include "FuzzInput.h"

#include "CControllerDiscovery.h"
#include "CLuLibAPI.h"
#include "ControllerIdentificationData.h"
#include "families/network/CLuControllerENLU4.h"
#include "families/network/CLuControllerENLUX.h"
#include "families/network/CLuControllerHVLUX.h"

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace lulib;
    const QByteArray datagram(reinterpret_cast<const char*>(data), qsizetype(size));
    ControllerIdentificationData id;
    if (!CControllerDiscovery::ParseDiscoveryAnswer(datagram, id))
        return 0;
    LULIB_FUZZ_CHECK(id.currentOutputs >= 0 && id.currentOutputs <= 255 && id.voltageOutputs >= 0
                     && id.voltageOutputs <= 255 && id.triggerInputs >= 0 && id.triggerInputs <= 255);

    CLuLibAPI& api = fuzz::IdleApi();
    std::unique_ptr<CLuControllerBase> controller;
    if (id.classToken == QLatin1String("ENLUX"))
        controller.reset(new CLuControllerENLUX(&api, nullptr));
    else if (id.classToken == QLatin1String("HVLUX"))
        controller.reset(new CLuControllerHVLUX(&api, nullptr));
    else if (id.classToken == QLatin1String("ENLU4"))
        controller.reset(new CLuControllerENLU4(&api, nullptr));
    else
        return 0;

    if (id.classToken != QLatin1String("ENLU4")) {
        controller->SetControllerModel(id.model);
        controller->SetIOCounts(id.currentOutputs, id.voltageOutputs, id.triggerInputs);
        controller->SetDeviceLimits(id.maxContinuousCurrent, id.maxCurrent, id.minVoltage, id.maxVoltage);
    }
    // The texts are stored as they are; the versions are read as numbers.
    controller->SetVersions(id.firmwareVersion, id.hardwareVersion);
    api.MACAddressToString(id.mac);
    api.IPAddressToString(id.ipAddress);
    controller->InitParams();

    // What a host then reads of the new controller.
    controller->GetControllerModel();
    controller->GetAvailableRunningModes();
    controller->GetAvailableTransactionTypes();
    controller->GetDescriptionFileName();
    controller->ResetParamsToDefault();
    controller->CheckParams();
    fuzz::CheckModelValues(*controller);
    return 0;
}
