#pragma once

#include <QByteArray>
#include <QList>
#include <QtGlobal>

namespace lulib {

// The description of one LED circuit as a lighthead's signature pages and its
// definition file carry it. Currents in amperes, power in watts, times in
// seconds, led_uf in volts, led_rf in ohms, led_wavelength in units of 10 nm.
// The description is Latin-1 bytes. A fresh record holds zeros throughout.
struct CLightheadLEDData
{
    // Bounds a description from a file may ask for: more would only allocate
    // without use (a controller has far fewer outputs).
    static constexpr int MAX_CIRCUITS = 256;
    static constexpr int MAX_JOINED_CHANNELS = 256;

    QByteArray description;
    quint16 user_data = 0;
    // Output channel of the circuit's first string. Never stored in a page or
    // a file: readers compute it with AssignFirstChannels.
    qint32 first_channel = 0;
    qint32 joined_channel_count = 0;
    qint32 serial_count = 0;
    qint32 parallel_count = 0;
    quint16 led_type_id = 0;
    double led_wavelength = 0.0;
    double led_uf = 0.0;
    double led_rf = 0.0;
    double led_max_dc_current = 0.0;
    double led_max_pulse_current = 0.0;
    double led_max_dc_power = 0.0;
    double led_rc_thermal = 0.0;
    double led_max_on_time = 0.0;

    // Each circuit starts where the one before it ended: the first channel of
    // circuit i is the sum of joined_channel_count of circuits 0 to i - 1.
    static void AssignFirstChannels(QList<CLightheadLEDData>& circuits);
};

} // namespace lulib
