// lulib-sim's refusals, in the machine's own network namespace: nothing here
// may get as far as starting a device.
#include "PrivateNetwork.h"
#include "SimProgramProcess.h"

#include <gtest/gtest.h>

#include <ostream>

namespace lulib::test {

namespace {

struct RefusedCase
{
    const char* name;
    QStringList arguments;
    const char* message;   // part of the message on stderr
};

void PrintTo(const RefusedCase& c, std::ostream* os)
{
    *os << c.name;
}

class LuLibSimRefuses : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(LuLibSimRefuses, WithUsageAndExitCodeTwo)
{
    const RefusedCase& c = GetParam();
    SimProgramProcess sim;
    int exitCode = -1;
    ASSERT_TRUE(sim.Run(c.arguments, &exitCode));
    EXPECT_EQ(exitCode, 2);
    const QString errors = sim.ErrorOutput();
    EXPECT_TRUE(errors.contains(QLatin1String(c.message))) << errors.toStdString();
    EXPECT_TRUE(sim.Output().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    BadArguments, LuLibSimRefuses,
    ::testing::Values(RefusedCase { "NoDevice", {}, "usage: lulib-sim" },
                      RefusedCase { "UnknownOption", { "--serial", "LU1=/tmp/x", "--verbose" }, "'--verbose'" },
                      RefusedCase { "MissingValue", { "--serial" }, "--serial needs a value" },
                      RefusedCase { "NetworkWithoutAddress", { "--network", "ENLUX" }, "MODEL@IPV4" },
                      RefusedCase { "NetworkModelOfSerialFamily", { "--network", "LU1@10.77.0.11" }, "MODEL@IPV4" },
                      RefusedCase { "AddressNotIpv4", { "--network", "ENLUX@::1" }, "not an IPv4 address" },
                      RefusedCase { "AddressTwice", { "--network", "ENLUX@10.77.0.11", "--network", "HVLUX@10.77.0.11" },
                                    "given twice" },
                      RefusedCase { "SerialModelUnknown", { "--serial", "ENLU4=/tmp/x" }, "MODEL=LINK" },
                      RefusedCase { "SerialWithoutLink", { "--serial", "LU1=" }, "MODEL=LINK" },
                      RefusedCase { "LinkTwice", { "--serial", "LU1=/tmp/x", "--serial", "LU6=/tmp/x" }, "given twice" }),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

// The host's namespace has interfaces that are not loopback: discovery
// answers there would reach the machine's real network.
TEST(LuLibSim, RefusesNetworkDevicesOutsideAPrivateNamespace)
{
    if (sim::InPrivateNetwork())
        GTEST_SKIP() << "already inside a private network namespace";
    SimProgramProcess sim;
    int exitCode = -1;
    ASSERT_TRUE(sim.Run({ "--network", "ENLUX@10.77.0.11" }, &exitCode));
    EXPECT_EQ(exitCode, 2);
    EXPECT_TRUE(sim.ErrorOutput().contains(QLatin1String("private network namespace")));
    EXPECT_TRUE(sim.Output().isEmpty());
}

} // namespace

} // namespace lulib::test
