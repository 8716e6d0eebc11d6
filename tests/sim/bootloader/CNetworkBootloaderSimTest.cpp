// The simulated network bootloader on its own, inside the test's private
// network namespace: a move to a new address and a stop from two threads.
#include "CNetworkBootloaderSim.h"
#include "PrivateNetwork.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <thread>

namespace lulib::sim {

namespace {

// The controller takes a new address (the simulator's thread moves the
// bootloader) while the test ends (its thread stops it): the two take
// turns, and a stop that meets a move leaves the bootloader stopped, never
// started again on the new address. Rounds until the count or the time runs
// out, whichever comes first.
TEST(NetworkBootloaderSim, StopDuringAMoveLeavesItStopped)
{
    QString reason;
    ASSERT_TRUE(InPrivateNetwork(&reason)) << reason.toStdString();
    constexpr int kRounds = 300;
    constexpr qint64 kMostMs = 20000;
    QElapsedTimer clock;
    clock.start();
    for (int round = 0; round < kRounds && clock.elapsed() < kMostMs; ++round) {
        CNetworkBootloaderSim bootloader(SimAddress(0), QStringLiteral("0012AB000000"));
        ASSERT_TRUE(bootloader.Start()) << "round " << round;
        std::thread mover([&bootloader, round] { bootloader.MoveTo(SimAddress(1 + round % 2)); });
        bootloader.Stop();
        mover.join();
        ASSERT_FALSE(bootloader.IsRunning()) << "round " << round;
    }
}

} // namespace

} // namespace lulib::sim
