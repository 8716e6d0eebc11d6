/*
 * Builds the EEPROM image of a simulated digital lighthead. A DID lighthead description with a
 * fixed vendor, model and serial number, and one LED circuit per entry of joinedChannels, is
 * written into a new EEPROM signature. The signature's pages are then copied out next to the given
 * id.
 */
#include "LightheadImage.h"

#include "lighthead/CDIDLightheadFormat.h"
#include "lighthead/CEepromSignature.h"

namespace lulib::test {

LightheadImage MakeLightheadImage(const QByteArray& id, const QList<int>& joinedChannels)
{
    CDIDLightheadFormat format;
    format.m_vendor = "Brivona";
    format.m_model = "LH-2";
    format.m_serialNumber = "S123";
    // Every circuit gets the same fixed LED values; only the description and the joined channel
    // count differ, so { 1, 2 } gives c0 with 1 joined channel and c1 with 2.
    for (int i = 0; i < joinedChannels.size(); ++i) {
        CLightheadLEDData circuit;
        circuit.description = "c" + QByteArray::number(i);
        circuit.joined_channel_count = joinedChannels.at(i);
        circuit.serial_count = 1;
        circuit.parallel_count = 1;
        circuit.led_uf = 3.0;
        circuit.led_rf = 1.0;
        circuit.led_max_dc_current = 0.3;
        circuit.led_max_pulse_current = 1.0;
        circuit.led_max_dc_power = 1.0;
        circuit.led_rc_thermal = 0.01;
        circuit.led_max_on_time = 0.01;
        format.m_circuits.append(circuit);
    }
    CEepromSignature signature;
    // Create takes the id's first byte, or 0x23 when id is empty.
    signature.Create(id.isEmpty() ? 0x23 : quint8(id.at(0)));
    format.WriteToSignature(signature);
    LightheadImage image;
    image.id = id;
    // The pages are copied out of the local signature, which ends with this call.
    for (int i = 0; i < signature.GetPagesCount(); ++i)
        image.pages.append(*signature.GetPageQ(i));
    return image;
}

} // namespace lulib::test
