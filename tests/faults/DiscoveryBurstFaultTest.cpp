// A thousand controllers answering one search at the same moment: the
// search takes in the whole burst wherever the system grants a receive
// buffer that holds it.
#include "CBurstDiscoveryResponder.h"
#include "NetworkFaultFixture.h"

#include <QFile>
#include <QSet>

namespace lulib::faults {

namespace {

const int kControllers = 1000;
// What the search asks for: room for a thousand answers of up to 2 kB.
const qint64 kReceiveBufferWanted = 2 * 1024 * 1024;
// The search's fixed waits (three probe rounds of 200 ms and the pause after
// them) and the setting up of a thousand controllers, 10 ms each at most.
const int kSearchWaitsMs = 3 * 200 + 50 + kControllers * 10;

qint64 ReceiveBufferCap()
{
    QFile file(QStringLiteral("/proc/sys/net/core/rmem_max"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    return file.readAll().trimmed().toLongLong();
}

using DiscoveryBurstFaultTest = NetworkFaultFixture;

TEST_F(DiscoveryBurstFaultTest, ThousandAnswersInABurstAreAllFound)
{
    const qint64 cap = ReceiveBufferCap();
    if (cap < kReceiveBufferWanted)
        GTEST_SKIP() << "net.core.rmem_max is " << cap << " bytes here: a receive buffer of " << kReceiveBufferWanted
                     << " bytes, which a burst of " << kControllers << " answers needs, is not granted";
    CBurstDiscoveryResponder responder(kControllers);
    ASSERT_TRUE(responder.Start());

    EXPECT_TRUE(TIMED([&] { return lulib_ILuLibAPI_FindControllers(m_api, LULIB_CONNECTION_TYPE_ETHERNET, "*"); },
                      kSearchWaitsMs));
    responder.Stop();
    EXPECT_GE(responder.Bursts(), 1);

    QSet<QByteArray> found;
    for (ILuController* controller : Controllers())
        found.insert(lulib_ILuController_GetSerialNumber(controller));
    EXPECT_EQ(found.size(), kControllers);
    for (int i = 0; i < kControllers; ++i) {
        if (!found.contains(CBurstDiscoveryResponder::SerialNumber(i))) {
            ADD_FAILURE() << "controller " << i << " not found";
            break;
        }
    }
}

} // namespace

} // namespace lulib::faults
