#pragma once

#include "CLuControllerENLUxBase.h"

namespace lulib {

// The ENLU4: fixed model, inputs, outputs and limits; no trigger-active flags.
class CLuControllerENLU4 : public CLuControllerENLUxBase
{
public:
    CLuControllerENLU4(CLuLibAPI* api, IConnection* connection);

    QString GetDescriptionFileName() override;
};

} // namespace lulib
