// A parameter file as a host loads it into a controller: its document, as
// LoadParamsFromFile reads it from the file, bounded, parsed and applied;
// then the loaded set checked and, for the serial family, turned into the
// commands a send would write. Setting bytes: the controller model, then its
// numbers of current outputs, voltage outputs and trigger inputs.
#include "FuzzController.h"
#include "FuzzInput.h"

#include "controller/CLuControllerBase.h"
#include "controller/CParamsXMLReader.h"
#include "controller/CParamsXMLWriter.h"
#include "families/serial/CLuControllerLUxBase.h"
#include "families/serial/CSerialProtocol.h"

#include <QBuffer>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace lulib;
    fuzz::CFuzzInput input(data, size);
    const int kind = input.TakeByte();
    const int currentOutputs = input.TakeByte();
    const int voltageOutputs = input.TakeByte();
    const int triggerInputs = input.TakeByte();
    std::unique_ptr<CLuControllerBase> controller =
        fuzz::CreateController(kind, currentOutputs, voltageOutputs, triggerInputs);

    CParamsXMLReader reader(controller.get());
    if (!reader.Read(input.Rest()))
        return 0;

    fuzz::CheckModelValues(*controller);
    controller->CheckParams();
    fuzz::CheckModelValues(*controller);
    if (auto* serial = dynamic_cast<CLuControllerLUxBase*>(controller.get())) {
        SerialParamsData params;
        serial->GetParams(params);
        CSerialProtocol::WriteCommands(params);
    }
    // What was loaded can be saved again.
    QByteArray saved;
    QBuffer out(&saved);
    out.open(QIODevice::WriteOnly | QIODevice::Text);
    CParamsXMLWriter writer(controller.get());
    LULIB_FUZZ_CHECK(writer.Write(&out));
    return 0;
}
