// The client's building blocks: wrapper values, the callback bridge, the
// tree item, the address helpers and the find options dialog.
#include "CCallbackEventHandler.h"
#include "CallbackRegistry.h"
#include "ClientTestMain.h"
#include "ILuLibAPIInterface.h"
#include "IpAddress.h"
#include "TTreeWidgetItem.h"
#include "CFindDlg.h"
#include "WindowChild.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTreeWidget>

#include <thread>

using namespace lulib;
// The client's controller value (the C header has a type of the same name).
using Controller = lulib::ILuController;

// Lets std::string values be held in a QVariant and passed through the meta-type system, as queued
// signal arguments are.
Q_DECLARE_METATYPE(std::string)

class ClientBaseTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void noControllersGiveEmptyList();
    void controllerValuesCompareByHandle();
    void treeItemKeepsItsController();

    void eventsArriveInOrderInGuiThread();
    void logCodeAloneCarriesRecord();
    void secondRegistrationKeepsFirstReceiver();
    void unregisterLetsNextWindowRegister();

    void parseIpAddress_data();
    void parseIpAddress();
    void directedBroadcast();

    void findDialogMasks_data();
    void findDialogMasks();
    void findDialogCancelRestoresBoxes();
    void findDialogEscapeKeepsUnacceptedBoxes();

private:
    // What arrived in the GUI thread, in order.
    struct Received
    {
        QString kind;
        void* device = nullptr;
        EventMessage message;
    };

    void Record(const QString& kind, Controller device, const EventMessage& message = {});
    void ConnectRecorder(CCallbackEventHandler& handler);

    ILuLibAPIValue m_api;
    QList<Received> m_received;
};

// Each case starts from a freshly initialised library with an empty record list, so events from
// one case never count in the next.
void ClientBaseTest::init()
{
    InitLuLibAPI();
    m_api = GetLuLibAPI();
    QVERIFY(!m_api.IsNull());
    m_received.clear();
    // Queued connections copy their arguments, so the event and controller types must be
    // registered before any handler emits across threads.
    qRegisterMetaType<lulib::EventMessage>("lulib::EventMessage");
    qRegisterMetaType<lulib::ILuController>("lulib::ILuController");
}

// The callback is unregistered before the library exits, so the next case's handler can register:
// the library keeps a single receiver (see secondRegistrationKeepsFirstReceiver).
void ClientBaseTest::cleanup()
{
    m_api.UnregisterCallback();
    ExitLuLibAPI();
    // Dropping the value means no case can reach a handle from a library that has already exited.
    m_api = ILuLibAPIValue();
}

// A failed QCOMPARE here is recorded against the running case but only returns from Record, so
// that event is not appended and the later count check fails too.
void ClientBaseTest::Record(const QString& kind, Controller device, const EventMessage& message)
{
    // Slots must run in the GUI thread: the bridge queues them there.
    QCOMPARE(QThread::currentThread(), qApp->thread());
    // Only the raw handle is kept, so later compares against the address of a local int work
    // without the wrapper.
    m_received.append({kind, device.GetHandle(), message});
}

// The receiver context is this, so each lambda runs in the test object's thread even when the
// handler emits from another thread.
void ClientBaseTest::ConnectRecorder(CCallbackEventHandler& handler)
{
    connect(&handler, &CCallbackEventHandler::Connect, this,
            [this](Controller device) { Record(QStringLiteral("connect"), device); });
    connect(&handler, &CCallbackEventHandler::Disconnect, this,
            [this](Controller device) { Record(QStringLiteral("disconnect"), device); });
    connect(&handler, &CCallbackEventHandler::LogEventMessage, this,
            [this](Controller device, EventMessage message) { Record(QStringLiteral("log"), device, message); });
}

void ClientBaseTest::noControllersGiveEmptyList()
{
    // A freshly initialised library has searched nothing, so it lists no controllers, but it still
    // reports a version.
    QVERIFY(m_api.GetAllControllers().empty());
    QVERIFY(!m_api.GetAPIVersion().empty());
}

void ClientBaseTest::controllerValuesCompareByHandle()
{
    // The ints only give two distinct addresses; the wrapper compares these pointers and is null
    // when built from nothing.
    int a = 0, b = 0;
    QVERIFY(Controller(&a) == Controller(&a));
    QVERIFY(Controller(&a) != Controller(&b));
    QVERIFY(Controller().IsNull());
}

void ClientBaseTest::treeItemKeepsItsController()
{
    int handle = 0;
    QTreeWidget tree;
    // The row is parented to the tree, so the tree deletes it; column 1 holds the model text.
    auto* row = new TTreeWidgetItem<Controller>(&tree, {"10.77.0.10", "ENLU1", "Sim"}, Controller(&handle));
    QCOMPARE(tree.topLevelItemCount(), 1);
    // The template item is built with the plain item type 0.
    QCOMPARE(row->type(), 0);
    QCOMPARE(row->text(1), QStringLiteral("ENLU1"));
    QVERIFY(row->GetValue() == Controller(&handle));
}

void ClientBaseTest::eventsArriveInOrderInGuiThread()
{
    CCallbackEventHandler handler;
    ConnectRecorder(handler);
    // Registration must succeed, or no dispatch below reaches the handler.
    QVERIFY(m_api.RegisterCallback(handler.GetCallbackEvent()));
    int controller = 0;
    auto* api = static_cast<::ILuLibAPI*>(m_api.GetHandle());
    auto* device = reinterpret_cast<::ILuController*>(&controller);

    // The library calls back on its worker; this thread stands in for it,
    // and overwrites each record's texts right after the call returns.
    std::thread worker([&] {
        for (int i = 0; i < 20; ++i) {
            std::string text = "message " + std::to_string(i);
            // The second field becomes the message time and the fourth its code, as the checks
            // below compare them.
            lulib_EventMessage record{1, 1700000000 + i, 2, static_cast<uint32_t>(i), text.c_str(), "Controller"};
            DispatchCallbackEvent(api, i % 2 ? device : nullptr, LULIB_EVENT_LOG_MESSAGE, &record);
            // The text is overwritten once the call returns, so a handler that kept the pointer
            // instead of a copy would show "xxxxxxxxx" below.
            text.assign(text.size(), 'x');
        }
        lulib_EventMessage zero{};
        DispatchCallbackEvent(api, device, LULIB_EVENT_DISCONNECT, &zero);
    });
    // All 21 dispatches finish before the GUI thread runs its event loop. Queued deliveries then
    // run in the order they were posted while QTRY waits up to 5 s.
    worker.join();
    QTRY_COMPARE_WITH_TIMEOUT(m_received.size(), 21, 5000);
    for (int i = 0; i < 20; ++i) {
        QCOMPARE(m_received[i].kind, QStringLiteral("log"));
        QCOMPARE(QString::fromStdString(m_received[i].message.text), QStringLiteral("message %1").arg(i));
        QCOMPARE(m_received[i].message.source, std::string("Controller"));
        QCOMPARE(m_received[i].message.time, int64_t(1700000000 + i));
        QCOMPARE(m_received[i].message.code, uint32_t(i));
        QCOMPARE(m_received[i].device, i % 2 ? static_cast<void*>(&controller) : nullptr);
    }
    QCOMPARE(m_received[20].kind, QStringLiteral("disconnect"));
}

// Of the five dispatches, only the log with null texts and the marker reach the recorder. The
// unknown code, the missing record and the foreign handle are all dropped.
void ClientBaseTest::logCodeAloneCarriesRecord()
{
    CCallbackEventHandler handler;
    ConnectRecorder(handler);
    QVERIFY(m_api.RegisterCallback(handler.GetCallbackEvent()));
    auto* api = static_cast<::ILuLibAPI*>(m_api.GetHandle());
    lulib_EventMessage nullTexts{1, 0, 0, 0, nullptr, nullptr};
    DispatchCallbackEvent(api, nullptr, 7, &nullTexts);              // unknown code: ignored
    DispatchCallbackEvent(api, nullptr, LULIB_EVENT_LOG_MESSAGE, nullptr);
    // Null text pointers arrive as empty strings, as the last two checks show.
    DispatchCallbackEvent(api, nullptr, LULIB_EVENT_LOG_MESSAGE, &nullTexts);
    DispatchCallbackEvent(reinterpret_cast<::ILuLibAPI*>(&handler), nullptr, LULIB_EVENT_LOG_MESSAGE,
                          &nullTexts);                                 // no receiver for that handle
    // Events arrive in order: the next one, a marker, comes right after the record.
    lulib_EventMessage marker{1, 0, 0, 0, "marker", "test"};
    DispatchCallbackEvent(api, nullptr, LULIB_EVENT_LOG_MESSAGE, &marker);
    // The marker comes second, so the only earlier arrival, m_received[0], is the null-text
    // record.
    QTRY_COMPARE_WITH_TIMEOUT(m_received.size(), 2, 2000);
    QCOMPARE(m_received[1].message.text, std::string("marker"));
    QCOMPARE(m_received[0].message.text, std::string());
    QCOMPARE(m_received[0].message.source, std::string());
}

void ClientBaseTest::secondRegistrationKeepsFirstReceiver()
{
    CCallbackEventHandler first;
    CCallbackEventHandler second;
    ConnectRecorder(first);
    QVERIFY(m_api.RegisterCallback(first.GetCallbackEvent()));
    // The second registration is refused while the first stands, and events keep going to the
    // first handler only.
    QVERIFY(!m_api.RegisterCallback(second.GetCallbackEvent()));
    QSignalSpy secondSpy(&second, &CCallbackEventHandler::Disconnect);
    lulib_EventMessage zero{};
    DispatchCallbackEvent(static_cast<::ILuLibAPI*>(m_api.GetHandle()), nullptr, LULIB_EVENT_DISCONNECT, &zero);
    QTRY_COMPARE_WITH_TIMEOUT(m_received.size(), 1, 2000);
    QCOMPARE(secondSpy.count(), 0);
}

// After unregistering, the handler is destroyed. The first dispatch must reach no one, and only
// the dispatch after the next registration is recorded.
void ClientBaseTest::unregisterLetsNextWindowRegister()
{
    {
        CCallbackEventHandler gone;
        QVERIFY(m_api.RegisterCallback(gone.GetCallbackEvent()));
        QVERIFY(m_api.UnregisterCallback());
    }
    // The handler above no longer exists; nothing may reach it.
    lulib_EventMessage zero{};
    DispatchCallbackEvent(static_cast<::ILuLibAPI*>(m_api.GetHandle()), nullptr, LULIB_EVENT_DISCONNECT, &zero);
    CCallbackEventHandler next;
    ConnectRecorder(next);
    QVERIFY(m_api.RegisterCallback(next.GetCallbackEvent()));
    DispatchCallbackEvent(static_cast<::ILuLibAPI*>(m_api.GetHandle()), nullptr, LULIB_EVENT_DISCONNECT, &zero);
    QTRY_COMPARE_WITH_TIMEOUT(m_received.size(), 1, 2000);
}

// Each octet fills one byte, most significant first; a non-digit in the first three octets is
// skipped, and the fourth octet ends at the first non-digit.
void ClientBaseTest::parseIpAddress_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<uint>("address");
    QTest::newRow("dotted quad") << "10.0.0.7" << 0x0A000007u;
    QTest::newRow("first byte most significant") << "192.168.1.2" << 0xC0A80102u;
    QTest::newRow("fourth ends at non-digit") << "10.1.2.3:30313" << 0x0A010203u;
    // "1x0" reads as 10 because 'x' is skipped, and the space in the third octet is skipped too.
    QTest::newRow("other characters skipped in first three") << "1x0.0 .0.1" << 0x0A000001u;
    // Missing octets stay 0: "10.1" gives 0x0A010000.
    QTest::newRow("short text stops at its end") << "10.1" << 0x0A010000u;
    QTest::newRow("empty") << "" << 0u;
    QTest::newRow("mask") << "255.255.255.0" << 0xFFFFFF00u;
}

void ClientBaseTest::parseIpAddress()
{
    QFETCH(QString, text);
    QFETCH(uint, address);
    QCOMPARE(ParseIpAddress(text), address);
    // The round trip is checked only for clean dotted quads. The port, space and short rows would
    // not format back to their text, and the empty text has no dots.
    if (text.count(QLatin1Char('.')) == 3 && !text.contains(QLatin1Char(':')) && !text.contains(QLatin1Char(' ')))
        QCOMPARE(FormatIpAddress(address), text);
}

void ClientBaseTest::directedBroadcast()
{
    QCOMPARE(GetDirectedBroadcastAddress("10.0.0.7", "255.255.255.0"), QStringLiteral("10.0.0.255"));
    QCOMPARE(GetDirectedBroadcastAddress("172.16.5.9", "255.255.0.0"), QStringLiteral("172.16.255.255"));
}

// The rows show the mask as the sum of each checked box's part: 28 for Ethernet plus 1 for RS232
// gives 29 with both.
void ClientBaseTest::findDialogMasks_data()
{
    QTest::addColumn<bool>("ethernet");
    QTest::addColumn<bool>("rs232");
    QTest::addColumn<uint>("mask");
    QTest::newRow("both") << true << true << 29u;
    QTest::newRow("Ethernet only") << true << false << 28u;
    QTest::newRow("RS232 only") << false << true << 1u;
    QTest::newRow("neither") << false << false << 0u;
}

void ClientBaseTest::findDialogMasks()
{
    QFETCH(bool, ethernet);
    QFETCH(bool, rs232);
    QFETCH(uint, mask);
    CFindDlg dialog;
    QCOMPARE(dialog.objectName(), QStringLiteral("ui_CFindDlg"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Find Controllers"));
    QCOMPARE(dialog.size(), QSize(330, 353));
    // Both boxes start checked, so a new dialog reports 29 before any change.
    QVERIFY(test::Child<QCheckBox>(dialog, "m_ethernetCB")->isChecked()
            && test::Child<QCheckBox>(dialog, "m_rs232CB")->isChecked());
    QCOMPARE(dialog.GetConnectionType(), 29u);
    QCOMPARE(dialog.GetControllerModels(), QStringLiteral("LU1,LU6,ENLUX,HVLUX,ENLU4"));
    // The dialog is shown so that the Ok click accepts it and takes over the boxes' state.
    dialog.show();
    test::Child<QCheckBox>(dialog, "m_ethernetCB")->setChecked(ethernet);
    test::Child<QCheckBox>(dialog, "m_rs232CB")->setChecked(rs232);
    test::Child<QDialogButtonBox>(dialog, "m_buttonBox")->button(QDialogButtonBox::Ok)->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.GetConnectionType(), mask);
}

// Cancel puts the boxes back to their last accepted state, and the mask is unchanged.
void ClientBaseTest::findDialogCancelRestoresBoxes()
{
    CFindDlg dialog;
    dialog.show();
    test::Child<QCheckBox>(dialog, "m_rs232CB")->setChecked(false);
    test::Child<QDialogButtonBox>(dialog, "m_buttonBox")->button(QDialogButtonBox::Cancel)->click();
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(test::Child<QCheckBox>(dialog, "m_rs232CB")->isChecked());
    QCOMPARE(dialog.GetConnectionType(), 29u);
}

void ClientBaseTest::findDialogEscapeKeepsUnacceptedBoxes()
{
    CFindDlg dialog;
    dialog.show();
    // The key goes to the dialog only after it is on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    test::Child<QCheckBox>(dialog, "m_ethernetCB")->setChecked(false);
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    // Escape rejects without putting the box back; the mask still comes from the last accepted
    // state, so it stays 29.
    QVERIFY(!test::Child<QCheckBox>(dialog, "m_ethernetCB")->isChecked());
    QCOMPARE(dialog.GetConnectionType(), 29u);
}

LULIB_CLIENT_TEST_MAIN(ClientBaseTest)
#include "ClientBaseTest.moc"
