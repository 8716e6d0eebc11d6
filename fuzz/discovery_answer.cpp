// A datagram answering the network search ("Brivona#D"): its text up to the
// first zero byte, split at every CR; an answer of at least four lines whose
// first line holds "VV#Brivona" is taken line by line into the controller's
// identification, and the controller it names is set up from it as the
// search sets it up: counts, limits and versions. (The search's own answer
// handling is private to it; this follows its steps.)
#include "FuzzController.h"
#include "FuzzInput.h"

#include "CLuLibAPI.h"
#include "ControllerIdentificationData.h"
#include "families/network/CLuControllerENLU4.h"
#include "families/network/CLuControllerENLUX.h"
#include "families/network/CLuControllerHVLUX.h"

#include <QStringList>

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace lulib;
    const QByteArray datagram(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = QString::fromLatin1(datagram.constData(), int(qstrnlen(datagram.constData(), datagram.size())));
    const QStringList parts = text.split(QLatin1Char('\r'), Qt::KeepEmptyParts);
    if (parts.size() < 4 || !parts.at(0).contains(QLatin1String("VV#Brivona")))
        return 0;

    ControllerIdentificationData id;
    for (const QString& line : parts)
        id.TakeLine(line);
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
