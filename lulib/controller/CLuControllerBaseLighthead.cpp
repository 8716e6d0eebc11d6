// Lighthead signatures and lightheads of the controller base.
#include "CLuControllerBase.h"

namespace lulib {

int CLuControllerBase::GetSignatureCount()
{
    return m_signatures.size();
}

ILuSignatureBase* CLuControllerBase::GetSignature(int index)
{
    return nullptr;
}

void CLuControllerBase::ClearSignatures()
{
    m_signatures.clear();
}

bool CLuControllerBase::LoadLightheadDefFromFile(const QString& fileName)
{
    return false;
}

} // namespace lulib
