#pragma once

#include "CSerialDeviceSim.h"

namespace lulib::sim {

// A serial device whose command language has, beside CR-ended lines, a
// command of one byte without terminator ("*" of the serial family, "-" of
// the Ethernet family): such a byte at the start of a line is answered at
// once and is not part of the next line.
class CSerialCommandDeviceSim : public CSerialDeviceSim
{
public:
    using CSerialDeviceSim::CSerialDeviceSim;

protected:
    void OnReceived(const QByteArray& bytes) override;
    // The answer to a one-byte command; a null array when the byte is not one.
    virtual QByteArray AnswerByteCommand(char byte) = 0;

private:
    bool m_atLineStart = true;   // device thread only
};

} // namespace lulib::sim
