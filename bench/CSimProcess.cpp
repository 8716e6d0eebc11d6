/*
 * Runs simulated network controllers in a child copy of this program and controls its lifetime
 * from the parent. Start launches the child with the kind's serve argument and the device count,
 * then reads its output until "ready" appears. ServeSims is the child's side: it prints that line
 * once every device has started, then blocks reading standard input. Stop closes the child's
 * input, which ends that loop so the child destroys its devices and exits. A child that does not
 * finish in time is killed.
 */
#include "CSimProcess.h"

#include "CNetworkControllerSim.h"
#include "CNetworkProtocolSim.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace lulib::bench {

namespace {
const int kStopWaitMs = 5000;
}

CSimProcess::~CSimProcess()
{
    Stop();
}

const char* ServeSimsArgument(CSimProcess::Kind kind)
{
    return kind == CSimProcess::Protocol ? "--serve-protocol-sims" : "--serve-sims";
}

NetworkSimFactory SimFactory(CSimProcess::Kind kind)
{
    // A null factory makes ServeSims build plain CNetworkControllerSim devices.
    if (kind == CSimProcess::HandshakesOnly)
        return nullptr;
    return [](int index) -> std::unique_ptr<sim::CNetworkControllerSim> {
        return std::make_unique<sim::CNetworkProtocolSim>(sim::MakeNetworkDevice(index));
    };
}

bool CSimProcess::Start(int count, int timeoutMs, Kind kind)
{
    m_process.setProgram(QCoreApplication::applicationFilePath());
    m_process.setArguments({QString::fromLatin1(ServeSimsArgument(kind)), QString::number(count)});
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start();
    // One deadline spans both starting the child and waiting for its line, so timeoutMs bounds the
    // whole of Start.
    QDeadlineTimer deadline(timeoutMs);
    if (!m_process.waitForStarted(int(deadline.remainingTime())))
        return false;
    QByteArray output;
    // Output can arrive in pieces, so it is collected until the full line shows up. If the child
    // exits early, for example after a device failed to start, waitForReadyRead fails.
    while (!output.contains("ready\n")) {
        if (deadline.hasExpired() || !m_process.waitForReadyRead(int(deadline.remainingTime())))
            return false;
        output += m_process.readAllStandardOutput();
    }
    return true;
}

void CSimProcess::Stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(kStopWaitMs)) {
        m_process.kill();
        m_process.waitForFinished(kStopWaitMs);
    }
}

int ServeSims(int count, const NetworkSimFactory& makeSim)
{
    std::vector<std::unique_ptr<sim::CNetworkControllerSim>> sims;
    for (int i = 0; i < count; ++i) {
        sims.push_back(makeSim ? makeSim(i) : std::make_unique<sim::CNetworkControllerSim>(sim::MakeNetworkDevice(i)));
        if (!sims.back()->Start()) {
            std::fprintf(stderr, "simulator %d could not start\n", i);
            return 1;
        }
    }
    std::printf("ready\n");
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    sims.clear();
    return 0;
}

} // namespace lulib::bench
