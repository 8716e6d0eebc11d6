#include "CLightheadLEDData.h"

#include <limits>

namespace lulib {

void CLightheadLEDData::AssignFirstChannels(QList<CLightheadLEDData>& circuits)
{
    // Summed in 64 bits so that no count a file holds can overflow.
    qint64 sum = 0;
    for (CLightheadLEDData& circuit : circuits) {
        const qint64 lowest = std::numeric_limits<qint32>::min();
        const qint64 highest = std::numeric_limits<qint32>::max();
        circuit.first_channel = static_cast<qint32>(qBound(lowest, sum, highest));
        sum += circuit.joined_channel_count;
    }
}

} // namespace lulib
