// Controller texts that carry markup, "../" paths, control characters,
// invalid UTF-8 or ten thousand characters, in every field of a discovery
// answer and in device messages: the window shows each as literal text in
// its labels, tree rows, status rows and log rows, opens no page outside
// "defs", and stays usable.
#include "ClientSimFixture.h"
#include "ClientTestMain.h"
#include "DescriptionPages.h"
#include "WindowChild.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTextBrowser>

using namespace lulib;
using namespace lulib::test;

namespace {

// Every hostile text carries this mark, so a widget that shows one is found.
const QByteArray kMark = "HOSTILE";

// The fields of a discovery answer a hostile device fills, one device each.
enum class Field
{
    Vendor,
    HardwareVersion,
    FirmwareVersion,
    Name,
    IdCheckMode,
    Model,
};
const Field kFields[] = {Field::Vendor, Field::HardwareVersion, Field::FirmwareVersion,
                         Field::Name,   Field::IdCheckMode,     Field::Model};
const int kFieldCount = int(sizeof(kFields) / sizeof(kFields[0]));

QByteArray Pick(Field field, Field hostileField, const QByteArray& hostile, const QByteArray& normal)
{
    return field == hostileField ? hostile : normal;
}

// The answer of device number index with 'hostile' in one field, as raw
// bytes: a QString could not carry invalid UTF-8.
QByteArray HostileAnswer(int index, Field field, const QByteArray& hostile)
{
    const sim::NetworkDeviceIdentity id = sim::MakeNetworkDevice(index);
    const QByteArray normal = sim::DiscoveryAnswer(id);
    const QList<QByteArray> lines = normal.split('\r');
    QByteArray answer;
    // The first line must name the vendor for the answer to count.
    answer += "VV#" + Pick(Field::Vendor, field, id.vendor.toLatin1() + hostile, id.vendor.toLatin1()) + '#' + id.classToken.toLatin1() + '#'
              + Pick(Field::HardwareVersion, field, hostile, id.hardwareVersion.toLatin1()) + '#'
              + Pick(Field::FirmwareVersion, field, hostile, id.firmwareVersion.toLatin1()) + '\r';
    answer += lines.at(1) + '\r';   // VI: serial number and addresses stay valid
    answer += "VN#" + Pick(Field::Name, field, hostile, id.userDefinedName.toLatin1()) + '\r';
    answer += "VA#" + Pick(Field::IdCheckMode, field, hostile, QByteArray()) + '\r';
    QList<QByteArray> vt = lines.at(4).split('#');
    vt[1] = Pick(Field::Model, field, hostile, vt[1]);
    answer += vt.join('#') + '\r';
    answer += lines.at(5) + '\r';   // VL
    return answer;
}

// The check byte that ends each page of a lighthead's EEPROM.
QByteArray PageCrc(const QByteArray& data)
{
    quint8 crc = 0;
    for (const char byte : data) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? quint8((crc >> 1) ^ 0x8C) : quint8(crc >> 1);
    }
    return QByteArray(1, char(crc));
}

// The EEPROM of a digital lighthead without circuits whose vendor, model and
// serial number pages hold 'text' (a page holds at most 31 bytes of it).
void PutHostileLighthead(sim::NetworkDeviceState& state, const QByteArray& text)
{
    const int kPageSize = 32;
    const int kPages = 16;   // family 0x23
    state.signatureId = QByteArray::fromHex("2301020304050607");
    state.eepromPages.clear();
    for (int page = 0; page < kPages; ++page) {
        QByteArray data(kPageSize - 1, '\0');
        if (page == 0)
            data.replace(0, 4, "LDID");
        else if (page <= 3)
            data.replace(0, qMin(text.size(), kPageSize - 1), text.left(kPageSize - 1));
        state.eepromPages << data + PageCrc(data);
    }
}

QString Text(const std::string& text)
{
    return QString::fromStdString(text);
}


} // namespace

class ClientHostileTextFaultTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void hostileTextsShowAsText_data();
    void hostileTextsShowAsText();
    void hostileLightheadTextsShowAsText_data();
    void hostileLightheadTextsShowAsText();

private:
    // Every label of the window that shows a hostile text shows it as plain text.
    void CheckLabelsPlain(const char* when);
    void CheckPagesInsideDefs();
    void CheckControllerShown(int index, Field field);

    QTemporaryDir m_dir;
    std::vector<std::unique_ptr<sim::CNetworkProtocolSim>> m_devices;
    std::unique_ptr<CLuLibClient> m_window;
};

void ClientHostileTextFaultTest::initTestCase()
{
    QString reason;
    QVERIFY2(sim::InPrivateNetwork(&reason), qPrintable(reason));
    QVERIFY(m_dir.isValid());
    // "defs" beside the program, and what "../" would reach from its pages.
    QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("defs/controllers/brivona"))));
    QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("defs/lights/Brivona"))));
    QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("bin"))));
    for (const char* place : {"secret.htm", "defs/secret.htm", "defs/controllers/secret.htm"})
        QVERIFY(WriteFile(m_dir.filePath(QString::fromLatin1(place)), "<p>secret</p>"));
    SetPageSearchStart(m_dir.filePath(QStringLiteral("bin")));
}

void ClientHostileTextFaultTest::cleanup()
{
    m_window.reset();
    m_devices.clear();
    ResetModal();
}

void ClientHostileTextFaultTest::hostileTextsShowAsText_data()
{
    QTest::addColumn<QByteArray>("hostile");
    QTest::newRow("markup") << kMark + "<b>bold</b><img src=\"x.png\"><a href=\"file:///etc/passwd\">link</a>&amp;";
    QTest::newRow("parent paths") << "../../../" + kMark + "/../../secret";
    QTest::newRow("control characters") << kMark + "\x01\x08\t\n\x0b\x0c\x1b[31m\x7f end";
    QTest::newRow("invalid UTF-8") << kMark + "\xff\xfe\xc3\x28\xed\xa0\x80\xf8\x88\x80\x80\x80";
    QTest::newRow("ten thousand characters") << kMark + QByteArray(10000 - kMark.size(), 'x');
}

void ClientHostileTextFaultTest::hostileTextsShowAsText()
{
    QFETCH(QByteArray, hostile);
    AnswerBoxesWithYes(nullptr);
    for (int i = 0; i < kFieldCount; ++i) {
        sim::CNetworkControllerSim::Options options;
        options.discoveryAnswer = HostileAnswer(i, kFields[i], hostile);
        m_devices.push_back(std::make_unique<sim::CNetworkProtocolSim>(sim::MakeNetworkDevice(i), options));
        // Device messages whose fields carry the text, in every read.
        m_devices.back()->InjectLines("RA", {"XL#" + hostile, "XL#1#" + hostile + "#1#1", "XL#2#1016#" + hostile});
        QVERIFY(m_devices.back()->Start());
    }
    m_window = std::make_unique<CLuLibClient>();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    CLuLibClient& w = *m_window;
    w.FindAllControllers(true);
    QCOMPARE(test::Child<QTreeWidget>(w, "m_controllersTree")->topLevelItemCount(), kFieldCount);
    test::Child<QTabWidget>(w, "m_tabWidget")->setCurrentIndex(3);   // the log is drawn as rows arrive

    for (int i = 0; i < kFieldCount; ++i) {
        const QString serialNumber = m_devices[i]->Identity().serialNumber;
        QTreeWidgetItem* row = ControllerRow(w, serialNumber);
        QVERIFY2(row, qPrintable(serialNumber));
        test::Child<QTreeWidget>(w, "m_controllersTree")->setCurrentItem(row);
        CheckControllerShown(i, kFields[i]);
        CheckLabelsPlain("selected");
        if (test::Child<QPushButton>(w, "m_connectButton")->isEnabled()) {
            QVERIFY(SelectAndConnect(w, row));
            CheckControllerShown(i, kFields[i]);
            CheckLabelsPlain("connected");
            CheckPagesInsideDefs();
            const lulib::ILuController controller = w.GetSelectedController();
            // Whatever the device's messages made, each of the library's messages is a row.
            for (const CLuLibClient::ControllerLog& log : w.GetControllerLogs()) {
                if (log.controller == controller)
                    QCOMPARE(test::Child<QTreeWidget>(w, "m_logList")->topLevelItemCount(), log.messages.size());
            }
            test::Child<QPushButton>(w, "m_disconnectButton")->click();
            QVERIFY(!controller.IsConnected());
        }
        // Drawn whole: a huge or broken text must not stop the painting.
        QVERIFY(!w.grab().isNull());
    }
    // Still usable: another search finds the same controllers.
    QVERIFY(test::Child<QPushButton>(w, "m_findButton")->isEnabled());
    w.FindAllControllers(true);
    QCOMPARE(test::Child<QTreeWidget>(w, "m_controllersTree")->topLevelItemCount(), kFieldCount);
}

void ClientHostileTextFaultTest::hostileLightheadTextsShowAsText_data()
{
    // At most 31 bytes: what a lighthead's page holds.
    QTest::addColumn<QByteArray>("hostile");
    QTest::newRow("markup") << kMark + "<b>b</b><img src=x>";
    QTest::newRow("parent paths") << "../../" + kMark + "/../../x";
    QTest::newRow("control characters") << kMark + "\x01\x08\t\n\x1b[1m\x7f";
    QTest::newRow("invalid UTF-8") << kMark + "\xff\xfe\xc3\x28\xed\xa0\x80";
    QTest::newRow("a full page") << kMark + QByteArray(40, 'x');
}

void ClientHostileTextFaultTest::hostileLightheadTextsShowAsText()
{
    QFETCH(QByteArray, hostile);
    AnswerBoxesWithYes(nullptr);
    const sim::NetworkDeviceIdentity identity = sim::MakeNetworkDevice(0, QStringLiteral("HVLUX"));
    m_devices.push_back(std::make_unique<sim::CNetworkProtocolSim>(identity));
    sim::NetworkDeviceState state = sim::CNetworkProtocolSim::DefaultState(identity);
    PutHostileLighthead(state, hostile);
    m_devices.back()->SetState(state);
    QVERIFY(m_devices.back()->Start());
    m_window = std::make_unique<CLuLibClient>();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    CLuLibClient& w = *m_window;
    QVERIFY(FindAndConnect(w, identity.serialNumber));

    const lulib::ILuController controller = w.GetSelectedController();
    QCOMPARE(controller.GetLightheadCount(), 1);
    const ILuLightheadValue lighthead = controller.GetLighthead(0);
    QVERIFY(Text(lighthead.GetVendor()).contains(QLatin1String(kMark)));
    QCOMPARE(test::Child<QLabel>(w, "m_lightVendorLabel")->text(), Text(lighthead.GetVendor()));
    QCOMPARE(test::Child<QLabel>(w, "m_lightModelLabel")->text(), Text(lighthead.GetModel()));
    QCOMPARE(test::Child<QLabel>(w, "m_lightSerialLabel")->text(), Text(lighthead.GetSerialNumber()));
    QCOMPARE(test::Child<QLabel>(w, "m_lightIdLabel")->text(), Text(lighthead.GetModel()));
    CheckLabelsPlain("lighthead read");
    CheckPagesInsideDefs();
    QVERIFY(!w.grab().isNull());
    // Still usable: read again, then disconnect.
    test::Child<QPushButton>(w, "m_readButton")->click();
    QVERIFY(WaitForIdle(w));
    QCOMPARE(test::Child<QLabel>(w, "m_lightVendorLabel")->text(), Text(lighthead.GetVendor()));
    test::Child<QPushButton>(w, "m_disconnectButton")->click();
    QVERIFY(!controller.IsConnected());
    QVERIFY(test::Child<QPushButton>(w, "m_connectButton")->isEnabled());
}

void ClientHostileTextFaultTest::CheckControllerShown(int index, Field field)
{
    CLuLibClient& w = *m_window;
    const lulib::ILuController controller = w.GetSelectedController();
    QVERIFY(!controller.IsNull());
    QTreeWidgetItem* row = test::Child<QTreeWidget>(w, "m_controllersTree")->currentItem();
    // The tree row and the labels show what the library holds, unchanged.
    QCOMPARE(row->text(1), Text(controller.GetControllerModel()));
    QCOMPARE(row->text(2), Text(controller.GetUserDefinedName()));
    QCOMPARE(test::Child<QLabel>(w, "m_typeLabel")->text(), Text(controller.GetControllerModel()));
    QCOMPARE(test::Child<QLabel>(w, "m_userNameLabel")->text(), Text(controller.GetUserDefinedName()));
    QCOMPARE(test::Child<QLabel>(w, "m_fwVersionLabel")->text(), Text(controller.GetFirmwareVersion()));
    QCOMPARE(test::Child<QTableWidget>(w, "m_statusTable")->item(0, 1)->text(), Text(controller.GetControllerVendor()));
    QCOMPARE(test::Child<QTableWidget>(w, "m_statusTable")->item(2, 1)->text(), Text(controller.GetHardwareVersion()));
    // The hostile field reached the window (the library keeps it, if
    // shortened); the vendor is the library's own name, whatever the answer says.
    QString shown = QLatin1String(kMark);
    switch (field) {
    case Field::Vendor: break;
    case Field::HardwareVersion: shown = test::Child<QTableWidget>(w, "m_statusTable")->item(2, 1)->text(); break;
    case Field::FirmwareVersion: shown = test::Child<QLabel>(w, "m_fwVersionLabel")->text(); break;
    case Field::Name: shown = row->text(2); break;
    case Field::Model: shown = row->text(1); break;
    case Field::IdCheckMode:
        for (int r = 3; r < test::Child<QTableWidget>(w, "m_statusTable")->rowCount(); ++r) {
            if (test::Child<QTableWidget>(w, "m_statusTable")->item(r, 1)
                && test::Child<QTableWidget>(w, "m_statusTable")->item(r, 1)->text().contains(QLatin1String(kMark)))
                shown = test::Child<QTableWidget>(w, "m_statusTable")->item(r, 1)->text();
        }
        break;
    }
    QVERIFY2(shown.contains(QLatin1String(kMark)), qPrintable(QStringLiteral("device %1: %2").arg(index).arg(shown.left(80))));
}

void ClientHostileTextFaultTest::CheckLabelsPlain(const char* when)
{
    for (QLabel* label : m_window->findChildren<QLabel*>()) {
        if (!label->text().contains(QLatin1String(kMark)))
            continue;
        QVERIFY2(label->textFormat() == Qt::PlainText,
                 qPrintable(QStringLiteral("%1 (%2)").arg(label->objectName(), QLatin1String(when))));
    }
    // The page views show a missing page as plain text: nothing rendered bold, no image, no link.
    for (QTextBrowser* browser : {test::Child<QTextBrowser>(*m_window, "m_descBrowser"),
                                  test::Child<QTextBrowser>(*m_window, "m_lightDescBrowser")}) {
        const QString html = browser->toHtml();
        QVERIFY(!html.contains(QLatin1String("font-weight:700")));
        QVERIFY(!html.contains(QLatin1String("<img")));
        QVERIFY(!html.contains(QLatin1String("<a href")));
    }
}

void ClientHostileTextFaultTest::CheckPagesInsideDefs()
{
    const QString defs = QDir::cleanPath(m_dir.filePath(QStringLiteral("defs"))) + QLatin1Char('/');
    for (QTextBrowser* browser : {test::Child<QTextBrowser>(*m_window, "m_descBrowser"),
                                  test::Child<QTextBrowser>(*m_window, "m_lightDescBrowser")}) {
        QVERIFY(!browser->toPlainText().contains(QLatin1String("secret")) || browser->source().isEmpty());
        QVERIFY(browser->toPlainText() != QLatin1String("secret"));
        const QUrl source = browser->source();
        if (!source.isEmpty())
            QVERIFY2(QDir::cleanPath(source.toLocalFile()).startsWith(defs), qPrintable(source.toString()));
    }
}

LULIB_CLIENT_TEST_MAIN(ClientHostileTextFaultTest)
#include "ClientHostileTextFaultTest.moc"
