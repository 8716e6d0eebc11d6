#pragma once

#include "CLuControllerENLUxBase.h"

namespace lulib {

// Any Ethernet model: model text, counts and limits come from discovery;
// trigger-active flags from firmware 1.3 on.
class CLuControllerENLUX : public CLuControllerENLUxBase
{
public:
    CLuControllerENLUX(CLuLibAPI* api, IConnection* connection);

    void SetVersions(const QString& firmwareVersion, const QString& hardwareVersion) override;
    QString GetDescriptionFileName() override;
};

} // namespace lulib
