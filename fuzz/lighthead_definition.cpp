// A lighthead definition file as a host loads it into a controller: its
// document, as LoadLightheadDefFromFile reads it from the file, bounded and
// parsed, and on success the lighthead built from it. A document the reader
// takes is then loaded into controllers that take their lighthead from a
// file (LU6, and HVLUX with 8 current outputs and 4 trigger inputs), with
// every current and time at its maximum, and the parameter check run in a
// triggered and a continuous mode.
#include "FuzzController.h"
#include "FuzzInput.h"
#include "FuzzLighthead.h"

#include "controller/CLuControllerBase.h"
#include "interfaces/LuTypes.h"
#include "lighthead/CDIDLightheadFormat.h"
#include "lighthead/CDIDLightheadXMLReader.h"
#include "lighthead/CLightheadLEDData.h"

namespace {

using namespace lulib;

void SetEveryValueToMaximum(CLuControllerBase& controller)
{
    ILuTiming* timing = controller.GetTiming();
    for (int i = 0; i < timing->GetTriggerInputCount(); ++i) {
        for (IRangeValue* time : {timing->GetTriggerDelayTime(i), timing->GetTriggerOnTime(i), timing->GetTriggerOffTime(i)})
            time->SetValue(time->GetMax());
    }
    ILuPhysOutput* outputs = controller.GetPhysOutput();
    for (int i = 0; i < outputs->GetCurrentOutputsCount(); ++i) {
        IRangeValue* current = outputs->GetCurrentOutputParams(i);
        current->SetValue(current->GetMax());
    }
}

void CheckWithLighthead(int kind, const QByteArray& document, int circuits)
{
    std::unique_ptr<CLuControllerBase> controller = fuzz::CreateController(kind, 8, 1, 4);
    LULIB_FUZZ_CHECK(controller->LoadLightheadDef(document));
    LULIB_FUZZ_CHECK(controller->GetLightheadCount() == 1);
    LULIB_FUZZ_CHECK(controller->GetLighthead(0)->GetCircuitCount() == circuits);
    for (quint32 mode : {RUNNING_MODE_EXTERNAL_TRIGGER, RUNNING_MODE_CONTINUOUS}) {
        controller->SetRunningMode(mode);
        SetEveryValueToMaximum(*controller);
        controller->CheckParams();
        fuzz::CheckModelValues(*controller);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray document(reinterpret_cast<const char*>(data), qsizetype(size));
    CDIDLightheadFormat format;
    CDIDLightheadXMLReader reader(&format);
    const bool ok = reader.Read(document);
    LULIB_FUZZ_CHECK(format.m_circuits.size() <= CLightheadLEDData::MAX_CIRCUITS);
    if (!ok)
        return 0;
    fuzz::ExerciseLighthead(format);

    CheckWithLighthead(1, document, format.m_circuits.size());
    CheckWithLighthead(4, document, format.m_circuits.size());
    return 0;
}
