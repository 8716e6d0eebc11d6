// The raw console under a flood of datagrams inside a private network
// namespace: it keeps returning to the event loop (a posted call runs, a
// close request is carried out within a second), and its received view keeps a
// bounded newest part, without an undo history, however long the flood;
// datagrams of 60,000 bytes never hold it longer than a refresh.
#include "CEventLoopGapMeter.h"
#include "ClientTestMain.h"
#include "TimeBound.h"
#include "CUdpDlg.h"
#include "WindowChild.h"

#include "sim/NetworkDeviceIdentity.h"
#include "sim/PrivateNetwork.h"

#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QTextBlock>
#include <QTextDocument>
#include <QUdpSocket>

#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace lulib;

namespace {

constexpr quint16 kDevicePort = 40412;
// The console must answer within this much while the flood goes on.
constexpr qint64 kResponseBudgetMs = 1000;
// How often it is asked during the flood, a pause after each answer.
constexpr int kProbes = 5;
constexpr int kProbePauseMs = 200;
// The flood outlasts every probe and the close, each at its bound, on a
// loaded machine (loopback takes millions of datagrams in that time), and
// is bounded in time and count whatever the console does; the test stops it.
constexpr qint64 kFloodMs = (kProbes + 2) * (lulib::test::TimeBoundMs(kResponseBudgetMs) + kProbePauseMs);
constexpr int kFloodDatagrams = 100000000;
// What the received view may hold however long the flood: its newest part.
constexpr int kViewParagraphs = 2000;
constexpr int kViewCharacters = 1000000 + 65536;
// The longest the console may stand still at a time, and a flood of the
// largest datagrams at a rate a device could keep up.
constexpr qint64 kConsoleRefreshBudgetMs = 300;
constexpr int kLargeDatagramBytes = 60000;
constexpr int kLargeDatagramsPerSecond = 200;
constexpr qint64 kLargeFloodMs = 4000;

// How the flood sends: datagrams of about this many bytes, as fast as the
// socket takes them (0 per second) or at a steady rate, for at most this long.
struct FloodShape
{
    int datagramBytes = 140;
    int perSecond = 0;
    qint64 lastsMs = kFloodMs;
};

// Sends numbered datagrams from the device's address to the console as fast
// as the socket takes them, until stopped or out of time or count.
class CDatagramFlood
{
public:
    CDatagramFlood(const QHostAddress& from, const QHostAddress& to, quint16 port, const FloodShape& shape = {})
    {
        m_thread = std::thread([this, from, to, port, shape] { Run(from, to, port, shape); });
    }
    ~CDatagramFlood() { Stop(); }

    void Stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    int Sent() const { return m_sent; }
    bool Running() const { return m_running; }

private:
    void Run(const QHostAddress& from, const QHostAddress& to, quint16 port, const FloodShape& shape)
    {
        const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        if (fd < 0)
            return;
        sockaddr_in source {};
        source.sin_family = AF_INET;
        source.sin_addr.s_addr = htonl(from.toIPv4Address());
        sockaddr_in target {};
        target.sin_family = AF_INET;
        target.sin_port = htons(port);
        target.sin_addr.s_addr = htonl(to.toIPv4Address());
        if (::bind(fd, reinterpret_cast<sockaddr*>(&source), sizeof source) != 0) {
            ::close(fd);
            return;
        }
        QElapsedTimer clock;
        clock.start();
        const QByteArray padding(qMax(0, shape.datagramBytes - 20), 'f');
        for (int i = 0; !m_stop && i < kFloodDatagrams && clock.elapsed() < shape.lastsMs; ++i) {
            // At a steady rate: datagram i leaves at i / perSecond seconds.
            while (shape.perSecond > 0 && !m_stop && clock.elapsed() * shape.perSecond < qint64(i) * 1000)
                usleep(1000);
            const QByteArray datagram = "Brivona#flood#" + QByteArray::number(i) + '#' + padding;
            if (::sendto(fd, datagram.constData(), size_t(datagram.size()), 0, reinterpret_cast<sockaddr*>(&target),
                         sizeof target) > 0)
                ++m_sent;
        }
        ::close(fd);
        m_running = false;
    }

    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_running{true};
    std::atomic<int> m_sent{0};
    std::thread m_thread;
};

// How long the event loop takes to run a call posted to the console now, as
// the window system's input and close requests are; -1 when it has not run
// within ten times the bound.
qint64 PostedCallLatencyMs(QObject* console, qint64 boundMs)
{
    QElapsedTimer clock;
    clock.start();
    bool fired = false;
    QMetaObject::invokeMethod(console, [&] { fired = true; }, Qt::QueuedConnection);
    if (!QTest::qWaitFor([&] { return fired; }, int(boundMs * 10)))
        return -1;
    return clock.elapsed();
}

} // namespace

class ClientConsoleFloodFaultTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void floodKeepsTheConsoleResponsiveAndBounded();
    void largeDatagramsNeverHoldTheConsoleLong();

private:
    // The console, shown, and the address and port it sends from.
    QNetworkDatagram OpenConsole(CUdpDlg& console, QUdpSocket& device);
};

void ClientConsoleFloodFaultTest::initTestCase()
{
    QString reason;
    QVERIFY2(sim::InPrivateNetwork(&reason), qPrintable(reason));
}

QNetworkDatagram ClientConsoleFloodFaultTest::OpenConsole(CUdpDlg& console, QUdpSocket& device)
{
    // The console's own port is learnt from its first datagram.
    if (!device.bind(sim::SimAddress(0), kDevicePort))
        return {};
    console.show();
    if (!QTest::qWaitForWindowExposed(&console))
        return {};
    test::Child<QLineEdit>(console, "m_port")->setText(QString::number(kDevicePort));
    test::Child<QTextEdit>(console, "m_message")->setPlainText(QStringLiteral("Brivona#D"));
    test::Child<QPushButton>(console, "m_sendButton")->click();
    if (!QTest::qWaitFor([&] { return device.hasPendingDatagrams(); }, 3000))
        return {};
    return device.receiveDatagram();
}

void ClientConsoleFloodFaultTest::floodKeepsTheConsoleResponsiveAndBounded()
{
    QUdpSocket device;
    CUdpDlg console(nullptr, sim::SimAddress(0).toString());
    const QNetworkDatagram request = OpenConsole(console, device);
    QVERIFY(request.isValid());

    CDatagramFlood flood(sim::SimAddress(0), request.senderAddress(), quint16(request.senderPort()));
    QTRY_VERIFY_WITH_TIMEOUT(test::Child<QTextEdit>(console, "m_received")->document()->blockCount() > 100, 3000);
    // While it floods, the console keeps running the event loop ...
    for (int i = 0; i < kProbes; ++i) {
        const qint64 latency = PostedCallLatencyMs(&console, kResponseBudgetMs);
        QVERIFY2(latency >= 0, "a call posted to the console during the flood never ran");
        QVERIFY_WITHIN_BUDGET("a call posted to the console during the flood", latency, kResponseBudgetMs);
        QTest::qWait(kProbePauseMs);
        QVERIFY2(flood.Running(), "the flood ended before the console ran its event loop again");
    }
    // ... and its view keeps the newest part only, with no undo history.
    QTextDocument* document = test::Child<QTextEdit>(console, "m_received")->document();
    QVERIFY2(document->blockCount() <= kViewParagraphs, qPrintable(QString::number(document->blockCount())));
    QVERIFY2(document->characterCount() <= kViewCharacters,
             qPrintable(QString::number(document->characterCount())));
    QCOMPARE(document->availableUndoSteps(), 0);
    QVERIFY(!document->firstBlock().text().contains(QLatin1String("Brivona#flood#0#")));
    QVERIFY(document->lastBlock().text().startsWith(QLatin1String("Brivona#flood#")));

    // A close request during the flood is carried out within a second.
    QElapsedTimer clock;
    clock.start();
    QMetaObject::invokeMethod(&console, &QWidget::close, Qt::QueuedConnection);
    QVERIFY2(QTest::qWaitFor([&] { return !console.isVisible(); }, int(kResponseBudgetMs * 10)),
             "the console is still shown after a close request during the flood");
    QVERIFY_WITHIN_BUDGET("closing the console during the flood", clock.elapsed(), kResponseBudgetMs);
    flood.Stop();
    QVERIFY(flood.Sent() > kViewParagraphs);
}

void ClientConsoleFloodFaultTest::largeDatagramsNeverHoldTheConsoleLong()
{
    QUdpSocket device;
    CUdpDlg console(nullptr, sim::SimAddress(0).toString());
    const QNetworkDatagram request = OpenConsole(console, device);
    QVERIFY(request.isValid());

    test::CEventLoopGapMeter meter;
    FloodShape shape;
    shape.datagramBytes = kLargeDatagramBytes;
    shape.perSecond = kLargeDatagramsPerSecond;
    shape.lastsMs = kLargeFloodMs;
    CDatagramFlood flood(sim::SimAddress(0), request.senderAddress(), quint16(request.senderPort()), shape);
    QVERIFY2(QTest::qWaitFor([&] { return !flood.Running(); }, int(kLargeFloodMs * 3)),
             "the flood did not end within three times its length");
    // What was queued when it ended is shown too: a last datagram, sent
    // after it, is shown last (sent again while the console drains a full
    // buffer, which drops what comes).
    QTextDocument* document = test::Child<QTextEdit>(console, "m_received")->document();
    const QString last = QStringLiteral("Brivona#flood#last");
    QVERIFY2(QTest::qWaitFor([&] {
                 if (document->lastBlock().text() == last)
                     return true;
                 device.writeDatagram(last.toLatin1(), request.senderAddress(), quint16(request.senderPort()));
                 return false;
             }, int(lulib::test::TimeBoundMs(kConsoleRefreshBudgetMs))),
             "a datagram sent after the flood was not shown");
    meter.Stop();
    flood.Stop();
    QVERIFY_WITHIN_BUDGET("the longest the console stood still under 60,000-byte datagrams at 200 per second",
                          meter.LongestGapMs(), kConsoleRefreshBudgetMs);

    // The view shows the newest datagrams, still within its bounds.
    QVERIFY2(document->characterCount() <= kViewCharacters, qPrintable(QString::number(document->characterCount())));
    QVERIFY(document->lastBlock().text().startsWith(QLatin1String("Brivona#flood#")));
    QVERIFY(flood.Sent() > kLargeDatagramsPerSecond);
}

LULIB_CLIENT_TEST_MAIN(ClientConsoleFloodFaultTest)
#include "ClientConsoleFloodFaultTest.moc"
