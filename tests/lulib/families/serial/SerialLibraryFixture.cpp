/*
 * Starts the library through its C API for each test and owns the simulated serial devices the
 * test adds, building the library's serial port list from them on the first search. SetUp fetches
 * the API. Each Add variant starts a device and stores it in m_devices. The first Find takes the
 * port names of the devices added so far, so a device added later is not in the list. FindOne and
 * FindAndConnect build on Find and Controllers. The static helpers reach range values through a
 * controller's output and timing objects. TearDown exits the API before dropping the port list,
 * then the devices.
 */
#include "SerialLibraryFixture.h"

#include <QStringList>

namespace lulib::test {

void SerialLibraryFixture::SetUp()
{
    lulib_InitLuLibAPI();
    m_api = lulib_GetLuLibAPI();
    // A fatal failure here ends SetUp, so gtest does not run the test body with a null API.
    ASSERT_NE(m_api, nullptr);
}

void SerialLibraryFixture::TearDown()
{
    // The library lets go of the ports before the devices go away.
    if (m_api)
        lulib_ExitLuLibAPI();
    // The port list is released before the devices whose port names it holds.
    m_api = nullptr;
    m_portList.reset();
    m_devices.clear();
}

// Records a failed Start as a non-fatal failure but still keeps the device. The returned reference
// stays valid while m_devices holds it, because moving the unique_ptr does not move the object.
template <class T> T& SerialLibraryFixture::Add(std::unique_ptr<T> device)
{
    // The reference is taken before the move, since device is empty after push_back.
    T& added = *device;
    EXPECT_TRUE(device->Start());
    m_devices.push_back(std::move(device));
    return added;
}

sim::CSerialLuxDeviceSim& SerialLibraryFixture::AddLux(const QByteArray& model,
                                                       const sim::CSerialDeviceSim::Options& options)
{
    return Add(std::make_unique<sim::CSerialLuxDeviceSim>(model, options));
}

sim::CSerialNetworkDeviceSim& SerialLibraryFixture::AddNetwork(const sim::NetworkDeviceIdentity& identity)
{
    return Add(std::make_unique<sim::CSerialNetworkDeviceSim>(identity));
}

sim::CSerialDeviceSim& SerialLibraryFixture::AddSilent()
{
    return Add(std::make_unique<sim::CSerialDeviceSim>());
}

// "silent" must match exactly. Any other kind starting with "LU" becomes a Lux device, so "ENLUX"
// falls through to a network device with identity number 1.
sim::CSerialDeviceSim& SerialLibraryFixture::AddDevice(const QByteArray& kind)
{
    if (kind == "silent")
        return AddSilent();
    if (kind.startsWith("LU"))
        return AddLux(kind);
    return AddNetwork(sim::MakeNetworkDevice(1, QString::fromLatin1(kind)));
}

bool SerialLibraryFixture::Find(const char* models)
{
    // The list is built only once, so later calls search the same ports even if devices were added
    // in between.
    if (!m_portList) {
        QStringList ports;
        for (const auto& device : m_devices)
            ports << device->PortName();
        m_portList = std::make_unique<sim::CScopedSerialPortList>(ports);
    }
    return lulib_ILuLibAPI_FindControllers(m_api, LULIB_CONNECTION_TYPE_SERIAL, models);
}

ILuController* SerialLibraryFixture::FindOne(const char* models)
{
    EXPECT_TRUE(Find(models));
    const std::vector<ILuController*> found = Controllers();
    EXPECT_EQ(found.size(), 1u);
    // Two controllers, or none, give null after the failed expectation.
    return found.size() == 1 ? found.front() : nullptr;
}

ILuController* SerialLibraryFixture::FindAndConnect(const char* models)
{
    ILuController* controller = FindOne(models);
    if (!controller)
        return nullptr;
    const bool connected = lulib_ILuController_Connect(controller);
    EXPECT_TRUE(connected);
    return connected ? controller : nullptr;
}

std::vector<ILuController*> SerialLibraryFixture::Controllers() const
{
    ILuController** list = nullptr;
    unsigned int count = 0;
    lulib_ILuLibAPI_GetAllControllers(m_api, &list, &count);
    // When the library reports no controllers, the count stays 0 and the range is empty.
    return std::vector<ILuController*>(list, list + count);
}

bool SerialLibraryFixture::Run(ILuController* controller, unsigned int transaction)
{
    // Wait runs only after Begin succeeded.
    if (!lulib_ILuController_BeginTransaction(controller, transaction))
        return false;
    return lulib_ILuController_WaitForTransaction(controller);
}

QString SerialLibraryFixture::Text(const char* utf8)
{
    return utf8 ? QString::fromUtf8(utf8) : QString();
}

IRangeValue* SerialLibraryFixture::Current(ILuController* controller, int channel)
{
    return lulib_ILuPhysOutput_GetCurrentOutputParams(lulib_ILuController_GetPhysOutput(controller), channel);
}

IRangeValue* SerialLibraryFixture::Voltage(ILuController* controller)
{
    // Voltage and the three timing helpers always use index 0.
    return lulib_ILuPhysOutput_GetVoltageOutputParams(lulib_ILuController_GetPhysOutput(controller), 0);
}

IRangeValue* SerialLibraryFixture::Delay(ILuController* controller)
{
    return lulib_ILuTiming_GetTriggerDelayTime(lulib_ILuController_GetTiming(controller), 0);
}

IRangeValue* SerialLibraryFixture::OnTime(ILuController* controller)
{
    return lulib_ILuTiming_GetTriggerOnTime(lulib_ILuController_GetTiming(controller), 0);
}

IRangeValue* SerialLibraryFixture::OffTime(ILuController* controller)
{
    return lulib_ILuTiming_GetTriggerOffTime(lulib_ILuController_GetTiming(controller), 0);
}

} // namespace lulib::test
