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
    EXPECT_EQ(sim.Unrefused(c.arguments), "");
    const QString errors = sim.ErrorOutput();
    EXPECT_TRUE(errors.contains(QLatin1String(c.message))) << errors.toStdString();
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
    EXPECT_EQ(sim.Unrefused({ "--network", "ENLUX@10.77.0.11" }), "");
    EXPECT_TRUE(sim.ErrorOutput().contains(QLatin1String("private network namespace")));
}

// A user without privileges may not look into PID 1's namespace, nor out of
// the user namespace that tests/netns-run.sh makes for it: the namespace's
// owner decides there, and the machine's namespace is still refused.
TEST(LuLibSim, ForAUserWithoutPrivilegesStartsOnlyInAPrivateNamespace)
{
    if (sim::InPrivateNetwork())
        GTEST_SKIP() << "already inside a private network namespace";
    const QStringList arguments = { "--network", "ENLUX@10.77.0.11" };
    SimProgramProcess outside;
    outside.RunAsUserWithoutPrivileges();
    EXPECT_EQ(outside.Unrefused(arguments), "");
    EXPECT_TRUE(outside.ErrorOutput().contains(QLatin1String("private network namespace")))
        << outside.ErrorOutput().toStdString();

    SimProgramProcess inside;
    inside.RunAsUserWithoutPrivileges();
    inside.RunThrough(QStringLiteral(LULIB_NETNS_RUN));
    ASSERT_TRUE(inside.Start(arguments)) << inside.ErrorOutput().toStdString();
    int exitCode = -1;
    ASSERT_TRUE(inside.Terminate(&exitCode));
    EXPECT_EQ(exitCode, 0) << inside.ErrorOutput().toStdString();
}

} // namespace

} // namespace lulib::test
