/*
 * A discovered high-power model: its description file follows the model text, and each SetVersions
 * call turns trigger-active flags on, whatever the firmware text says.
 */
#include "CLuControllerHVLUX.h"

namespace lulib {

CLuControllerHVLUX::CLuControllerHVLUX(CLuLibAPI* api, IConnection* connection)
    : CLuControllerHVLUxBase(api, connection)
{
}

void CLuControllerHVLUX::SetVersions(const QString& firmwareVersion, const QString& hardwareVersion)
{
    CLuControllerHVLUxBase::SetVersions(firmwareVersion, hardwareVersion);
    // Set after the base call, so nothing the base does with the versions can leave the flag off.
    m_triggerActiveAvailable = true;
}

QString CLuControllerHVLUX::GetDescriptionFileName()
{
    return ModelDescriptionFileName();
}

} // namespace lulib
