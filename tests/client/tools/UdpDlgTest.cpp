// The raw console against sockets and simulated serial devices in the
// test's private network namespace: datagrams out (the limited broadcast
// sent once) and in (device text shown as plain text), the serial request
// with its answer as the device saw it, a silent port and a late answer, no
// second send while one runs, port names told apart by their end, and a
// socket the system refuses named in the received box.
#include "CNoFreeUdpPort.h"
#include "ClientTestMain.h"
#include "TimeBound.h"
#include "CUdpDlg.h"
#include "WindowChild.h"

#include "sim/CSerialDeviceSim.h"
#include "sim/PrivateNetwork.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QProxyStyle>
#include <QStyleOptionComboBox>
#include <QTimer>
#include <QUdpSocket>

#include <chrono>
#include <memory>
#include <thread>

using namespace lulib;

namespace {

// The port the test's own sockets listen on. The broadcast case uses the next port up.
constexpr quint16 kListenPort = 40311;

// A device on a serial line that answers the console's requests as told.
class CConsoleDeviceSim : public sim::CSerialDeviceSim
{
public:
    // Silent never answers a request line. LateInTwoParts splits its answer over two writes that
    // are apart in time.
    enum class Mode { Answer, Silent, LateInTwoParts };
    explicit CConsoleDeviceSim(Mode mode) : m_mode(mode) {}
    ~CConsoleDeviceSim() override { Stop(); }

protected:
    // Called for each line the console writes. A "-" line is echoed as "-\r" before the mode is
    // looked at, so only request lines get the mode's answer.
    QByteArray AnswerLine(const QByteArray& line) override
    {
        if (line == "-")
            return "-\r";
        switch (m_mode) {
        case Mode::Answer:
            return "P#<i>ok</i>\r";
        case Mode::Silent:
            // An empty answer sends nothing back, so the console sees no reply and writes the
            // request again.
            return QByteArray();
        case Mode::LateInTwoParts:
            // After the console's first pause, and with a gap inside.
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            // "late " goes out at once through Send, and the returned "answer\r" follows 40 ms
            // later. The console therefore has to join two separate arrivals into one answer.
            Send("late ");
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
            return "answer\r";
        }
        // Reached only when m_mode holds a value outside the enum.
        return QByteArray();
    }

private:
    const Mode m_mode;
};

// Records the text a combo box's label is drawn with, and the room for it.
class CComboLabelRecorder : public QProxyStyle
{
public:
    // drawnText and room keep only the values from the latest label drawing. They are mutable
    // because drawControl is const.
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        if (element == CE_ComboBoxLabel) {
            if (const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option)) {
                drawnText = combo->currentText;
                // room is the width of the edit field, the space the label text has to fit into.
                room = subControlRect(CC_ComboBox, combo, SC_ComboBoxEditField, widget).width();
            }
        }
        // The drawing itself still goes to the base style, so the box looks as usual.
        QProxyStyle::drawControl(element, option, painter, widget);
    }

    mutable QString drawnText;
    mutable int room = 0;
};

// Returns as soon as the condition holds, the events processed meanwhile.
bool WaitFor(const std::function<bool()>& condition, int timeoutMs)
{
    // qWaitFor keeps the event loop running while it waits, so the dialog's sockets and the test's
    // sockets are served in the meantime. It returns false on timeout.
    return QTest::qWaitFor(condition, timeoutMs);
}

} // namespace

class UdpDlgTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void formAndPortList();
    void datagramAndAnswersAsPlainText();
    void limitedBroadcastLeavesOnce();
    void serialRequestWithAnswer();
    void silentPortFailsAfterThreeWrites();
    void lateAnswerIsShownWhole();
    void noPortsNothingHappens();
    void secondClickDuringSerialSendStartsNothing();
    void portBoxShowsTheEndOfLongNames();
    void refusedSocketIsNamed();

private:
    // Runs one serial send to a device in the given mode; the device's lines.
    QList<QByteArray> SendToDevice(CConsoleDeviceSim::Mode mode, QString* received, qint64* elapsedMs = nullptr,
                                   double timeScale = 1.0);
};

void UdpDlgTest::initTestCase()
{
    QString reason;
    // The whole suite stops here outside the private network namespace, with reason telling why.
    QVERIFY2(sim::InPrivateNetwork(&reason), qPrintable(reason));
    // A namespace with only lo has no route for the limited broadcast.
    QProcess::execute(QStringLiteral("ip"), {"route", "add", "255.255.255.255/32", "dev", "lo"});
}

void UdpDlgTest::formAndPortList()
{
    // Two simulated devices give two port names, and the box is expected to list them in the order
    // the scoped list was given.
    CConsoleDeviceSim first(CConsoleDeviceSim::Mode::Answer);
    CConsoleDeviceSim second(CConsoleDeviceSim::Mode::Answer);
    QVERIFY(first.Start() && second.Start());
    sim::CScopedSerialPortList ports({&first, &second});
    // The field shows the address given to the constructor, while the UDP port field starts at
    // 30311.
    CUdpDlg console(nullptr, QStringLiteral("10.77.0.255"));
    QCOMPARE(console.windowTitle(), QStringLiteral("UDP Sending Dialog"));
    QCOMPARE(console.size(), QSize(675, 561));
    QCOMPARE(test::Child<QLineEdit>(console, "m_address")->text(), QStringLiteral("10.77.0.255"));
    QCOMPARE(test::Child<QLineEdit>(console, "m_port")->text(), QStringLiteral("30311"));
    QCOMPARE(test::Child<lulib::CLeftElidedComboBox>(console, "m_portList")->count(), 2);
    QCOMPARE(test::Child<lulib::CLeftElidedComboBox>(console, "m_portList")->itemText(0), first.PortName());
    QCOMPARE(test::Child<lulib::CLeftElidedComboBox>(console, "m_portList")->itemText(1), second.PortName());
    QVERIFY(test::Child<QTextEdit>(console, "m_received")->isReadOnly());
    // The ports stay closed until a send.
    QCOMPARE(first.ReceivedBytes(), QByteArray());
}

void UdpDlgTest::datagramAndAnswersAsPlainText()
{
    // The device side is a plain socket bound to the first simulated address at the listen port.
    QUdpSocket device;
    QVERIFY(device.bind(sim::SimAddress(0), kListenPort));
    CUdpDlg console(nullptr, sim::SimAddress(0).toString());
    test::Child<QLineEdit>(console, "m_port")->setText(QString::number(kListenPort));
    test::Child<QTextEdit>(console, "m_message")->setPlainText(QStringLiteral("Brivona#D"));
    test::Child<QPushButton>(console, "m_sendButton")->click();
    QVERIFY(WaitFor([&] { return device.hasPendingDatagrams(); }, 3000));
    QByteArray request(int(device.pendingDatagramSize()), '\0');
    QHostAddress sender;
    quint16 senderPort = 0;
    // sender and senderPort catch the console's own socket, so the answers below go back to the
    // dialog.
    device.readDatagram(request.data(), request.size(), &sender, &senderPort);
    QCOMPARE(request, QByteArray("Brivona#D"));

    // Two answers together: four paragraphs, device text never markup.
    device.writeDatagram(QByteArray("<b>VV#Brivona</b>\0tail", 23), sender, senderPort);
    device.writeDatagram(QByteArray("<img src=\"x\">"), sender, senderPort);
    // Each answer is shown under a header that names the address and port it came from.
    const QString from = QStringLiteral("[Received from IP Address:10.77.0.10, UDP Port:%1]").arg(kListenPort);
    // The first answer's bytes after its NUL ("tail") are missing from the expected text, so the
    // shown answer stops at the NUL.
    const QString expected = from + "\n<b>VV#Brivona</b>\n" + from + "\n<img src=\"x\">";
    QVERIFY(WaitFor([&] { return test::Child<QTextEdit>(console, "m_received")->toPlainText() == expected; }, 3000));
    // The plain text matches and the HTML lacks a literal "<b>VV". Together these show the tags
    // were escaped rather than rendered.
    QVERIFY(!test::Child<QTextEdit>(console, "m_received")->toHtml().contains(QStringLiteral("<b>VV")));

    test::Child<QPushButton>(console, "m_clearRecievedWindow")->click();
    QVERIFY(test::Child<QTextEdit>(console, "m_received")->toPlainText().isEmpty());
    // An address the mask cannot hold is not sent anywhere: the next send,
    // to the device again, is the first datagram it gets.
    test::Child<QLineEdit>(console, "m_address")->setText(QStringLiteral("10.77.0.300"));
    test::Child<QPushButton>(console, "m_sendButton")->click();
    test::Child<QLineEdit>(console, "m_address")->setText(sim::SimAddress(0).toString());
    test::Child<QTextEdit>(console, "m_message")->setPlainText(QStringLiteral("marker"));
    test::Child<QPushButton>(console, "m_sendButton")->click();
    QVERIFY(WaitFor([&] { return device.hasPendingDatagrams(); }, 3000));
    QByteArray next(int(device.pendingDatagramSize()), '\0');
    device.readDatagram(next.data(), next.size());
    QCOMPARE(next, QByteArray("marker"));
}

void UdpDlgTest::limitedBroadcastLeavesOnce()
{
    QUdpSocket listener;
    QVERIFY(listener.bind(QHostAddress::AnyIPv4, kListenPort + 1));
    CUdpDlg console(nullptr, QStringLiteral("255.255.255.255"));
    test::Child<QLineEdit>(console, "m_port")->setText(QString::number(kListenPort + 1));
    test::Child<QTextEdit>(console, "m_message")->setPlainText(QStringLiteral("hello all"));
    test::Child<QPushButton>(console, "m_sendButton")->click();
    QVERIFY(WaitFor([&] { return listener.hasPendingDatagrams(); }, 3000));
    // A second message marks the end of the first one's copies.
    test::Child<QTextEdit>(console, "m_message")->setPlainText(QStringLiteral("marker"));
    test::Child<QPushButton>(console, "m_sendButton")->click();
    QList<QByteArray> datagrams;
    // Reads until the marker arrives, or until 3 s pass with nothing pending. A second copy of
    // "hello all" would arrive before the marker and break the comparison below.
    while (!datagrams.contains("marker") && WaitFor([&] { return listener.hasPendingDatagrams(); }, 3000)) {
        QByteArray datagram(int(listener.pendingDatagramSize()), '\0');
        listener.readDatagram(datagram.data(), datagram.size());
        datagrams.append(datagram);
    }
    QCOMPARE(datagrams, (QList<QByteArray> {"hello all", "marker"}));
}

// The first entry of the returned list is the simulated port's name, and the rest are the lines
// the device received. If the device fails to start, the single entry says so, and any caller's
// comparison then fails on it.
QList<QByteArray> UdpDlgTest::SendToDevice(CConsoleDeviceSim::Mode mode, QString* received, qint64* elapsedMs,
                                           double timeScale)
{
    CConsoleDeviceSim device(mode);
    if (!device.Start())
        return {"device did not start"};
    sim::CScopedSerialPortList ports({&device});
    CUdpDlg console(nullptr, QStringLiteral("255.255.255.255"));
    // 1.0 keeps the console's pauses and waits as they are. The silent case passes 0.1 to shorten
    // them tenfold.
    console.SetTimeScale(timeScale);
    test::Child<QTextEdit>(console, "m_message")->setPlainText(QStringLiteral("RV"));
    QElapsedTimer clock;
    clock.start();
    // The click returns only after the whole serial send has run. So elapsed covers the whole
    // send, and the received text is already final when it is read next.
    test::Child<QPushButton>(console, "m_sendtoSerial")->click();
    if (elapsedMs)
        *elapsedMs = clock.elapsed();
    *received = test::Child<QTextEdit>(console, "m_received")->toPlainText();
    // The closing "-" may still be on its way to the device.
    device.WaitForLine("-", mode == CConsoleDeviceSim::Mode::Silent ? 0 : 1000);
    QList<QByteArray> lines = device.ReceivedLines().Entries();
    // The port name goes in front of the lines so callers can build the expected "Recieved from
    // <port>" text after the device is gone.
    lines.prepend(device.PortName().toUtf8());
    return lines;
}

void UdpDlgTest::serialRequestWithAnswer()
{
    QString received;
    const QList<QByteArray> lines = SendToDevice(CConsoleDeviceSim::Mode::Answer, &received);
    // The request "RV" reaches the device as "&RV", followed by the closing "-".
    QCOMPARE(lines.mid(1), QList<QByteArray>({"&RV", "-"}));
    QCOMPARE(received.trimmed(), "Recieved from " + QString::fromUtf8(lines.first()) + ": P#<i>ok</i>");
}

void UdpDlgTest::silentPortFailsAfterThreeWrites()
{
    QString received;
    qint64 elapsed = 0;
    // Three writes, each followed by a pause of 100 ms and a wait of 1 s,
    // shortened tenfold.
    const QList<QByteArray> lines = SendToDevice(CConsoleDeviceSim::Mode::Silent, &received, &elapsed, 0.1);
    // Three "&RV" lines and no "-": the request is written three times, and no closing line
    // follows the failure.
    QCOMPARE(lines.mid(1), QList<QByteArray>({"&RV", "&RV", "&RV"}));
    QCOMPARE(received, QStringLiteral("Send failed."));
    // At scale 0.1 each write costs 10 ms of pause and 100 ms of wait, so three writes take at
    // least 330 ms. The check asks only for 3 × 100 = 300 ms.
    QVERIFY_AT_LEAST_WAIT("the console's send", elapsed, 3 * 100);
}

void UdpDlgTest::lateAnswerIsShownWhole()
{
    QString received;
    // The device's 400 ms delay puts the answer after the console's first pause, and split in two.
    // The expected text is both parts joined.
    const QList<QByteArray> lines = SendToDevice(CConsoleDeviceSim::Mode::LateInTwoParts, &received);
    QCOMPARE(lines.mid(1), QList<QByteArray>({"&RV", "-"}));
    QCOMPARE(received.trimmed(), "Recieved from " + QString::fromUtf8(lines.first()) + ": late answer");
}

void UdpDlgTest::noPortsNothingHappens()
{
    // An empty scoped list leaves the box with no ports. A serial send then writes nothing at all
    // to the received window.
    sim::CScopedSerialPortList ports(QStringList{});
    CUdpDlg console(nullptr, QStringLiteral("255.255.255.255"));
    QCOMPARE(test::Child<lulib::CLeftElidedComboBox>(console, "m_portList")->count(), 0);
    test::Child<QPushButton>(console, "m_sendtoSerial")->click();
    QVERIFY(test::Child<QTextEdit>(console, "m_received")->toPlainText().isEmpty());
}

void UdpDlgTest::secondClickDuringSerialSendStartsNothing()
{
    CConsoleDeviceSim device(CConsoleDeviceSim::Mode::Answer);
    QVERIFY(device.Start());
    sim::CScopedSerialPortList ports({&device});
    CUdpDlg console(nullptr, QStringLiteral("255.255.255.255"));
    // The window is shown so the focus, mouse and key events below reach a visible window.
    console.show();
    test::Child<QTextEdit>(console, "m_message")->setPlainText(QStringLiteral("RV"));
    // The focus is placed here so the last check can tell whether the send hands it back.
    test::Child<QPushButton>(console, "m_sendtoSerial")->setFocus();
    // Runs in the send's first pause, where the window handles its events.
    bool ranDuringSend = false;
    bool buttonsEnabledDuringSend = true;
    // A zero timer fires at the first event processing, which is the send's first pause. From
    // there it tries a second send three ways: click(), a mouse click and Space.
    QTimer::singleShot(0, &console, [&]() {
        ranDuringSend = true;
        buttonsEnabledDuringSend = test::Child<QPushButton>(console, "m_sendtoSerial")->isEnabled()
                                   || test::Child<QPushButton>(console, "m_sendButton")->isEnabled();
        test::Child<QPushButton>(console, "m_sendtoSerial")->click();
        QTest::mouseClick(test::Child<QPushButton>(console, "m_sendtoSerial"), Qt::LeftButton);
        QTest::keyClick(test::Child<QPushButton>(console, "m_sendtoSerial"), Qt::Key_Space);
    });
    test::Child<QPushButton>(console, "m_sendtoSerial")->click();
    QVERIFY(ranDuringSend);
    QCOMPARE(test::Child<QTextEdit>(console, "m_received")->toPlainText().trimmed(),
             "Recieved from " + device.PortName() + QStringLiteral(": P#<i>ok</i>"));
    device.WaitForLine("-", 1000);
    // Only one "&RV" arrived, so none of the three attempts during the send started another one.
    QCOMPARE(device.ReceivedLines().Entries(), QList<QByteArray>({"&RV", "-"}));
    // Both send buttons were disabled while the serial send ran.
    QVERIFY(!buttonsEnabledDuringSend);
    // Usable again, the focus back where the keyboard left it.
    QVERIFY(test::Child<QPushButton>(console, "m_sendtoSerial")->isEnabled()
            && test::Child<QPushButton>(console, "m_sendButton")->isEnabled());
    QCOMPARE(console.focusWidget(), test::Child<QPushButton>(console, "m_sendtoSerial"));
}

void UdpDlgTest::portBoxShowsTheEndOfLongNames()
{
    // Three ports in one long folder differ only at their end.
    const QString folder = QStringLiteral("/tmp/an-installation-in-a-rather-long-folder/serial-ports");
    // The three names share the folder and differ only in their last part. A box that cut off the
    // end of a name would show them all alike.
    const QStringList names = {folder + "/lu1", folder + "/lu6", folder + "/hvlux"};
    sim::CScopedSerialPortList ports(names);
    CComboLabelRecorder recorder;   // outlives the box that uses it
    CUdpDlg console(nullptr, QStringLiteral("255.255.255.255"));
    // Only the port box gets the recording style, so drawnText and room come from its label alone.
    test::Child<lulib::CLeftElidedComboBox>(console, "m_portList")->setStyle(&recorder);
    console.show();
    QCOMPARE(test::Child<lulib::CLeftElidedComboBox>(console, "m_portList")->count(), names.size());
    QStringList shown;
    for (int i = 0; i < names.size(); ++i) {
        test::Child<lulib::CLeftElidedComboBox>(console, "m_portList")->setCurrentIndex(i);
        // grab paints the box off screen, which runs drawControl for the current item's label.
        test::Child<lulib::CLeftElidedComboBox>(console, "m_portList")->grab();
        const QString& text = recorder.drawnText;
        const int width =
            test::Child<lulib::CLeftElidedComboBox>(console, "m_portList")->fontMetrics().horizontalAdvance(text);
        // The drawn text must end with the part of the name after the folder. Measured in the
        // box's own font, it must also fit the edit field's width.
        QVERIFY2(text.endsWith(names[i].mid(folder.size())) && width <= recorder.room,
                 qPrintable(QStringLiteral("'%1' is %2 px in %3 px").arg(text).arg(width).arg(recorder.room)));
        // The tool tip keeps the full name.
        QCOMPARE(test::Child<lulib::CLeftElidedComboBox>(console, "m_portList")->toolTip(), names[i]);
        shown.append(text);
    }
    // Three entries left after removing duplicates means each port was shown with a distinct text.
    shown.removeDuplicates();
    QCOMPARE(shown.size(), names.size());
}

void UdpDlgTest::refusedSocketIsNamed()
{
    sim::CScopedSerialPortList ports(QStringList{});
    // console outlives the inner scope, and only its construction happens while no UDP port is
    // free.
    std::unique_ptr<CUdpDlg> console;
    {
        test::CNoFreeUdpPort noPort;
        QVERIFY(noPort.IsActive());
        // The dialog opens its socket while it is being built, so the failure text is written
        // here. Freeing the ports afterwards leaves that text as it is.
        console = std::make_unique<CUdpDlg>(nullptr, QStringLiteral("255.255.255.255"));
    }
    const QString text = test::Child<QTextEdit>(*console, "m_received")->toPlainText();
    // Only the wording around the parentheses is checked, whatever reason the system gives inside
    // them.
    QVERIFY2(text.startsWith(QLatin1String("Could not open the UDP socket (")), qPrintable(text));
    QVERIFY2(text.endsWith(QLatin1String("): no datagram can be sent or received.")), qPrintable(text));
}

LULIB_CLIENT_TEST_MAIN(UdpDlgTest)
#include "UdpDlgTest.moc"
