/*
 * Gives the serial controller base its model text, six current outputs and a calibration table,
 * and names the model's description file.
 */
#include "CLuControllerLU6.h"

namespace lulib {

CLuControllerLU6::CLuControllerLU6(CLuLibAPI* api, IConnection* connection)
    : CLuControllerLUxBase(api, connection)
{
    // Differs from the one-output leaf only in its calibration entries, which are stored through
    // SetUpModel.
    static constexpr double calibration[CSerialCalibration::COUNT] = {1.95, -3.0, 17.204, 100.0, 13.0, 240.0, 0.0489, 0.0, 0.2289, -44.716};
    SetUpModel(QStringLiteral("LU6"), 6, calibration);
}

QString CLuControllerLU6::GetDescriptionFileName()
{
    return QStringLiteral("brivona/LU6.htm");
}

} // namespace lulib
