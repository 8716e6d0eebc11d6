#pragma once

#include "CSerialCommandDeviceSim.h"

#include <QList>

#include <mutex>

namespace lulib::sim {

// A serial-family controller (LU1 or LU6) on a pseudo-terminal. It answers
// the probe "*", the identification "T", the report request "GA" from its
// state, stores the set commands (D, N, F, S, C, U, R, M) and counts
// software triggers ("B"). Every byte it receives is kept (see the base).
class CSerialLuxDeviceSim : public CSerialCommandDeviceSim
{
public:
    // The device's values in its own units.
    struct State
    {
        QByteArray model;
        QByteArray firmwareVersion = "1.0";
        quint32 delay = 2;
        quint32 onTime = 1;
        quint32 offTime = 10;
        int highRangeMask = 0;
        QList<int> currentCodes;
        int voltageCode = 74;
        int edgeCode = 0;          // 0 positive, 1 negative
        int modeCode = 0;          // 0 off, 1 external, 2 continuous, 3 software trigger
        int faultCode = 0;
        QByteArray temperature = "25.5";
        QByteArray inputVoltageReading = "490";
        QByteArray outputVoltageReading = "300";
        int softwareTriggers = 0;
    };

    // What the device answers; switched off parts make it fall silent there.
    struct Behaviour
    {
        QByteArray probeAnswer = "P#1";        // to "*"; empty: no answer
        QByteArray identifyModel;              // in the answer "Y#..." to "T"; empty: the model
        bool answerIdentify = true;
        bool answerLeave = true;               // "P#0" to "PC"
        QList<QByteArray> reportLines;         // sent for "GA" instead of the state's report
        bool endReport = true;                 // the state's report ends with its Y line
    };

    // model "LU1" (one channel) or "LU6" (six).
    explicit CSerialLuxDeviceSim(const QByteArray& model, const Options& options = Options());
    ~CSerialLuxDeviceSim() override;

    State GetState() const;
    void SetState(const State& state);
    void SetBehaviour(const Behaviour& behaviour);

    // The report lines of the state, as the device sends them for "GA".
    QList<QByteArray> Report() const;

protected:
    QByteArray AnswerByteCommand(char byte) override;
    QByteArray AnswerLine(const QByteArray& line) override;

private:
    QList<QByteArray> ReportOf(const State& state, bool withEnd) const;

    mutable std::mutex m_lock;
    State m_state;
    Behaviour m_behaviour;
};

} // namespace lulib::sim
