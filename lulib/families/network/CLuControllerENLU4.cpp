/*
 * Fixes the ENLU4's model text, I/O counts and device limits in the constructor, and names a fixed
 * description file.
 */
#include "CLuControllerENLU4.h"

namespace lulib {

CLuControllerENLU4::CLuControllerENLU4(CLuLibAPI* api, IConnection* connection)
    : CLuControllerENLUxBase(api, connection)
{
    m_model = QStringLiteral("ENLU4");
    SetIOCounts(4, 1, 4);
    SetDeviceLimits(0.57, 8.0, 24.0, 200.0);
}

QString CLuControllerENLU4::GetDescriptionFileName()
{
    return QStringLiteral("brivona/ENLU4.htm");
}

} // namespace lulib
