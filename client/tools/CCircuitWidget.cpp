/*
 * Converts between a lighthead LED circuit record, kept in amperes, watts and seconds, and its
 * form page, which shows milli- and micro-units. ShowCircuitRecord scales values up and rounds
 * them to whole units, and ReadCircuitRecord divides them back. A record shown and then read again
 * therefore keeps only whole milli- or micro-units.
 */
#include "CCircuitWidget.h"

#include <cmath>

namespace lulib {

namespace {

constexpr double kMilli = 1000.0;
constexpr double kMicro = 1000000.0;

// SI value to the unit the form shows, rounded half up.
double Scaled(double value, double factor)
{
    // Rounds half up: 0.0625 W times 1000 is 62.5, and floor(63.0) gives 63 mW, while -2.5 becomes
    // -2.
    return std::floor(value * factor + 0.5);
}

} // namespace

CCircuitWidget::CCircuitWidget(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags)
{
    setupUi(this);
}

void ShowCircuitRecord(CCircuitWidget& page, const CLightheadLEDData& record)
{
    page.m_description->setText(QString::fromLatin1(record.description));
    page.m_userData->setValue(record.user_data);
    page.m_joinedChannelsCount->setValue(record.joined_channel_count);
    page.n_serialCount->setValue(record.serial_count);
    page.m_parallelCount->setValue(record.parallel_count);
    page.m_ledTypeId->setValue(record.led_type_id);
    // Clamped to -1..65536, then truncated toward zero, so 52.7 shows 52 and any larger value
    // shows 65536.
    page.m_ledWavelength->setValue(int(std::trunc(qBound(-1.0, record.led_wavelength, 65536.0))));
    page.m_ledUf->setValue(record.led_uf);
    page.m_ledRf->setValue(record.led_rf);
    page.m_ledMaxDCCurrent->setValue(Scaled(record.led_max_dc_current, kMilli));
    page.m_maxPulsedCurrent->setValue(Scaled(record.led_max_pulse_current, kMilli));
    page.m_ledMaxDCPower->setValue(Scaled(record.led_max_dc_power, kMilli));
    page.m_ledRCThermal->setValue(Scaled(record.led_rc_thermal, kMicro));
    page.m_ledMaxOnTime->setValue(Scaled(record.led_max_on_time, kMicro));
}

CLightheadLEDData ReadCircuitRecord(const CCircuitWidget& page)
{
    CLightheadLEDData record;
    // Characters outside Latin-1 become '?' in the stored bytes.
    record.description = page.m_description->text().toLatin1();
    record.user_data = quint16(page.m_userData->value());
    record.joined_channel_count = page.m_joinedChannelsCount->value();
    record.serial_count = page.n_serialCount->value();
    record.parallel_count = page.m_parallelCount->value();
    record.led_type_id = quint16(page.m_ledTypeId->value());
    record.led_wavelength = page.m_ledWavelength->value();
    record.led_uf = page.m_ledUf->value();
    record.led_rf = page.m_ledRf->value();
    // Division brings values back to SI units, so 125 mA becomes 0.125 A.
    record.led_max_dc_current = page.m_ledMaxDCCurrent->value() / kMilli;
    record.led_max_pulse_current = page.m_maxPulsedCurrent->value() / kMilli;
    record.led_max_dc_power = page.m_ledMaxDCPower->value() / kMilli;
    record.led_rc_thermal = page.m_ledRCThermal->value() / kMicro;
    record.led_max_on_time = page.m_ledMaxOnTime->value() / kMicro;
    return record;
}

} // namespace lulib
