#pragma once

#include "CNetworkProtocolSim.h"

#include <QByteArray>
#include <QList>

namespace lulib::test {

// The EEPROM of a digital lighthead as a simulated controller reports it.
struct LightheadImage
{
    QByteArray id;            // 8 bytes, family code first
    QList<QByteArray> pages;  // 32 bytes each

    // The device reports this lighthead from now on.
    void ApplyTo(sim::NetworkDeviceState& state) const
    {
        state.signatureId = id;
        state.eepromPages = pages;
    }
};

// A 16-page lighthead ("Brivona", "LH-2", serial "S123") with one LED
// circuit per entry of joinedChannels, described "c0", "c1", ...
LightheadImage MakeLightheadImage(const QByteArray& id, const QList<int>& joinedChannels);

} // namespace lulib::test
