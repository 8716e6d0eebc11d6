#include "CLuControllerENLUX.h"

namespace lulib {

namespace {

// Firmware from which an Ethernet controller has trigger-active flags.
constexpr double TRIGGER_ACTIVE_FIRMWARE = 1.3;

} // namespace

CLuControllerENLUX::CLuControllerENLUX(CLuLibAPI* api, IConnection* connection)
    : CLuControllerENLUxBase(api, connection)
{
}

void CLuControllerENLUX::SetVersions(const QString& firmwareVersion, const QString& hardwareVersion)
{
    CLuControllerENLUxBase::SetVersions(firmwareVersion, hardwareVersion);
    // Once available, a later older text does not take the flags away.
    if (LeadingVersionNumber(firmwareVersion) >= TRIGGER_ACTIVE_FIRMWARE)
        m_triggerActiveAvailable = true;
}

QString CLuControllerENLUX::GetDescriptionFileName()
{
    return ModelDescriptionFileName();
}

} // namespace lulib
