// A lighthead's EEPROM image as a controller's lighthead read delivers it:
// the 8-byte chip identifier, then the pages of 32 bytes in order (a short
// last page is one that did not arrive). The image is decoded, a lighthead
// is built from it, and the decoded description must encode and decode to
// itself.
#include "FuzzInput.h"
#include "FuzzLighthead.h"

#include "lighthead/CDIDLightheadFormat.h"
#include "lighthead/CEepromSignature.h"

namespace {

using namespace lulib;

bool SameCircuit(const CLightheadLEDData& a, const CLightheadLEDData& b)
{
    return a.description == b.description && a.user_data == b.user_data && a.first_channel == b.first_channel
        && a.joined_channel_count == b.joined_channel_count && a.serial_count == b.serial_count
        && a.parallel_count == b.parallel_count && a.led_type_id == b.led_type_id
        && a.led_wavelength == b.led_wavelength && a.led_uf == b.led_uf && a.led_rf == b.led_rf
        && a.led_max_dc_current == b.led_max_dc_current && a.led_max_pulse_current == b.led_max_pulse_current
        && a.led_max_dc_power == b.led_max_dc_power && a.led_rc_thermal == b.led_rc_thermal
        && a.led_max_on_time == b.led_max_on_time;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const int idSize = CEepromSignature::EEPROM_ID_SIZE;
    const int pageSize = CEepromSignature::EEPROM_PAGE_SIZE;

    CEepromSignature signature;
    signature.SetId(bytes.left(idSize));
    for (int page = 0; idSize + qsizetype(page) * pageSize < bytes.size(); ++page)
        signature.SetPage(page, bytes.mid(idSize + qsizetype(page) * pageSize, pageSize));

    CDIDLightheadFormat format;
    const bool valid = format.ReadFromSignature(signature);
    if (!signature.ArePagesFull()) {
        LULIB_FUZZ_CHECK(!valid && format.m_circuits.isEmpty() && format.m_signatureIdString.isEmpty());
        return 0;
    }
    LULIB_FUZZ_CHECK(format.m_signatureIdString.size() == 2 * idSize);
    LULIB_FUZZ_CHECK(format.m_circuits.size() <= qMax(0, signature.GetPagesCount() - 4));
    lulib::fuzz::ExerciseLighthead(format);

    // Decoded values lie in the ranges of their fields, so they survive a
    // round trip through the page layout unchanged.
    CEepromSignature encoded(signature);
    CDIDLightheadFormat again;
    CDIDLightheadFormat written(format);
    LULIB_FUZZ_CHECK(written.WriteToSignature(encoded));
    LULIB_FUZZ_CHECK(again.ReadFromSignature(encoded));
    LULIB_FUZZ_CHECK(encoded.GetIdQ() == signature.GetIdQ());
    LULIB_FUZZ_CHECK(again.m_vendor == format.m_vendor && again.m_model == format.m_model
                     && again.m_serialNumber == format.m_serialNumber);
    LULIB_FUZZ_CHECK(again.m_circuits.size() == format.m_circuits.size());
    for (int i = 0; i < format.m_circuits.size(); ++i)
        LULIB_FUZZ_CHECK(SameCircuit(again.m_circuits.at(i), format.m_circuits.at(i)));
    for (int page = 0; page < encoded.GetPagesCount(); ++page)
        LULIB_FUZZ_CHECK(CEepromSignature::CalcCRC(*encoded.GetPageQ(page)) == 0);
    return 0;
}
