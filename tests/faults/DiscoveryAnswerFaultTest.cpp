// Discovery answers that are noise, huge, malformed or a flood: the search
// keeps its fixed waits, creates nothing from what is no answer, and the
// library stays usable.
#include "NetworkFaultFixture.h"

#include <QRandomGenerator>

#include <cmath>

namespace lulib::faults {

namespace {

// The longest payload of one UDP datagram over IPv4.
const int kMaxDatagram = 65507;
// The search's fixed waits: three probe rounds of 200 ms and the pause after them.
const int kSearchWaitsMs = 3 * 200 + 50;

QByteArray Noise(int size, quint32 seed)
{
    QRandomGenerator random(seed);
    QByteArray bytes(size, '\0');
    for (char& byte : bytes)
        byte = char(random.bounded(256));
    return bytes;
}

// Noise in which no zero byte ends the text early: its carriage returns cut
// it into many parts.
QByteArray NoiseLinesWithoutZero(int size, quint32 seed)
{
    QByteArray bytes = Noise(size, seed);
    bytes.replace('\0', 'x');
    return bytes;
}

QByteArray AnswerFor(int index)
{
    return sim::DiscoveryAnswer(sim::MakeNetworkDevice(index));
}

// A valid answer whose lines are followed by tens of thousands of bytes of
// further lines: long fields, many fields, tags repeated.
QByteArray AnswerWithHugeTail()
{
    QByteArray answer = AnswerFor(0);
    const QByteArray tail = "VN#" + QByteArray(2000, 'n') + "\rVT#ENLU1#2#1#2" + QByteArray(500, '#') + "\r"
                            + "ZZ#" + QByteArray(1000, 'z') + "\r";
    while (answer.size() + tail.size() < kMaxDatagram)
        answer += tail;
    return answer;
}

struct AnswerCase
{
    const char* name;
    QByteArray answer;
    int answersPerRequest;
    int controllers;    // created by the search
};

class DiscoveryAnswerFaultTest : public NetworkFaultFixture, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(DiscoveryAnswerFaultTest, SearchKeepsItsWaitsAndCreatesOnlyFromAnswers)
{
    const AnswerCase& c = GetParam();
    sim::CNetworkControllerSim::Options options;
    options.discoveryAnswer = c.answer;
    options.answersPerRequest = c.answersPerRequest;
    AddDevice(0, QStringLiteral("ENLUX"), options);

    EXPECT_TRUE(TIMED([&] { return lulib_ILuLibAPI_FindControllers(m_api, LULIB_CONNECTION_TYPE_ETHERNET, "*"); },
                      kSearchWaitsMs));
    const std::vector<ILuController*> found = Controllers();
    ASSERT_EQ(int(found.size()), c.controllers);
    // What an answer sets up stays within bounds a host can walk.
    for (ILuController* controller : found) {
        ILuPhysOutput* outputs = lulib_ILuController_GetPhysOutput(controller);
        const int currents = lulib_ILuPhysOutput_GetCurrentOutputsCount(outputs);
        EXPECT_LE(currents, 255);
        EXPECT_LE(lulib_ILuPhysOutput_GetVoltageOutputsCount(outputs), 255);
        EXPECT_LE(lulib_ILuTiming_GetTriggerInputCount(lulib_ILuController_GetTiming(controller)), 255);
        for (int i = 0; i < currents; ++i) {
            IRangeValue* current = lulib_ILuPhysOutput_GetCurrentOutputParams(outputs, i);
            EXPECT_TRUE(std::isfinite(lulib_IRangeValue_GetMax(current)));
        }
    }
    // The search leaves the library as usable as before.
    EXPECT_TRUE(TIMED([&] { return lulib_ILuLibAPI_FindControllers(m_api, 0, "*"); }));
}

INSTANTIATE_TEST_SUITE_P(Answers, DiscoveryAnswerFaultTest, ::testing::Values(
    AnswerCase{"RandomBytes", Noise(kMaxDatagram, 1), 1, 0},
    // The mark alone is no class token: nothing. With a whole VV line the
    // answer counts, and the controller is set up from whatever the noise holds.
    AnswerCase{"RandomLinesAfterTheMark", "VV#Brivona\r" + NoiseLinesWithoutZero(kMaxDatagram - 11, 2), 1, 0},
    AnswerCase{"RandomLinesAfterAClassLine",
               "VV#Brivona#ENLUX#1#1\r" + NoiseLinesWithoutZero(kMaxDatagram - 21, 4), 1, 1},
    AnswerCase{"OnlyCarriageReturns", QByteArray(kMaxDatagram, '\r'), 1, 0},
    AnswerCase{"OnlySeparators", "VV#Brivona" + QByteArray(kMaxDatagram - 10, '#'), 1, 0},
    AnswerCase{"ZeroBytesBeforeTheLines", QByteArray(16, '\0') + AnswerFor(0), 1, 0},
    AnswerCase{"HugeTailAfterAValidAnswer", AnswerWithHugeTail(), 1, 1},
    AnswerCase{"CountsFarTooLarge",
               "VV#Brivona#ENLUX#1#1\rVI#0012AB000000#P#0A4D000A#FFFFFF00\rVT#ENLU1#99999999#-5#4294967296\r"
               "VL#1e308#-1e308#nan#inf\r",
               1, 1},
    AnswerCase{"FloodOfOneAnswer", AnswerFor(0), 400, 1},
    AnswerCase{"FloodOfNoise", Noise(1400, 3), 1000, 0}),
    [](const ::testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.name); });

} // namespace

} // namespace lulib::faults
