// What a serial port answers during the serial search: the answer to the
// probe "*", which the search classifies ("P#1", "*#1", "H#1"), then the
// identification lines of an Ethernet or high-power controller found that
// way ("RV": VV, VI, VN, VA, VT, VL, V!), each simplified and taken into the
// controller's identification, and the counts and limits set on a
// controller of its kind. (The probe's own identification step is private
// and waits on the line; this follows what it does with each line.)
// Setting bytes: the models searched for (bit 0 LU1, 1 LU6, 2 ENLUX, 3 ENLU4,
// 4 HVLUX), the chunk size (0: all at once); the probe answer and the
// identification lines are separated by the first zero byte.
#include "FuzzConnection.h"
#include "FuzzController.h"
#include "FuzzInput.h"

#include "CSerialProbe.h"
#include "ControllerIdentificationData.h"
#include "controller/CLuControllerBase.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace lulib;
    fuzz::CFuzzInput input(data, size);
    const uint8_t mask = input.TakeByte();
    CSerialProbe::RequestedModels models;
    models.lu1 = mask & 1;
    models.lu6 = mask & 2;
    models.enluX = mask & 4;
    models.enlu4 = mask & 8;
    models.hvluX = mask & 16;
    const int chunkSize = input.TakeByte();
    const QByteArray rest = input.Rest();
    const qsizetype split = rest.indexOf('\0');
    const QByteArray answer = split < 0 ? rest : rest.left(split);
    const QByteArray identification = split < 0 ? QByteArray() : rest.mid(split + 1);

    fuzz::CFuzzConnection* port = new fuzz::CFuzzConnection(answer, chunkSize);
    QList<CSerialProbe::ProbeRecord> records;
    CSerialProbe::ProbeRecord record;
    record.connection = port;
    record.name = QStringLiteral("/dev/ttyFUZZ0");
    records.append(record);
    const CSerialProbe probe(nullptr, models);
    // Time enough to read the whole input: the search gives one poll interval.
    probe.ReadProbeAnswers(records, 10.0);
    const QString kind = records.first().kind;
    delete port;
    LULIB_FUZZ_CHECK(kind.isEmpty() || CSerialProbe::IsSerialCandidate(records.first()));
    if (kind != QLatin1String("ENLUx") && kind != QLatin1String("HVLUx"))
        return 0;

    fuzz::CFuzzConnection line(identification, chunkSize);
    std::unique_ptr<CLuControllerBase> controller;
    for (const QString& text : fuzz::ReadLines(line, QStringLiteral("\r\n"))) {
        ControllerIdentificationData id;
        const QString tag = id.TakeLine(text.simplified());
        if (tag == QLatin1String("VV") && !controller) {
            // ENLUX, ENLU4 or HVLUX; any other class makes no controller.
            const int kinds[] = {2, 3, 4};
            const QString classes[] = {QStringLiteral("ENLUX"), QStringLiteral("ENLU4"), QStringLiteral("HVLUX")};
            for (int i = 0; i < 3; ++i) {
                if (id.classToken == classes[i])
                    controller = fuzz::CreateController(kinds[i], 0, 0, 0);
            }
            if (controller)
                controller->SetVersions(id.firmwareVersion, id.hardwareVersion);
        } else if (!controller) {
            continue;
        } else if (tag == QLatin1String("VT")) {
            controller->SetControllerModel(id.model);
            controller->SetIOCounts(id.currentOutputs, id.voltageOutputs, id.triggerInputs);
        } else if (tag == QLatin1String("VL")) {
            controller->SetDeviceLimits(id.maxContinuousCurrent, id.maxCurrent, id.minVoltage, id.maxVoltage);
        } else if (tag == QLatin1String("VN")) {
            controller->SetUserDefinedName(id.userDefinedName.trimmed());
        } else if (text.simplified().section(QLatin1Char('#'), 0, 0) == QLatin1String("V!")) {
            controller->InitParams();
            controller->CheckParams();
        }
    }
    return 0;
}
