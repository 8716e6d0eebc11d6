#pragma once

#include "CLuControllerLUxBase.h"

namespace lulib {

// The LU6: six current outputs, up to 8 A each.
class CLuControllerLU6 : public CLuControllerLUxBase
{
public:
    CLuControllerLU6(CLuLibAPI* api, IConnection* connection);

    QString GetDescriptionFileName() override;
};

} // namespace lulib
