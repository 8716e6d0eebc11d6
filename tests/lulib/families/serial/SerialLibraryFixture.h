#pragma once

#include "CSerialLuxDeviceSim.h"
#include "CSerialNetworkDeviceSim.h"

#include <LuLibSDK.h>

#include <QString>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace lulib::test {

// The library started through its C API, with simulated serial devices on
// pseudo-terminals as the only serial ports it sees (LULIB_SERIAL_PORTS).
// Devices are added before the first search; the port list is set then.
class SerialLibraryFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    sim::CSerialLuxDeviceSim& AddLux(const QByteArray& model, const sim::CSerialDeviceSim::Options& options = {});
    sim::CSerialNetworkDeviceSim& AddNetwork(const sim::NetworkDeviceIdentity& identity);
    // A device that never answers.
    sim::CSerialDeviceSim& AddSilent();
    // By kind: "LU1", "LU6", a network class token ("ENLUX", "HVLUX",
    // "ENLU4", with identity number 1) or "silent".
    sim::CSerialDeviceSim& AddDevice(const QByteArray& kind);

    // Serial search only; the port list is the added devices in order.
    bool Find(const char* models);
    // Find and return the one controller expected, null otherwise.
    ILuController* FindOne(const char* models);
    // FindOne, then Connect; null when either fails.
    ILuController* FindAndConnect(const char* models);
    std::vector<ILuController*> Controllers() const;
    // A read-all (or another transaction) through Begin and Wait.
    bool Run(ILuController* controller, unsigned int transaction);

    static QString Text(const char* utf8);
    static IRangeValue* Current(ILuController* controller, int channel);
    static IRangeValue* Voltage(ILuController* controller);
    static IRangeValue* Delay(ILuController* controller);
    static IRangeValue* OnTime(ILuController* controller);
    static IRangeValue* OffTime(ILuController* controller);

    ILuLibAPI* m_api = nullptr;

private:
    template <class T> T& Add(std::unique_ptr<T> device);

    std::vector<std::unique_ptr<sim::CSerialDeviceSim>> m_devices;
    std::unique_ptr<sim::CScopedSerialPortList> m_portList;
};

} // namespace lulib::test
