/*
 * Gives the fuzz targets their controllers and a shared API object, and checks the values a
 * controller's model holds. CreateController picks a model from kind and sets up the network
 * models the way discovery does before InitParams. CheckModelValues then walks every trigger time,
 * current and voltage, and aborts through Fail when one lies outside its range.
 */
#include "FuzzController.h"
#include "FuzzInput.h"

#include "CLuLibAPI.h"

#include "families/network/CLuControllerENLU4.h"
#include "families/network/CLuControllerENLUX.h"
#include "families/network/CLuControllerHVLUX.h"
#include "families/serial/CLuControllerLU1.h"
#include "families/serial/CLuControllerLU6.h"

namespace lulib::fuzz {

CLuLibAPI& IdleApi()
{
    // Created once and never deleted, so every target shares one object for the whole process.
    static CLuLibAPI* api = new CLuLibAPI();
    return *api;
}

std::unique_ptr<CLuControllerBase> CreateController(int kind, int currentOutputs, int voltageOutputs,
                                                    int triggerInputs, IConnection* connection)
{
    std::unique_ptr<CLuControllerBase> controller;
    // A negative kind leaves a negative remainder, for example -1 or -3, which lands on HVLUX
    // through default but skips the counts and limits set below.
    switch (kind % 5) {
    case 0: controller.reset(new CLuControllerLU1(nullptr, connection)); break;
    case 1: controller.reset(new CLuControllerLU6(nullptr, connection)); break;
    case 2: controller.reset(new CLuControllerENLUX(nullptr, connection)); break;
    case 3: controller.reset(new CLuControllerENLU4(nullptr, connection)); break;
    default: controller.reset(new CLuControllerHVLUX(nullptr, connection)); break;
    }
    if (kind % 5 == 2 || kind % 5 == 4) {
        controller->SetControllerModel(kind % 5 == 2 ? QStringLiteral("ENLU1") : QStringLiteral("HVLU1"));
        controller->SetIOCounts(currentOutputs, voltageOutputs, triggerInputs);
        controller->SetDeviceLimits(1.0, 10.0, 12.0, 48.0);
    }
    // Recent firmware: every transaction type of the model is offered.
    controller->SetVersions(QStringLiteral("1.31"), QStringLiteral("1.0"));
    // Comes after every setter above, so the parameters are made for the final model, counts and
    // versions.
    controller->InitParams();
    return controller;
}

namespace {

void CheckInRange(const IRangeValue* range)
{
    LULIB_FUZZ_CHECK(range != nullptr);
    // The getters are not const, so constness is cast away only to read them.
    auto* value = const_cast<IRangeValue*>(range);
    LULIB_FUZZ_CHECK(value->GetMin() <= value->GetValue() && value->GetValue() <= value->GetMax());
}

} // namespace

void CheckModelValues(CLuControllerBase& controller)
{
    ILuTiming* timing = controller.GetTiming();
    for (int i = 0; i < timing->GetTriggerInputCount(); ++i) {
        CheckInRange(timing->GetTriggerDelayTime(i));
        CheckInRange(timing->GetTriggerOnTime(i));
        CheckInRange(timing->GetTriggerOffTime(i));
    }
    ILuPhysOutput* outputs = controller.GetPhysOutput();
    for (int i = 0; i < outputs->GetCurrentOutputsCount(); ++i)
        CheckInRange(outputs->GetCurrentOutputParams(i));
    for (int i = 0; i < outputs->GetVoltageOutputsCount(); ++i)
        CheckInRange(outputs->GetVoltageOutputParams(i));
}

} // namespace lulib::fuzz
