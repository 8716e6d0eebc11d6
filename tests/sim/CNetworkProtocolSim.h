#pragma once

#include "CNetworkControllerSim.h"

#include <QHash>
#include <QList>
#include <QMutex>

namespace lulib::sim {

// What a simulated Ethernet or high-power controller holds, in the units of
// its line: times in ticks of 1 us, currents in counts of 1 mA, set
// voltages in whole volts.
struct NetworkDeviceState
{
    struct Trigger
    {
        quint32 delay = 2;
        quint32 on = 1;
        quint32 off = 200;
        int mode = 1;           // "PN#"
        int activeFlags = 2;    // "NN#": bit 1 is the active flag
        quint32 eventCount = 0; // "TR#"
    };
    struct Current
    {
        quint32 counts = 0;
        int triggerIndex = 0;
        float loadCurrentCounts = 0.0f;  // "TC#"
        float loadVoltage = 0.0f;        // "TV#"
    };
    struct Voltage
    {
        int volts = 24;
        int autosense = 0;
        float optimal = 0.0f;   // "TO#"
        float measured = 0.0f;
    };

    int edge = 0;       // "PE#"
    int modeCode = 0;   // "PM#0#"
    QList<Trigger> triggers;
    QList<Current> currents;
    QList<Voltage> voltages;
    quint32 faultCode = 0;
    float temperature = 0.0f;
    float inputVoltage = 0.0f;
    float maxInputPower = 0.0f;
    bool hasAnalogId = false;
    int analogId = 0;
    QByteArray signatureId;          // 8 bytes; empty: no digital lighthead
    QList<QByteArray> eepromPages;   // 32 bytes each
};

// A simulated network controller that speaks the whole command protocol:
// the reads "RA", "RP", "RT", "RL" and "RN" answered from its state, a
// parameter set ("PE#" ... "PM#") stored at "SP" and confirmed with "S!",
// trigger-active flags ("N#", "N!" after the last input), software triggers
// ("XT#") counted, EEPROM page writes ("UL#page#hex", confirmed "UL#0" and
// closed by "U!") stored, raw requests answered as a test sets them, device
// messages ("XL#") injected into a reply, and replies that stop half way.
class CNetworkProtocolSim : public CNetworkControllerSim
{
public:
    explicit CNetworkProtocolSim(const NetworkDeviceIdentity& identity, const Options& options = Options());
    // Stops the device thread while this object's state still exists: the
    // thread calls AnswerLine until it has stopped.
    ~CNetworkProtocolSim() override;

    // State sized to the identity's counts, with plausible readings.
    static NetworkDeviceState DefaultState(const NetworkDeviceIdentity& identity);

    NetworkDeviceState State() const;
    void SetState(const NetworkDeviceState& state);

    // Lines placed before the end of the next replies to a request
    // ("RA", "RP", "RT", "RL", "RN", "SP" or "N" for the trigger-active flags).
    void InjectLines(const QByteArray& request, const QList<QByteArray>& lines);
    // The next reply to the request stops after 'lines' lines: the device
    // goes silent in the middle of the transaction.
    void CutNextReply(const QByteArray& request, int lines);
    // Bytes that answer a raw request line (without its CR).
    void SetRawAnswer(const QByteArray& line, const QByteArray& answer);

    int SoftwareTriggerCount() const;
    // EEPROM images taken with "UF#<length>#" + CR and that many bytes,
    // answered "UR#0" + CR + "U!" + CR unless a test sets another answer.
    QList<QByteArray> EepromImages() const;
    void SetEepromAnswer(const QByteArray& answer);
    // The lines of the reply to a request as the device would send them now.
    QList<QByteArray> ReplyLines(const QByteArray& request) const;

protected:
    QByteArray AnswerLine(const QByteArray& line) override;
    int ExpectedRawBytes() override;
    QByteArray AnswerRawBytes(const QByteArray& bytes) override;

private:
    QList<QByteArray> ReplyLinesLocked(const QByteArray& request) const;
    QByteArray Reply(const QByteArray& request, QList<QByteArray> lines);
    void StoreParameterLine(const QList<QByteArray>& fields);
    QByteArray WriteEepromPage(const QList<QByteArray>& fields);

    mutable QMutex m_lock;
    NetworkDeviceState m_state;
    NetworkDeviceState m_pending;   // the parameter set being received
    QHash<QByteArray, QList<QByteArray>> m_injected;
    QHash<QByteArray, int> m_cuts;
    QHash<QByteArray, QByteArray> m_rawAnswers;
    int m_softwareTriggers = 0;
    QList<QByteArray> m_eepromImages;
    QByteArray m_eepromAnswer = QByteArrayLiteral("UR#0\rU!\r");
    int m_eepromBytesExpected = 0;   // of the image being received
};

} // namespace lulib::sim
