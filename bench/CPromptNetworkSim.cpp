#include "CPromptNetworkSim.h"

namespace lulib::bench {

CPromptNetworkSim::~CPromptNetworkSim()
{
    // The device thread calls AnswerLine: it must end before this object does.
    Stop();
}

QByteArray CPromptNetworkSim::ReadAllReply()
{
    // Two current outputs, one voltage output, two trigger inputs.
    static const char* const lines[] = {
        "PM#0#1", "PE#0", "PT#0#100#50#1000", "PT#1#200#60#2000", "PN#0#1", "PN#1#1",
        "PC#0#500", "PC#1#700", "PI#0#0", "PI#1#1", "PO#0#24#1",
        "TE#0", "TH#25.5", "TI#24.1", "TL#60.0", "TC#0#0.25", "TC#1#0.50", "TV#0#3.2", "TV#1#3.4",
        "TO#0#24.0#23.9", "TR#0#12", "TR#1#7", "LA#5", "A!",
    };
    QByteArray reply;
    for (const char* line : lines)
        reply += QByteArray(line) + '\r';
    return reply;
}

QByteArray CPromptNetworkSim::AnswerLine(const QByteArray& line)
{
    if (line == "RA")
        return ReadAllReply();
    return CNetworkControllerSim::AnswerLine(line);
}

} // namespace lulib::bench
