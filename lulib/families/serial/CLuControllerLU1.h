#pragma once

#include "CLuControllerLUxBase.h"

namespace lulib {

// The LU1: one current output, up to 16 A.
class CLuControllerLU1 : public CLuControllerLUxBase
{
public:
    CLuControllerLU1(CLuLibAPI* api, IConnection* connection);

    QString GetDescriptionFileName() override;
};

} // namespace lulib
