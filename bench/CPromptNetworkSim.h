#pragma once

#include "CNetworkControllerSim.h"

namespace lulib::bench {

// A network controller that answers the read-all request "RA" at once with a
// fixed reply of the parameter and status groups, ended by "A!" and without
// a lighthead signature, so that a read-all takes exactly one request and
// the two handshakes.
class CPromptNetworkSim : public sim::CNetworkControllerSim
{
public:
    using CNetworkControllerSim::CNetworkControllerSim;
    ~CPromptNetworkSim() override;

    // The reply to "RA", each line ended by CR.
    static QByteArray ReadAllReply();

protected:
    QByteArray AnswerLine(const QByteArray& line) override;
};

} // namespace lulib::bench
