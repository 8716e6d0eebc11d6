#include "FuzzController.h"

#include "families/network/CLuControllerENLU4.h"
#include "families/network/CLuControllerENLUX.h"
#include "families/network/CLuControllerHVLUX.h"
#include "families/serial/CLuControllerLU1.h"
#include "families/serial/CLuControllerLU6.h"

namespace lulib::fuzz {

std::unique_ptr<CLuControllerBase> CreateController(int kind, int currentOutputs, int voltageOutputs,
                                                    int triggerInputs)
{
    std::unique_ptr<CLuControllerBase> controller;
    switch (kind % 5) {
    case 0: controller.reset(new CLuControllerLU1(nullptr, nullptr)); break;
    case 1: controller.reset(new CLuControllerLU6(nullptr, nullptr)); break;
    case 2: controller.reset(new CLuControllerENLUX(nullptr, nullptr)); break;
    case 3: controller.reset(new CLuControllerENLU4(nullptr, nullptr)); break;
    default: controller.reset(new CLuControllerHVLUX(nullptr, nullptr)); break;
    }
    if (kind % 5 == 2 || kind % 5 == 4) {
        controller->SetControllerModel(kind % 5 == 2 ? QStringLiteral("ENLU1") : QStringLiteral("HVLU1"));
        controller->SetIOCounts(currentOutputs, voltageOutputs, triggerInputs);
        controller->SetDeviceLimits(1.0, 10.0, 12.0, 48.0);
    }
    controller->InitParams();
    return controller;
}

} // namespace lulib::fuzz
