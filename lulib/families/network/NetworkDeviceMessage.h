#pragma once

#include <QString>
#include <QtGlobal>

namespace lulib {

// Event source of every fault and limit message a controller reports.
inline constexpr char NETWORK_DEVICE_MESSAGE_SOURCE[] = "Controller";

// The English text of a controller's fault ("XL#" codes 1 to 8) or limit
// message (codes 1001 to 1016), with "%1" replaced by p1 and "%2" by p2.
// An unknown code gives "Empty message.".
QString NetworkDeviceMessageText(quint32 code, qint32 p1, qint32 p2);

} // namespace lulib
