// Hostile devices against the tool dialogs, in process against the real
// library inside a private network namespace: the raw console's received
// box fed markup, control characters, invalid UTF-8, NUL bytes and ten
// thousand characters over UDP and a serial line; the set-address command
// answered with noise, a wrong confirmation or a flood. Each ends with the
// text shown literally, the dialog's own message, and the dialog usable.
#include "ClientTestMain.h"
#include "CSetDeviceIpDlg.h"
#include "CUdpDlg.h"
#include "CModalRecorder.h"
#include "CScopedLibrary.h"

#include "CHostileUdpResponder.h"
#include "PlainDocument.h"
#include "WindowChild.h"

#include "sim/CNetworkProtocolSim.h"
#include "sim/CSerialDeviceSim.h"
#include "sim/NetworkDeviceIdentity.h"
#include "sim/PrivateNetwork.h"

#include <QNetworkDatagram>
#include <QPushButton>
#include <QUdpSocket>

#include <algorithm>
#include <memory>

using namespace lulib;
using lulib::test::CHostileUdpResponder;
using lulib::test::CModalRecorder;
using lulib::test::DocumentIsPlain;
using lulib::test::CScopedLibrary;
using Controller = lulib::ILuController;

namespace {

constexpr quint16 kConsolePort = 40411;
constexpr quint16 kSetAddressPort = 30311;
const QString kSetAddressFailure = QStringLiteral("Can not set new address to controller!");
// The console's pauses and its wait for the end of a serial answer (100 ms
// of quiet), shortened fourfold: the device answers at once, in one piece.
const double kConsoleTimeScale = 0.25;

// Every hostile text carries this mark, so its place in the box is found.
const QByteArray kMark = "HOSTILE";

QByteArray LongText()
{
    QByteArray text = kMark;
    while (text.size() < 10000)
        text += "<b>x</b>";
    return text.left(10000);
}

// The texts a hostile device sends, as raw bytes: a QString could not carry
// invalid UTF-8 or a NUL.
QList<QPair<QByteArray, QByteArray>> HostileTexts()
{
    return {
        {"markup", kMark + "<b>bold</b><a href=\"x\">link</a><img src=\"x.png\"><h1>big</h1>"},
        {"html document", "<html><body><p style=\"color:red\"><b>" + kMark + "</b></p></body></html>"},
        {"control characters", kMark + QByteArray("\x01\x07\x08\x1b[31m\t\x7f\r\n<u>under</u>\x0c")},
        {"invalid UTF-8", kMark + QByteArray("\xff\xfe\xc3\x28\xe2\x82<i>\xf0\x9f\x98")},
        {"NUL bytes", kMark + QByteArray("<s>a\0<b>hidden</b>\0b", 21)},
        {"ten thousand characters", LongText()},
    };
}

QString WithoutLineEnds(QString text)
{
    return text.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
}

// A serial device that answers every console request with the given bytes.
class CHostileAnswerSim : public sim::CSerialDeviceSim
{
public:
    explicit CHostileAnswerSim(const QByteArray& answer) : m_answer(answer) {}
    ~CHostileAnswerSim() override { Stop(); }

protected:
    QByteArray AnswerLine(const QByteArray& line) override
    {
        if (line == "-")
            return QByteArray();
        return m_answer;
    }

private:
    const QByteArray m_answer;
};

QByteArray Noise(int size, int seed)
{
    QByteArray noise;
    for (int i = 0; i < size; ++i)
        noise.append(char((i * 37 + seed * 11) % 256));
    return noise.replace("Brivona", "xxxxxxx");
}

} // namespace

class ClientToolDialogsFaultTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void consoleShowsHostileDatagramsAsText();
    void consoleShowsHostileSerialAnswersAsText_data();
    void consoleShowsHostileSerialAnswersAsText();
    void setAddressGarbageIsAFailure_data();
    void setAddressGarbageIsAFailure();
};

void ClientToolDialogsFaultTest::initTestCase()
{
    QString reason;
    QVERIFY2(sim::InPrivateNetwork(&reason), qPrintable(reason));
}

void ClientToolDialogsFaultTest::consoleShowsHostileDatagramsAsText()
{
    QUdpSocket device;
    QVERIFY(device.bind(sim::SimAddress(0), kConsolePort));
    CUdpDlg console(nullptr, sim::SimAddress(0).toString());
    console.show();
    test::Child<QLineEdit>(console, "m_port")->setText(QString::number(kConsolePort));
    test::Child<QTextEdit>(console, "m_message")->setPlainText(QStringLiteral("Brivona#D"));
    test::Child<QPushButton>(console, "m_sendButton")->click();
    QTRY_VERIFY_WITH_TIMEOUT(device.hasPendingDatagrams(), 3000);
    const QNetworkDatagram request = device.receiveDatagram();

    for (const auto& [name, text] : HostileTexts()) {
        test::Child<QPushButton>(console, "m_clearRecievedWindow")->click();
        device.writeDatagram(text, request.senderAddress(), quint16(request.senderPort()));
        // Up to a NUL the bytes are shown one character each, as sent.
        const qsizetype end = text.indexOf('\0');
        const QString shown = QString::fromLatin1(end < 0 ? text : text.left(end));
        QTRY_VERIFY2_WITH_TIMEOUT(test::Child<QTextEdit>(console, "m_received")->toPlainText().contains(kMark),
                                  name.constData(), 3000);
        const QString plain = test::Child<QTextEdit>(console, "m_received")->toPlainText();
        // The box's paragraphs split only where the device sent a line end.
        QVERIFY2(WithoutLineEnds(plain).endsWith(WithoutLineEnds(shown)), qPrintable(name + ": " + plain.right(120)));
        QString why;
        QVERIFY2(DocumentIsPlain(*test::Child<QTextEdit>(console, "m_received")->document(), &why),
                 qPrintable(name + ": " + why));
    }

    // Still usable: the next request leaves, the box clears.
    test::Child<QPushButton>(console, "m_sendButton")->click();
    QTRY_VERIFY_WITH_TIMEOUT(device.hasPendingDatagrams(), 3000);
    QCOMPARE(device.receiveDatagram().data(), QByteArray("Brivona#D"));
    test::Child<QPushButton>(console, "m_clearRecievedWindow")->click();
    QVERIFY(test::Child<QTextEdit>(console, "m_received")->toPlainText().isEmpty());
}

void ClientToolDialogsFaultTest::consoleShowsHostileSerialAnswersAsText_data()
{
    QTest::addColumn<QByteArray>("answer");
    for (const auto& [name, text] : HostileTexts())
        QTest::newRow(name.constData()) << text;
}

void ClientToolDialogsFaultTest::consoleShowsHostileSerialAnswersAsText()
{
    QFETCH(QByteArray, answer);
    CHostileAnswerSim device(answer + '\r');
    QVERIFY(device.Start());
    sim::CScopedSerialPortList ports({&device});
    CUdpDlg console(nullptr, QStringLiteral("255.255.255.255"));
    console.SetTimeScale(kConsoleTimeScale);
    console.show();
    test::Child<QTextEdit>(console, "m_message")->setPlainText(QStringLiteral("RV"));
    test::Child<QPushButton>(console, "m_sendtoSerial")->click();
    const QString plain = test::Child<QTextEdit>(console, "m_received")->toPlainText();
    const QString from = QStringLiteral("Recieved from ") + device.PortName() + QStringLiteral(": ");
    QVERIFY2(plain.startsWith(from) && plain.contains(kMark), qPrintable(plain.left(200)));
    QString why;
    QVERIFY2(DocumentIsPlain(*test::Child<QTextEdit>(console, "m_received")->document(), &why), qPrintable(why));
    // The device saw the request, and the closing "-" after its answer.
    QVERIFY(device.WaitForLine("-", 2000));
    QCOMPARE(device.ReceivedLines().Entries().first(), QByteArray("&RV"));

    // A second send on the same port still works.
    device.ClearReceived();
    test::Child<QPushButton>(console, "m_sendtoSerial")->click();
    QVERIFY(device.WaitForLine("-", 2000));
    QCOMPARE(test::Child<QTextEdit>(console, "m_received")->document()->blockCount() >= 2, true);
}

void ClientToolDialogsFaultTest::setAddressGarbageIsAFailure_data()
{
    QTest::addColumn<QList<QByteArray>>("answers");
    QList<QByteArray> flood;
    for (int i = 0; i < 1000; ++i)
        flood.append(Noise(64 + i % 200, i));
    QTest::newRow("noise") << QList<QByteArray> {Noise(300, 1), QByteArray(1, '\0'), QByteArray()};
    QTest::newRow("wrong confirmation")
        << QList<QByteArray> {"Brivonx#I#1", "BRIVONA", "brivona", "Briv", "ona", "<b>Brivon</b>a"};
    QTest::newRow("markup and control characters")
        << QList<QByteArray> {"<b>OK</b>", "\x1b[32mSUCCESS\r\n", QByteArray("\xff\xfe\0Briv", 7)};
    QTest::newRow("flood") << flood;
}

void ClientToolDialogsFaultTest::setAddressGarbageIsAFailure()
{
    QFETCH(QList<QByteArray>, answers);
    // The device hears the command but leaves the answer to the responder
    // beside it: every set-address command gets the garbage.
    sim::CNetworkControllerSim::Options onlyHears;
    onlyHears.takeNewSettings = false;
    sim::CNetworkProtocolSim device(sim::MakeNetworkDevice(0), onlyHears);
    QVERIFY(device.Start());
    CHostileUdpResponder responder(QHostAddress::AnyIPv4, kSetAddressPort, [answers](const QByteArray& request) {
        return request.startsWith("Brivona#I#") ? answers : QList<QByteArray>();
    });
    QVERIFY(responder.Start());
    CScopedLibrary library;
    CModalRecorder modal;
    const Controller controller = library.Find(LULIB_CONNECTION_TYPE_ETHERNET, sim::SimAddress(0).toString());
    QVERIFY(!controller.IsNull());
    library.SetOperationTimeout(0.3);

    CSetDeviceIpDlg dialog;
    dialog.SetController(controller);
    dialog.show();
    test::Child<QDialogButtonBox>(dialog, "m_buttonBox")->button(QDialogButtonBox::Ok)->click();
    const QList<QByteArray> heard = responder.Requests().Entries();
    QVERIFY(std::any_of(heard.begin(), heard.end(), [](const QByteArray& r) { return r.startsWith("Brivona#I#"); }));
    // The question, then the failure box: never success, the dialog open.
    QCOMPARE(modal.boxes.size(), 2);
    QCOMPARE(modal.boxes[1].icon, QMessageBox::Information);
    QCOMPARE(modal.boxes[1].text, kSetAddressFailure);
    QCOMPARE(dialog.result(), 0);
    QVERIFY(dialog.isVisible());

    // Still usable: Cancel closes it.
    test::Child<QDialogButtonBox>(dialog, "m_buttonBox")->button(QDialogButtonBox::Cancel)->click();
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
}

LULIB_CLIENT_TEST_MAIN(ClientToolDialogsFaultTest)
#include "ClientToolDialogsFaultTest.moc"
