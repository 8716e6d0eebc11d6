// The Log tab under a flood of device messages: the real library reads a
// reply that carries thousands of them, and the view keeps up without
// freezing the window, showing what a full redraw would show.
#include "CEventLoopGapMeter.h"
#include "ClientSimFixture.h"
#include "ClientTestMain.h"
#include "DescriptionPages.h"
#include "WindowChild.h"

#include <QTemporaryDir>

using namespace lulib;

class ClientLogFloodTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void floodOfQueuedMessagesKeepsWindowResponsive();
    void followedViewMatchesFullRedraw();

private:
    QStringList ViewTexts() const;

    std::unique_ptr<sim::CNetworkProtocolSim> m_device;
    std::unique_ptr<CLuLibClient> m_window;
    QTemporaryDir m_programDir;   // no "defs" near it
};

void ClientLogFloodTest::init()
{
    SetPageSearchStart(m_programDir.path());
    Modal().exec = [](QDialog*) { return int(QDialog::Accepted); };
    test::AnswerBoxesWithYes(nullptr);
    m_device = std::make_unique<sim::CNetworkProtocolSim>(sim::MakeNetworkDevice(0));
    QVERIFY(m_device->Start());
    m_window = std::make_unique<CLuLibClient>();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QVERIFY(test::FindAndConnect(*m_window, m_device->Identity().serialNumber));
    test::Child<QTabWidget>(*m_window, "m_tabWidget")->setCurrentIndex(3);
}

void ClientLogFloodTest::cleanup()
{
    m_window.reset();
    m_device.reset();
    ResetModal();
    SetPageSearchStart(QString());
}

QStringList ClientLogFloodTest::ViewTexts() const
{
    QStringList texts;
    for (int i = 0; i < test::Child<QTreeWidget>(*m_window, "m_logList")->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = test::Child<QTreeWidget>(*m_window, "m_logList")->topLevelItem(i);
        texts << QStringList{row->text(0), row->text(1), row->text(2), row->text(3)}.join(QLatin1Char('|'));
    }
    return texts;
}

void ClientLogFloodTest::floodOfQueuedMessagesKeepsWindowResponsive()
{
    CLuLibClient& w = *m_window;
    // 10,000 messages, the last of another kind, so the newest row is known.
    QList<QByteArray> lines;
    for (int i = 0; i < 9999; ++i)
        lines << (i % 2 ? "XL#2#4#0#0" : "XL#1#1004#12#34");
    lines << "XL#3#1016#7#7";
    m_device->InjectLines("RA", lines);

    test::CEventLoopGapMeter meter;
    test::Child<QPushButton>(w, "m_readButton")->click();
    QVERIFY(test::WaitForIdle(w, 60000));
    const auto& log = w.GetControllerLogs().front();
    // The read's end can come before its last queued messages.
    QTRY_VERIFY_WITH_TIMEOUT(!log.messages.isEmpty()
                                 && QString::fromStdString(log.messages.last().text)
                                        == test::Child<QTreeWidget>(w, "m_logList")->topLevelItem(0)->text(3),
                             30000);
    meter.Stop();

    QCOMPARE(log.messages.size(), 500);
    QCOMPARE(test::Child<QTreeWidget>(w, "m_logList")->topLevelItemCount(), 500);
    // Drawing each message again froze the window for minutes; the bound is
    // loose for a loaded machine.
    QVERIFY2(meter.LongestGapMs() < 5000, qPrintable(QString::number(meter.LongestGapMs())));
    const QStringList followed = ViewTexts();
    w.OnLogPriorityChanged(0);   // a full redraw
    QCOMPARE(ViewTexts(), followed);
    QVERIFY(test::Child<QPushButton>(w, "m_readButton")->isEnabled());
}

void ClientLogFloodTest::followedViewMatchesFullRedraw()
{
    CLuLibClient& w = *m_window;
    const lulib::ILuController selected = w.GetSelectedController();
    test::Child<QComboBox>(w, "m_logPriorityBox")->setCurrentText(QStringLiteral("Warning"));
    // Past the limit, so shown and hidden messages drop off the bottom.
    for (int i = 0; i < 700; ++i)
        test::LogMessage(w, i % 5 == 0 ? lulib::ILuController() : selected, uint32_t(i % 4), QStringLiteral("message %1").arg(i));
    const QStringList followed = ViewTexts();
    QVERIFY(!followed.isEmpty());
    QVERIFY(followed.front().endsWith(QLatin1String("message 699")));
    w.OnLogPriorityChanged(0);
    QCOMPARE(ViewTexts(), followed);
    // Back to "Info": every kept message shows again, newest first.
    test::Child<QComboBox>(w, "m_logPriorityBox")->setCurrentText(QStringLiteral("Info"));
    QCOMPARE(test::Child<QTreeWidget>(w, "m_logList")->topLevelItemCount(), 500);
    QVERIFY(test::Child<QTreeWidget>(w, "m_logList")->topLevelItem(499)->text(3) == QStringLiteral("message 200"));
}

LULIB_CLIENT_TEST_MAIN(ClientLogFloodTest)
#include "ClientLogFloodTest.moc"
