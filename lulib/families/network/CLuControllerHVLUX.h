#pragma once

#include "CLuControllerHVLUxBase.h"

namespace lulib {

// Any high-power model: model text, counts and limits come from discovery;
// trigger-active flags whatever the firmware.
class CLuControllerHVLUX : public CLuControllerHVLUxBase
{
public:
    CLuControllerHVLUX(CLuLibAPI* api, IConnection* connection);

    void SetVersions(const QString& firmwareVersion, const QString& hardwareVersion) override;
    QString GetDescriptionFileName() override;
};

} // namespace lulib
