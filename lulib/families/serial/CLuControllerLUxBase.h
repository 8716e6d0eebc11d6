#pragma once

#include "CSerialCalibration.h"
#include "SerialParamsData.h"
#include "controller/CLuControllerBase.h"

namespace lulib {

// The serial family (LU1, LU6): one RS-232 line at 9600 baud 8N1, one
// voltage output, one trigger input, currents set by one-byte codes in two
// ranges. The leaves fix the model text, the number of outputs and the
// calibration; they name their description files.
class CLuControllerLUxBase : public CLuControllerBase
{
public:
    CLuControllerLUxBase(CLuLibAPI* api, IConnection* connection);
    ~CLuControllerLUxBase() override;

    QString GetControllerVendor() override;
    quint32 GetAvailableRunningModes() override;
    // The family's current and voltage limits, then the lighthead check.
    void CheckParams() override;

    void InitParams() override;
    bool BeginDeviceTransaction(Transaction type, const QElapsedTimer* startTime, double maxWaitTime) override;
    bool PollDeviceTransaction(const QElapsedTimer* startTime, double maxWaitTime) override;
    bool EndDeviceTransaction(const QElapsedTimer* startTime, double maxWaitTime) override;
    bool SendDeviceSoftwareTrigger(int triggerIndex, const QElapsedTimer* startTime, double maxWaitTime) override;

    // The record in device units to the controller model, and back.
    virtual void ApplyParams(const SerialParamsData& params);
    virtual void GetParams(SerialParamsData& params);

protected:
    // What a leaf fixes: its model text, its number of current outputs (one
    // voltage output and one trigger input each) and its calibration.
    void SetUpModel(const QString& model, int currentOutputs, const double (&calibration)[CSerialCalibration::COUNT]);

    SerialParamsData m_deviceParams;
    SerialParamsData m_modelParams;
    CSerialCalibration m_calibration;
    double m_voltageOffset;
    double m_minOutputVoltage;
    double m_maxOutputVoltage;

private:
    // Writes request and waits for answer, retrying as long as the budget
    // allows (at least once); the answer stays in the input.
    bool Handshake(const char* request, const char* answer, const QElapsedTimer* startTime, double maxWaitTime);
    bool PollRead(const QElapsedTimer* startTime, double maxWaitTime);
    bool PollWrite(const QElapsedTimer* startTime, double maxWaitTime);
    bool LeaveProgrammingMode(const QElapsedTimer* startTime, double maxWaitTime);

    // The "GA" report has ended with its Y line and the device has left
    // programming mode.
    bool m_readComplete;
};

} // namespace lulib
