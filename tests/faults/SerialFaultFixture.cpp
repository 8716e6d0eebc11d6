/*
 * Builds each serial fault case around one LU6 simulator. SetUp starts the simulator, starts the
 * library's API object with the case timeout, and creates an LU6 controller directly on the
 * simulator's port, connecting it before the case runs. TearDown aborts any transaction,
 * disconnects and deletes the controller, then ends the API object and finally drops the
 * simulator.
 */
#include "SerialFaultFixture.h"

#include "CLuLibAPI.h"
#include "families/serial/CLuControllerLU6.h"
#include "transport/CSerialPort.h"


namespace lulib::faults {

namespace {
const SerialPortSettings kLineSettings = {12, 3, 0, 0, 0, 0, 0};   // 9600 bit/s, 8N1
const int kUsableAttempts = 3;
}

void SerialFaultFixture::SetUp()
{
    m_device = std::make_unique<CFaultySerialLuxSim>("LU6");
    ASSERT_TRUE(m_device->Start());
    CLuLibAPI::Init();
    m_api = CLuLibAPI::Instance();
    ASSERT_NE(m_api, nullptr);
    m_api->SetOperationTimeout(kTimeout);
    m_controller = new CLuControllerLU6(m_api, new CSerialPort(m_device->PortName(), kLineSettings));
    m_controller->InitParams();
    m_controller->SetConnection(CONNECTION_TYPE_SERIAL, QStringList(m_device->PortName()));
    ASSERT_TRUE(m_controller->Connect());
}

void SerialFaultFixture::TearDown()
{
    if (m_controller) {
        // Aborted and disconnected before the delete below, so no transaction stays set on the
        // deleted controller.
        m_controller->AbortTransaction();
        m_controller->Disconnect();
    }
    // Not in the API object's list: nothing of the worker refers to it.
    delete m_controller;
    m_controller = nullptr;
    CLuLibAPI::Exit();
    m_api = nullptr;
    m_device.reset();
}

bool SerialFaultFixture::RunTransaction(unsigned int transaction)
{
    // When Begin fails, Wait is skipped and the result is false.
    if (!TIMED([&] { return m_controller->BeginTransaction(Transaction(transaction)); }))
        return false;
    return TIMED([&] { return m_controller->WaitForTransaction(); });
}

void SerialFaultFixture::ExpectUsable()
{
    m_device->ClearFaults();
    m_controller->AbortTransaction();
    EXPECT_EQ(m_controller->GetTransaction(), TRANSACTION_NONE);
    EXPECT_TRUE(TIMED([&] { return m_controller->IsConnected(); }));
    bool read = false;
    for (int attempt = 0; attempt < kUsableAttempts && !read; ++attempt)
        read = RunTransaction(TRANSACTION_READ_ALL);
    EXPECT_TRUE(read);
    // A write after the recovered read checks that the write path works again too.
    EXPECT_TRUE(RunTransaction(TRANSACTION_WRITE_PARAMS));
    EXPECT_EQ(m_controller->GetTransaction(), TRANSACTION_NONE);
}

} // namespace lulib::faults
