// The tools' pure logic, case by case: dotted quads of the set-address
// dialog and the addresses a controller can hold, the console's start address, the raw signature table's cells, the
// bounded search in a raw reply and the console's received text.
#include "ClientTestMain.h"
#include "ConsoleText.h"
#include "ConsoleTextBox.h"
#include "ControllerAddress.h"
#include "DottedQuad.h"
#include "IpAddress.h"
#include "RawSignatureCells.h"
#include "ReplySearch.h"

#include <QTextEdit>

using namespace lulib;

// Each _data slot adds columns and named rows. The slot of the same name fetches them, and Qt Test
// runs it once per row.
class ToolsLogicTest : public QObject
{
    Q_OBJECT

private slots:
    void dottedQuads_data();
    void dottedQuads();
    void controllerAddresses_data();
    void controllerAddresses();
    void consoleStartAddress();
    void hexCells_data();
    void hexCells();
    void replySearchStaysInsideTheBuffer();
    void receivedTextIsPlain();
};

void ToolsLogicTest::dottedQuads_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("formatted");
    QTest::newRow("plain") << "192.168.0.10" << true << "192.168.0.10";
    // Groups are read as numbers, so zero padding is dropped on output: 001 becomes 1 and 010
    // becomes 10.
    QTest::newRow("leading zeros dropped") << "192.168.001.010" << true << "192.168.1.10";
    // Underscores left by an input mask are skipped beside digits. A group with no digit at all is
    // still rejected, as the all-blanks row shows.
    QTest::newRow("mask blanks") << "10_.0__.0__.7__" << true << "10.0.0.7";
    QTest::newRow("extremes") << "255.255.255.0" << true << "255.255.255.0";
    QTest::newRow("zero") << "0.0.0.0" << true << "0.0.0.0";
    QTest::newRow("group above 255") << "10.0.0.300" << false << "";
    QTest::newRow("first group above 255") << "256.1.1.1" << false << "";
    QTest::newRow("empty group") << "10..0.1" << false << "";
    QTest::newRow("dots only") << "..." << false << "";
    QTest::newRow("all blanks") << "___.___.___.___" << false << "";
    QTest::newRow("three groups") << "10.0.1" << false << "";
    QTest::newRow("five groups") << "1.2.3.4.5" << false << "";
    QTest::newRow("letters") << "10.0.a.1" << false << "";
    QTest::newRow("four digits") << "1000.0.0.1" << false << "";
    // A digit outside ASCII is rejected even though Unicode counts it as a decimal digit.
    QTest::newRow("non-ascii digit") << QString::fromUtf8("10.0.0.\u0661") << false << "";
    QTest::newRow("empty") << "" << false << "";
}

void ToolsLogicTest::dottedQuads()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(QString, formatted);
    const std::optional<uint32_t> address = ParseDottedQuad(text);
    QCOMPARE(address.has_value(), valid);
    // The formatted text is compared only for valid rows. Invalid rows leave that column empty,
    // and it is never read.
    if (valid)
        QCOMPARE(FormatDottedQuad(*address), formatted);
}

void ToolsLogicTest::controllerAddresses_data()
{
    using Fault = ControllerAddressFault;
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<Fault>("fault");
    QTest::newRow("host of a /24") << "10.77.0.50" << "255.255.255.0" << Fault::None;
    QTest::newRow("first host") << "10.77.0.1" << "255.255.255.0" << Fault::None;
    QTest::newRow("last host") << "10.77.0.254" << "255.255.255.0" << Fault::None;
    QTest::newRow("/30 holds two hosts") << "10.0.0.1" << "255.255.255.252" << Fault::None;
    QTest::newRow("/1") << "10.0.0.1" << "128.0.0.0" << Fault::None;
    QTest::newRow("below loopback") << "126.255.255.254" << "255.0.0.0" << Fault::None;
    QTest::newRow("below multicast") << "223.255.255.254" << "255.255.255.0" << Fault::None;
    QTest::newRow("zero address") << "0.0.0.0" << "255.255.255.0" << Fault::Unspecified;
    QTest::newRow("limited broadcast") << "255.255.255.255" << "255.255.255.0" << Fault::LimitedBroadcast;
    QTest::newRow("loopback") << "127.0.0.1" << "255.0.0.0" << Fault::Loopback;
    QTest::newRow("loopback's last") << "127.255.255.254" << "255.255.255.0" << Fault::Loopback;
    QTest::newRow("multicast") << "224.0.0.1" << "255.255.255.0" << Fault::Multicast;
    QTest::newRow("multicast's last") << "239.255.255.254" << "255.255.255.0" << Fault::Multicast;
    // Both the address and the mask are bad here, and the expected fault is the address's, so the
    // address is checked before the mask.
    QTest::newRow("address fault before mask fault") << "0.0.0.0" << "255.0.255.0" << Fault::Unspecified;
    QTest::newRow("mask with a gap") << "10.77.0.50" << "255.0.255.0" << Fault::MaskNotContiguous;
    QTest::newRow("mask with one stray bit") << "10.77.0.50" << "255.255.255.1" << Fault::MaskNotContiguous;
    QTest::newRow("mask of zeros then ones") << "10.77.0.50" << "0.0.0.255" << Fault::MaskNotContiguous;
    QTest::newRow("zero mask") << "10.77.0.50" << "0.0.0.0" << Fault::MaskWithoutNetwork;
    // A /31 or /32 mask leaves no address that is neither the network nor the broadcast address,
    // so it holds no host.
    QTest::newRow("/31") << "10.77.0.50" << "255.255.255.254" << Fault::MaskWithoutHosts;
    QTest::newRow("/32") << "10.77.0.50" << "255.255.255.255" << Fault::MaskWithoutHosts;
    QTest::newRow("network address") << "10.77.0.0" << "255.255.255.0" << Fault::NetworkAddress;
    QTest::newRow("network address of a /16") << "10.77.0.0" << "255.255.0.0" << Fault::NetworkAddress;
    QTest::newRow("broadcast address") << "10.77.0.255" << "255.255.255.0" << Fault::BroadcastAddress;
    QTest::newRow("broadcast address of a /30") << "10.0.0.3" << "255.255.255.252" << Fault::BroadcastAddress;
    QTest::newRow("an x.x.x.255 host of a /16") << "10.77.0.255" << "255.255.0.0" << Fault::None;
}

void ToolsLogicTest::controllerAddresses()
{
    QFETCH(QString, address);
    QFETCH(QString, mask);
    QFETCH(ControllerAddressFault, fault);
    // Every row holds a well-formed quad in both columns, so the parsed values are dereferenced
    // without a check.
    QCOMPARE(CheckControllerAddress(*ParseDottedQuad(address), *ParseDottedQuad(mask)), fault);
}

void ToolsLogicTest::consoleStartAddress()
{
    QCOMPARE(GetDirectedBroadcastAddress("10.0.0.7", "255.255.255.0"), QStringLiteral("10.0.0.255"));
    QCOMPARE(GetDirectedBroadcastAddress("192.168.5.5", "255.255.0.0"), QStringLiteral("192.168.255.255"));
    // The most significant byte is printed first: 0x0A, 0x00, 0x01 and 0x07 read as 10.0.1.7.
    QCOMPARE(FormatDottedQuad(0x0A000107u), QStringLiteral("10.0.1.7"));
}

void ToolsLogicTest::hexCells_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    QTest::newRow("upper") << "4C" << 0x4C;
    QTest::newRow("lower") << "ff" << 0xFF;
    QTest::newRow("one digit") << "7" << 7;
    // Text that is empty, blank, not hex, above 0xFF or signed parses to 0 in every such row.
    QTest::newRow("emptied") << "" << 0;
    QTest::newRow("blank") << "  " << 0;
    QTest::newRow("not hex") << "XY" << 0;
    QTest::newRow("more than a byte") << "1FF" << 0;
    QTest::newRow("sign") << "-1" << 0;
}

void ToolsLogicTest::hexCells()
{
    QFETCH(QString, text);
    QFETCH(int, value);
    QCOMPARE(int(ParseHexCell(text)), value);
    // Formatting is checked against two upper-case hex digits for the same value. So 7 gives 07,
    // and the 0 of every rejected row gives 00.
    QCOMPARE(FormatHexCell(quint8(value)), QString::asprintf("%02X", value));
}

void ToolsLogicTest::replySearchStaysInsideTheBuffer()
{
    // No terminator and no length: a reply is bytes in its buffer.
    const char reply[] = {'U', 'L', '#', '0', '\r', 'U', '!'};
    // The search is bounded by the given length: the first 3 bytes cannot hold the 4-byte pattern,
    // while all 7 bytes do.
    QVERIFY(ContainsBytes(reply, sizeof(reply), "UL#0", 4));
    QVERIFY(!ContainsBytes(reply, 3, "UL#0", 4));
    // A NUL byte at the front does not end the search, so the reply is not treated as a C string.
    const char behindNul[] = {'\0', 'x', 'U', 'L', '#', '0'};
    QVERIFY(ContainsBytes(behindNul, sizeof(behindNul), "UL#0", 4));
    const char failed[] = {'U', 'L', '#', '1', '\r', 'U', '!'};
    QVERIFY(!ContainsBytes(failed, sizeof(failed), "UL#0", 4));
    // A null buffer with a non-zero length gives false, and so does an empty pattern.
    QVERIFY(!ContainsBytes(nullptr, 10, "UL#0", 4));
    QVERIFY(!ContainsBytes(reply, sizeof(reply), "", 0));
}

void ToolsLogicTest::receivedTextIsPlain()
{
    QCOMPARE(DatagramSenderText(QHostAddress("10.77.0.10"), 30311),
             QStringLiteral("[Received from IP Address:10.77.0.10, UDP Port:30311]"));
    // The byte array holds 7 bytes with a NUL after abc, and only the text before the NUL is kept.
    QCOMPARE(DeviceText(QByteArray("abc\0def", 7)), QStringLiteral("abc"));
    // The answer's carriage return is kept in the text.
    QCOMPARE(SerialAnswerText("/dev/pts/3", "P#0\r"), QStringLiteral("Recieved from /dev/pts/3: P#0\r"));

    QTextEdit edit;
    // The markup is appended as literal characters, not rendered. Each call adds a paragraph, so
    // toPlainText joins the two with a newline.
    AppendPlainParagraph(&edit, QStringLiteral("<b>bold</b>"));
    AppendPlainParagraph(&edit, QStringLiteral("<img src=x>"));
    QCOMPARE(edit.toPlainText(), QStringLiteral("<b>bold</b>\n<img src=x>"));
}

// The .moc include is needed because the Q_OBJECT class is declared in this .cpp file.
LULIB_CLIENT_TEST_MAIN(ToolsLogicTest)
#include "ToolsLogicTest.moc"
