#pragma once

#include <QXmlStreamWriter>

class QIODevice;

namespace lulib {

class ILuController;

// Writes a controller's parameter set (running mode, trigger edge and
// timing, currents with their trigger indices, voltages with autosense) as
// a "lulib_params" document, numbers with six significant digits.
class CParamsXMLWriter : public QXmlStreamWriter
{
public:
    explicit CParamsXMLWriter(ILuController* controller);

    // True when the whole document reached the device.
    bool Write(QIODevice* device);

    // Writes the file in one piece: an existing file is replaced only when
    // the new document was written completely. False on any error.
    static bool SaveToFile(ILuController* controller, const QString& fileName);

private:
    void WriteTiming();
    void WritePhysOutput();
    void WriteNumber(const QString& name, double value);
    void WriteInteger(const QString& name, int value);

    ILuController* m_controller;
};

} // namespace lulib
