// The "GA" report of a serial-family controller, line by line as the read
// takes it from the serial line, into the record of an LU1 or LU6; the
// record is then applied to the controller and formatted back into the
// commands of a send. Setting bytes: the model, and the size of the chunks
// in which the bytes arrive (0: all at once).
#include "FuzzConnection.h"
#include "FuzzController.h"
#include "FuzzInput.h"

#include "families/serial/CLuControllerLU1.h"
#include "families/serial/CLuControllerLU6.h"
#include "families/serial/CSerialProtocol.h"

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace lulib;
    fuzz::CFuzzInput input(data, size);
    std::unique_ptr<CLuControllerLUxBase> controller;
    if (input.TakeByte() & 1)
        controller.reset(new CLuControllerLU6(nullptr, nullptr));
    else
        controller.reset(new CLuControllerLU1(nullptr, nullptr));
    controller->InitParams();
    const int chunkSize = input.TakeByte();
    fuzz::CFuzzConnection connection(input.Rest(), chunkSize);

    SerialParamsData params;
    controller->GetParams(params);
    const qsizetype outputs = params.currentCodes.size();
    for (const QString& line : fuzz::ReadLines(connection, QStringLiteral("\r"))) {
        QString model;
        const CSerialProtocol::ReplyKind kind = CSerialProtocol::ParseReplyLine(line, params, &model);
        if (kind == CSerialProtocol::REPLY_REPORT_END)
            CSerialProtocol::IsFamilyModel(model);
    }
    LULIB_FUZZ_CHECK(params.currentCodes.size() == outputs);
    controller->ApplyParams(params);
    fuzz::CheckModelValues(*controller);
    controller->CheckParams();
    fuzz::CheckModelValues(*controller);
    SerialParamsData sent;
    controller->GetParams(sent);
    CSerialProtocol::WriteCommands(sent);
    return 0;
}
