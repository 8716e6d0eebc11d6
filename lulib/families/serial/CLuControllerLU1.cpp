/*
 * Gives the serial controller base its model text, one current output and a calibration table, and
 * names the model's description file.
 */
#include "CLuControllerLU1.h"

namespace lulib {

CLuControllerLU1::CLuControllerLU1(CLuLibAPI* api, IConnection* connection)
    : CLuControllerLUxBase(api, connection)
{
    // The table is handed as is to SetUpModel, which stores it in m_calibration.
    static constexpr double calibration[CSerialCalibration::COUNT] = {3.85, -7.0, 17.16, 100.0, 13.0, 244.0, 0.0489, 0.0, 0.2289, -44.716};
    SetUpModel(QStringLiteral("LU1"), 1, calibration);
}

QString CLuControllerLU1::GetDescriptionFileName()
{
    return QStringLiteral("brivona/LU1.htm");
}

} // namespace lulib
