// A thousand controllers answering one search at once: the tree lists every
// answer the system's receive buffer let through, each once, the search
// keeps its time, and the window stays usable with that many rows.
#include "CDiscoveryFlood.h"
#include "TimeBound.h"
#include "ClientSimFixture.h"
#include "ClientTestMain.h"
#include "WindowChild.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSet>

using namespace lulib;
using namespace lulib::test;

namespace {

const int kControllers = 1000;
// The search's fixed waits (three probe rounds of 200 ms and the pause
// after them) and creating and listing a thousand controllers, 5 ms each.
const int kSearchWaitsMs = 3 * 200 + 50 + kControllers * 5;

sim::NetworkDeviceIdentity FloodDevice(int index)
{
    sim::NetworkDeviceIdentity id = sim::MakeNetworkDevice(0);
    id.serialNumber = QStringLiteral("0012AB%1").arg(index, 6, 16, QLatin1Char('0')).toUpper();
    // Addresses that are never connected to: 10.77.1.0 on.
    id.address = QHostAddress(quint32(0x0A4D0100 + index));
    id.userDefinedName = QStringLiteral("Flood %1").arg(index);
    return id;
}

QByteArray ReadSetting(const char* path)
{
    QFile file(QString::fromLatin1(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray("?");
}

} // namespace

class ClientSearchFloodFaultTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void thousandAnswersFillTheTree();
};

void ClientSearchFloodFaultTest::initTestCase()
{
    QString reason;
    QVERIFY2(sim::InPrivateNetwork(&reason), qPrintable(reason));
}

void ClientSearchFloodFaultTest::thousandAnswersFillTheTree()
{
    QList<QByteArray> answers;
    QSet<QString> serialNumbers;
    for (int i = 0; i < kControllers; ++i) {
        answers << sim::DiscoveryAnswer(FloodDevice(i));
        serialNumbers << FloodDevice(i).serialNumber;
    }
    const int held = faults::CDiscoveryFlood::HeldByDefaultBuffer(answers);
    QVERIFY(held > 0);
    faults::CDiscoveryFlood flood(answers);
    QVERIFY(flood.Start());

    CLuLibClient window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QElapsedTimer clock;
    clock.start();
    window.FindAllControllers(true);
    const qint64 searchMs = clock.elapsed();
    QCOMPARE(flood.SentCount(), kControllers);

    // Each row is one of the answers, none twice.
    const int listed = test::Child<QTreeWidget>(window, "m_controllersTree")->topLevelItemCount();
    QSet<QString> seen;
    for (int i = 0; i < listed; ++i) {
        auto* row = static_cast<TTreeWidgetItem<lulib::ILuController>*>(
            test::Child<QTreeWidget>(window, "m_controllersTree")->topLevelItem(i));
        const QString serialNumber = QString::fromStdString(row->GetValue().GetSerialNumber());
        QVERIFY2(serialNumbers.contains(serialNumber), qPrintable(serialNumber));
        QVERIFY2(!seen.contains(serialNumber), qPrintable(serialNumber));
        seen << serialNumber;
        QCOMPARE(row->text(2), QStringLiteral("Flood %1").arg(serialNumber.mid(6).toInt(nullptr, 16)));
    }
    qInfo("%d of %d controllers in the tree after %lld ms; a socket with the default receive buffer holds %d "
          "(net.core.rmem_default %s, rmem_max %s)",
          listed, kControllers, searchMs, held, ReadSetting("/proc/sys/net/core/rmem_default").constData(),
          ReadSetting("/proc/sys/net/core/rmem_max").constData());
    // The library reads while they arrive: at least what the buffer alone holds.
    QVERIFY2(listed >= qMin(held, kControllers), qPrintable(QStringLiteral("%1 < %2").arg(listed).arg(held)));
    QVERIFY_WITHIN_BUDGET("the search", searchMs, kSearchWaitsMs);

    // Usable with that many rows: the last one selects and shows, a new search runs.
    QTreeWidgetItem* last = test::Child<QTreeWidget>(window, "m_controllersTree")->topLevelItem(listed - 1);
    test::Child<QTreeWidget>(window, "m_controllersTree")->setCurrentItem(last);
    QCOMPARE(test::Child<QLabel>(window, "m_userNameLabel")->text(), last->text(2));
    QVERIFY(test::Child<QPushButton>(window, "m_findButton")->isEnabled());
    QVERIFY(!window.grab().isNull());
    window.FindAllControllers(true);
    QVERIFY(test::Child<QPushButton>(window, "m_findButton")->isEnabled());
}

LULIB_CLIENT_TEST_MAIN(ClientSearchFloodFaultTest)
#include "ClientSearchFloodFaultTest.moc"
