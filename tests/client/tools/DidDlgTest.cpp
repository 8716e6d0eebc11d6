// The signature editor and its circuit form against the real library and a
// simulated Ethernet controller with a digital lighthead, in the test's
// private network namespace: the blank image without a controller, read,
// edit and page-by-page write with the exchanges the device saw, failed and
// silent pages, the image's capacity, and definition files.
#include "ClientTestMain.h"
#include "TimeBound.h"
#include "CModalRecorder.h"
#include "CScopedLibrary.h"
#include "CCircuitWidget.h"
#include "CDidDlg.h"
#include "MessageBoxPresses.h"
#include "ShowActive.h"
#include "WindowChild.h"

#include "lighthead/CDIDLightheadFormat.h"
#include "sim/CNetworkProtocolSim.h"
#include "sim/NetworkDeviceIdentity.h"
#include "sim/PrivateNetwork.h"

#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>

#include <memory>

#include <sys/resource.h>

using namespace lulib;
using lulib::test::CModalRecorder;
using lulib::test::CScopedLibrary;
// The client's controller value (the C header has a type of the same name).
using Controller = lulib::ILuController;

namespace {

// The address the simulated device answers on. ConnectedController looks the device up by it, and
// the dialog is expected to show it as the connection.
const QString kEthernetAddress = QStringLiteral("10.77.0.10");
// The image identifier, written into both the simulated device and the expected dialog state, and
// shown in hex by m_uniqueIdLabel.
const QByteArray kLightheadId = QByteArray::fromHex("2301020304050607");

// Only the description and the maximum DC current vary. circuitFormConversions relies on the other
// fixed values (pulse 2.0, power 1.5, on time 0.01, forward voltage 3.2, wavelength 52) surviving
// the round trip through the form.
CLightheadLEDData Circuit(const QByteArray& description, double maxDcCurrent)
{
    CLightheadLEDData circuit;
    circuit.description = description;
    circuit.joined_channel_count = 1;
    circuit.serial_count = 2;
    circuit.parallel_count = 1;
    circuit.led_type_id = 7;
    circuit.led_wavelength = 52;
    circuit.led_uf = 3.2;
    circuit.led_rf = 0.5;
    circuit.led_max_dc_current = maxDcCurrent;
    circuit.led_max_pulse_current = 2.0;
    circuit.led_max_dc_power = 1.5;
    circuit.led_rc_thermal = 0.002;
    circuit.led_max_on_time = 0.01;
    return circuit;
}

// A full 16-page image with its own identifier and two circuits.
CEepromSignature LightheadImage()
{
    CEepromSignature signature;
    signature.SetId(kLightheadId);
    for (int page = 0; page < signature.GetPagesCount(); ++page)
        signature.SetPage(page, QByteArray(CEepromSignature::EEPROM_PAGE_SIZE, '\0'));
    CDIDLightheadFormat format;
    format.m_vendor = "Brivona";
    format.m_model = "LH-2";
    format.m_serialNumber = "S-0042";
    format.m_circuits = {Circuit("red", 0.35), Circuit("blue", 0.5)};
    format.WriteToSignature(signature);
    return signature;
}

// Processor time the whole process (the dialog, the library's worker and
// the simulator) has used so far.
qint64 ProcessCpuMs()
{
    // RUSAGE_SELF covers all threads of the process. User and system time are added together.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Microseconds are truncated to whole milliseconds.
    const auto ms = [](const timeval& time) { return qint64(time.tv_sec) * 1000 + time.tv_usec / 1000; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

QList<QByteArray> Pages(const CEepromSignature& signature)
{
    // All pages are kept in order; the result both seeds the device state and checks what the
    // device holds afterwards.
    QList<QByteArray> pages;
    for (int page = 0; page < signature.GetPagesCount(); ++page)
        pages.append(*signature.GetPageQ(page));
    return pages;
}

QByteArray PageRequest(const CEepromSignature& signature, int page)
{
    // The page-write line the device receives is "UL#", the page number, '#', and the page bytes
    // in lowercase hex. For example, page 5 starts with "UL#5#". SetRawAnswer uses this exact line
    // as its key.
    return "UL#" + QByteArray::number(page) + '#' + signature.GetPageQ(page)->toHex();
}

} // namespace

// init gives each test function a fresh simulated device, library and modal recorder. cleanup
// resets them in the reverse order.
class DidDlgTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void withoutControllerShowsTheBlankImage();
    void controllerWithoutLightheadCountsAsNone();
    void circuitFormConversions_data();
    void circuitFormConversions();
    void circuitFormLimits();
    void readEditAndWriteSixteenPages();
    void writeQuestionTakesNoReturn();
    void focusComesBackAfterReadAndWrite();
    void failedAndSilentPagesDoNotEndTheWrite();
    void pageWaitLeavesTheProcessorFree();
    void rawViewIsWrittenAsShownWithFreshChecksums();
    void thirteenCircuitsBecomeTwelve();
    void definitionFilesOpenAndSave();
    void removeCircuitDeletesItsPage();

private:
    // The simulated controller found, connected and its lighthead read.
    Controller ConnectedController();
    // The handshakes, page writes and reads the device saw from entry from on.
    QList<QByteArray> WriteExchanges(int from) const;

    std::unique_ptr<sim::CNetworkProtocolSim> m_device;
    std::unique_ptr<CScopedLibrary> m_library;
    // Records the message boxes and file-dialog captions the dialog asks for, and supplies the
    // answers and file names the test sets.
    std::unique_ptr<CModalRecorder> m_modal;
};

void DidDlgTest::initTestCase()
{
    QString reason;
    // Every test needs the private network namespace, so the whole program fails at the start if
    // it is missing, giving the reason.
    QVERIFY2(sim::InPrivateNetwork(&reason), qPrintable(reason));
}

void DidDlgTest::init()
{
    const sim::NetworkDeviceIdentity identity = sim::MakeNetworkDevice(0);
    m_device = std::make_unique<sim::CNetworkProtocolSim>(identity);
    // The default device state is taken and its lighthead signature identifier and pages are
    // replaced with the test image before the device starts.
    sim::NetworkDeviceState state = sim::CNetworkProtocolSim::DefaultState(identity);
    const CEepromSignature image = LightheadImage();
    state.signatureId = image.GetIdQ();
    state.eepromPages = Pages(image);
    m_device->SetState(state);
    QVERIFY(m_device->Start());
    m_library = std::make_unique<CScopedLibrary>();
    m_modal = std::make_unique<CModalRecorder>();
}

void DidDlgTest::cleanup()
{
    m_modal.reset();
    m_library.reset();
    m_device.reset();
}

Controller DidDlgTest::ConnectedController()
{
    const Controller controller = m_library->Find(LULIB_CONNECTION_TYPE_ETHERNET, kEthernetAddress);
    // A controller that cannot be found or connected comes back null, which the tests check first.
    if (controller.IsNull() || !controller.Connect())
        return Controller();
    // The lighthead read is waited for only if its transaction begins; otherwise the connected
    // controller is returned as it is.
    if (controller.BeginTransaction(LULIB_TRANSACTION_READ_LIGHTHEAD))
        controller.WaitForTransaction();
    return controller;
}

QList<QByteArray> DidDlgTest::WriteExchanges(int from) const
{
    QList<QByteArray> exchanges;
    // from is a count of received lines taken before the action under test, so only lines that
    // came after it are kept. A from at or past the end gives an empty list.
    for (const QByteArray& line : m_device->ReceivedLines().Entries().mid(from)) {
        // Only the "+" and "-" lines, page writes and lines starting with R (such as the read-back
        // "RL") are kept; all other traffic is dropped.
        if (line == "+" || line == "-" || line.startsWith("UL#") || line.startsWith("R"))
            exchanges.append(line);
    }
    return exchanges;
}

void DidDlgTest::withoutControllerShowsTheBlankImage()
{
    CDidDlg dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Digital Lighthead Signature"));
    dialog.SetController(Controller());
    QCOMPARE(test::Child<QLabel>(dialog, "m_ctrlConnection")->text(), QStringLiteral("Not Connected"));
    QVERIFY(test::Child<QLabel>(dialog, "m_ctrlModel")->text().isEmpty());
    QVERIFY(test::Child<QLabel>(dialog, "m_ctrlUserName")->text().isEmpty());
    QVERIFY(!test::Child<QPushButton>(dialog, "m_readButton")->isEnabled());
    QVERIFY(!test::Child<QPushButton>(dialog, "m_writeButton")->isEnabled());
    QVERIFY(test::Child<QPushButton>(dialog, "m_openButton")->isEnabled()
            && test::Child<QPushButton>(dialog, "m_saveButton")->isEnabled());
    // With no controller the dialog shows its blank image, whose identifier and header bytes are
    // compared below.
    QCOMPARE(test::Child<QLabel>(dialog, "m_uniqueIdLabel")->text(), QStringLiteral("2300000000000000"));
    QVERIFY(test::Child<QLineEdit>(dialog, "m_vendorEdit")->text().isEmpty());
    QCOMPARE(test::Child<QTabWidget>(dialog, "m_circuitsTab")->count(), 0);
    QCOMPARE(test::Child<QTabWidget>(dialog, "m_dataTab")->currentIndex(), 0);

    // The raw table has one row per page (16) and one column per byte (32).
    QCOMPARE(test::Child<QTableWidget>(dialog, "m_dataTable")->rowCount(), 16);
    QCOMPARE(test::Child<QTableWidget>(dialog, "m_dataTable")->columnCount(), 32);
    QStringList firstRow;
    for (int column = 0; column < 32; ++column)
        firstRow << test::Child<QTableWidget>(dialog, "m_dataTable")->item(0, column)->text();
    QCOMPARE(firstRow.mid(0, 7), QStringList({"4C", "44", "49", "44", "00", "00", "00"}));
    const QByteArray header = *dialog.GetSignature().GetPageQ(0);
    // The last header byte is the checksum over the first 31 bytes, shown as two-digit uppercase
    // hex like every other cell.
    QCOMPARE(firstRow.last(), QString::asprintf("%02X", CEepromSignature::CalcCRC(header.left(31))));
    QCOMPARE(test::Child<QTableWidget>(dialog, "m_dataTable")->rowHeight(0), 26);
    QCOMPARE(test::Child<QTableWidget>(dialog, "m_dataTable")->columnWidth(0), 26);
    // Users cannot edit cells through the table. Tests below change cells with setText.
    QVERIFY(test::Child<QTableWidget>(dialog, "m_dataTable")->editTriggers() == QAbstractItemView::NoEditTriggers);

    // Nothing to write to: no question, nothing sent.
    QVERIFY(!dialog.WriteEEPROM());
}

void DidDlgTest::controllerWithoutLightheadCountsAsNone()
{
    sim::NetworkDeviceState state = m_device->State();
    // Removing the signature identifier and pages leaves the controller with no lighthead. The
    // library then gives a null signature handle, and the dialog treats the controller as not
    // connected.
    state.signatureId.clear();
    state.eepromPages.clear();
    m_device->SetState(state);
    const Controller controller = ConnectedController();
    QVERIFY(!controller.IsNull());
    QVERIFY(controller.GetSignature(0).GetHandle() == nullptr);
    CDidDlg dialog;
    dialog.SetController(controller);
    QCOMPARE(test::Child<QLabel>(dialog, "m_ctrlConnection")->text(), QStringLiteral("Not Connected"));
    QVERIFY(!test::Child<QPushButton>(dialog, "m_readButton")->isEnabled());
    QCOMPARE(test::Child<QLabel>(dialog, "m_uniqueIdLabel")->text(), QStringLiteral("2300000000000000"));
}

void DidDlgTest::circuitFormConversions_data()
{
    QTest::addColumn<double>("maxDcCurrent");
    QTest::addColumn<double>("rcThermal");
    QTest::addColumn<int>("shownCurrent");
    QTest::addColumn<int>("shownThermal");
    // The form shows current in thousandths of an ampere and thermal time in millionths of a
    // second: 0.35 A becomes 350, and 0.00123 becomes 1230.
    QTest::newRow("0.35 A, 1.23 ms") << 0.35 << 0.00123 << 350 << 1230;
    // 0.0005 × 1000 = 0.5 and 0.0000005 × 1000000 = 0.5; both are shown as 1, so halves round up.
    QTest::newRow("half up") << 0.0005 << 0.0000005 << 1 << 1;
    QTest::newRow("zero") << 0.0 << 0.0 << 0 << 0;
    // 70 A × 1000 = 70000 exceeds the maximum of 65535, and 1.0 × 1000000 exceeds 655350, so each
    // is clamped to the field's maximum.
    QTest::newRow("clamped to the page's range") << 70.0 << 1.0 << 65535 << 655350;
}

void DidDlgTest::circuitFormConversions()
{
    QFETCH(double, maxDcCurrent);
    QFETCH(double, rcThermal);
    QFETCH(int, shownCurrent);
    QFETCH(int, shownThermal);
    CCircuitWidget page;
    CLightheadLEDData record = Circuit("c", maxDcCurrent);
    record.led_rc_thermal = rcThermal;
    ShowCircuitRecord(page, record);
    QCOMPARE(test::Child<QDoubleSpinBox>(page, "m_ledMaxDCCurrent")->value(), double(shownCurrent));
    QCOMPARE(test::Child<QDoubleSpinBox>(page, "m_ledRCThermal")->value(), double(shownThermal));
    // Reading the form back divides by the same factors, so the record holds the shown values, not
    // the original ones. The remaining fields must come back unchanged.
    const CLightheadLEDData back = ReadCircuitRecord(page);
    QCOMPARE(back.led_max_dc_current, shownCurrent / 1000.0);
    QCOMPARE(back.led_rc_thermal, shownThermal / 1000000.0);
    QCOMPARE(back.led_max_pulse_current, 2.0);
    QCOMPARE(back.led_max_dc_power, 1.5);
    QCOMPARE(back.led_max_on_time, 0.01);
    QCOMPARE(back.led_uf, 3.2);
    QCOMPARE(back.led_wavelength, 52.0);
}

void DidDlgTest::circuitFormLimits()
{
    CCircuitWidget page;
    // A new page: empty description, 1 in the counts, 0 elsewhere.
    QVERIFY(test::Child<QLineEdit>(page, "m_description")->text().isEmpty());
    QCOMPARE(test::Child<QSpinBox>(page, "n_serialCount")->value(), 1);
    QCOMPARE(test::Child<QSpinBox>(page, "m_parallelCount")->value(), 1);
    QCOMPARE(test::Child<QSpinBox>(page, "m_joinedChannelsCount")->value(), 1);
    QCOMPARE(test::Child<QSpinBox>(page, "m_userData")->value(), 0);
    QCOMPARE(test::Child<QDoubleSpinBox>(page, "m_ledUf")->value(), 0.0);
    QCOMPARE(page.size(), QSize(645, 408));

    // A base-class pointer lets both kinds of spin box share one table. The loop casts back, and
    // QVERIFY2 names the field if neither cast fits.
    struct Limit
    {
        QAbstractSpinBox* field;
        double minimum, maximum;
    };
    const Limit limits[] = {
        {test::Child<QSpinBox>(page, "n_serialCount"), 1, 255},
        {test::Child<QSpinBox>(page, "m_userData"), 0, 65535},
        {test::Child<QSpinBox>(page, "m_parallelCount"), 1, 255},
        {test::Child<QSpinBox>(page, "m_joinedChannelsCount"), 1, 15},
        {test::Child<QSpinBox>(page, "m_ledTypeId"), 0, 65535},
        {test::Child<QSpinBox>(page, "m_ledWavelength"), 0, 255},
        {test::Child<QDoubleSpinBox>(page, "m_ledUf"), 0, 600},
        {test::Child<QDoubleSpinBox>(page, "m_ledRf"), 0, 600},
        {test::Child<QDoubleSpinBox>(page, "m_maxPulsedCurrent"), 0, 65535},
        {test::Child<QDoubleSpinBox>(page, "m_ledMaxDCPower"), 0, 65535},
        {test::Child<QDoubleSpinBox>(page, "m_ledRCThermal"), 0, 655350},
        {test::Child<QDoubleSpinBox>(page, "m_ledMaxOnTime"), 0, 655350},
        {test::Child<QDoubleSpinBox>(page, "m_ledMaxDCCurrent"), 0, 65535},
    };
    for (const Limit& limit : limits) {
        if (auto* spin = qobject_cast<QSpinBox*>(limit.field)) {
            QCOMPARE(spin->minimum(), int(limit.minimum));
            QCOMPARE(spin->maximum(), int(limit.maximum));
        } else {
            auto* decimal = qobject_cast<QDoubleSpinBox*>(limit.field);
            QVERIFY2(decimal, qPrintable(limit.field->objectName()));
            QCOMPARE(decimal->minimum(), limit.minimum);
            QCOMPARE(decimal->maximum(), limit.maximum);
        }
    }
    QCOMPARE(test::Child<QDoubleSpinBox>(page, "m_ledUf")->decimals(), 2);
    QCOMPARE(test::Child<QDoubleSpinBox>(page, "m_ledRCThermal")->decimals(), 0);

    CLightheadLEDData record = Circuit("123456789", 0.1);
    record.joined_channel_count = 20;
    // The nine-character description is cut to eight. A joined channel count of 20 is held at the
    // spin box maximum of 15, and reading the form back gives 15 too.
    ShowCircuitRecord(page, record);
    QCOMPARE(test::Child<QLineEdit>(page, "m_description")->text(), QStringLiteral("12345678"));
    QCOMPARE(test::Child<QSpinBox>(page, "m_joinedChannelsCount")->value(), 15);
    QCOMPARE(ReadCircuitRecord(page).joined_channel_count, 15);
}

void DidDlgTest::readEditAndWriteSixteenPages()
{
    const Controller controller = ConnectedController();
    QVERIFY(!controller.IsNull());
    CDidDlg dialog;
    dialog.SetController(controller);
    QCOMPARE(test::Child<QLabel>(dialog, "m_ctrlConnection")->text(), kEthernetAddress);
    QCOMPARE(test::Child<QLabel>(dialog, "m_ctrlModel")->text(), QStringLiteral("ENLU1"));
    QCOMPARE(test::Child<QLabel>(dialog, "m_ctrlUserName")->text(), QStringLiteral("Sim 0"));
    QVERIFY(test::Child<QPushButton>(dialog, "m_readButton")->isEnabled()
            && test::Child<QPushButton>(dialog, "m_writeButton")->isEnabled());
    QCOMPARE(test::Child<QLabel>(dialog, "m_uniqueIdLabel")->text(), QStringLiteral("2301020304050607"));
    QCOMPARE(test::Child<QLineEdit>(dialog, "m_vendorEdit")->text(), QStringLiteral("Brivona"));
    QCOMPARE(test::Child<QTabWidget>(dialog, "m_circuitsTab")->count(), 2);
    QCOMPARE(test::Child<QTabWidget>(dialog, "m_circuitsTab")->tabText(1), QStringLiteral("Circuit 2"));
    // The first circuit's 0.35 A is shown as 350.
    QCOMPARE(test::Child<QDoubleSpinBox>(*dialog.GetCircuitPage(0), "m_ledMaxDCCurrent")->value(), 350.0);

    // No: nothing is sent.
    m_modal->answer = QMessageBox::No;
    // The line count is taken before the click so that answering No is shown to send nothing at
    // all.
    const int before = m_device->ReceivedLines().Count();
    test::Child<QPushButton>(dialog, "m_writeButton")->click();
    QCOMPARE(m_modal->boxes.size(), 1);
    QCOMPARE(m_modal->boxes[0].text, QStringLiteral("Write new digital lighthead signature?\n"));
    QCOMPARE(m_modal->boxes[0].title, QStringLiteral("LuLibClient"));
    QCOMPARE(m_device->ReceivedLines().Count(), before);

    test::Child<QLineEdit>(dialog, "m_vendorEdit")->setText(QStringLiteral("Lumen"));
    test::Child<QDoubleSpinBox>(*dialog.GetCircuitPage(1), "m_ledMaxDCCurrent")->setValue(420);
    m_modal->answer = QMessageBox::Yes;
    const int start = m_device->ReceivedLines().Count();
    test::Child<QPushButton>(dialog, "m_writeButton")->click();
    // The dialog is disabled while it writes and must be enabled again afterwards.
    QVERIFY(dialog.isEnabled());

    // The expected lines are built from the dialog's own signature after the write, so they cover
    // the form edits.
    const CEepromSignature written = dialog.GetSignature();
    QList<QByteArray> expected;
    for (int page = 0; page < 16; ++page)
        expected << "+" << PageRequest(written, page) << "-";
    expected << "+" << "RL" << "-";
    QCOMPARE(WriteExchanges(start), expected);
    QCOMPARE(m_device->State().eepromPages, Pages(written));
    // The read-back shows what the lighthead holds.
    QCOMPARE(test::Child<QLineEdit>(dialog, "m_vendorEdit")->text(), QStringLiteral("Lumen"));
    QCOMPARE(test::Child<QDoubleSpinBox>(*dialog.GetCircuitPage(1), "m_ledMaxDCCurrent")->value(), 420.0);
    QCOMPARE(test::Child<QLabel>(dialog, "m_uniqueIdLabel")->text(), QStringLiteral("2301020304050607"));
}

void DidDlgTest::writeQuestionTakesNoReturn()
{
    const Controller controller = ConnectedController();
    QVERIFY(!controller.IsNull());
    // The recorder shows the question without a default button, so Return cannot answer it by
    // itself.
    m_modal->showQuestionsWithoutDefault = true;
    CDidDlg dialog;
    dialog.SetController(controller);
    QVERIFY(test::ShowActive(dialog));
    QPushButton* write = test::Child<QPushButton>(dialog, "m_writeButton");
    write->setFocus(Qt::TabFocusReason);
    const int before = m_device->ReceivedLines().Count();
    // Return on Write asks; Return and Return again in the question write nothing.
    {
        // Return twice, then Escape, in the next box shown: none of them may start a write, and
        // fault stays empty.
        test::CNextBoxAnswer answer(
            {test::PressKey(Qt::Key_Return), test::PressKey(Qt::Key_Return), test::PressKey(Qt::Key_Escape)});
        QTest::keyClick(write, Qt::Key_Return);
        QVERIFY(answer.Seen().shown);
        QCOMPARE(answer.Seen().text, QStringLiteral("Write new digital lighthead signature?\n"));
        const QList<QByteArray> exchanges = WriteExchanges(before);
        QVERIFY2(exchanges.isEmpty(), exchanges.join(' ').constData());
        QVERIFY2(answer.Seen().fault.isEmpty(), qPrintable(answer.Seen().fault));
    }
    // Its own key writes every page.
    {
        test::CNextBoxAnswer answer({test::PressKey(Qt::Key_Y)});
        QTest::keyClick(write, Qt::Key_Return);
        QVERIFY2(answer.Seen().shown && answer.Seen().fault.isEmpty(), qPrintable(answer.Seen().fault));
    }
    // The count starts from before the first question. Because that question sent nothing, all 16
    // page writes come from the Y answer.
    int pagesWritten = 0;
    for (const QByteArray& line : WriteExchanges(before))
        pagesWritten += line.startsWith("UL#") ? 1 : 0;
    QCOMPARE(pagesWritten, 16);
}

void DidDlgTest::focusComesBackAfterReadAndWrite()
{
    const Controller controller = ConnectedController();
    QVERIFY(!controller.IsNull());
    m_modal->answer = QMessageBox::Yes;
    CDidDlg dialog;
    dialog.SetController(controller);
    QVERIFY(test::ShowActive(dialog));
    // The dialog is disabled while the lighthead is read or written, which
    // takes the focus from the button pressed.
    for (const char* name : {"m_readButton", "m_writeButton"}) {
        QPushButton* button = test::Child<QPushButton>(dialog, name);
        button->setFocus(Qt::TabFocusReason);
        // QTRY_COMPARE waits for the focus change, which arrives through events.
        QTRY_COMPARE(QApplication::focusWidget(), button);
        const int before = m_device->ReceivedLines().Count();
        QTest::keyClick(button, Qt::Key_Space);
        // The key press must actually start a read or a write before focus is checked.
        QVERIFY(m_device->ReceivedLines().Count() > before);
        QCOMPARE(QApplication::focusWidget(), button);
    }
}

void DidDlgTest::failedAndSilentPagesDoNotEndTheWrite()
{
    const Controller controller = ConnectedController();
    QVERIFY(!controller.IsNull());
    CDidDlg dialog;
    dialog.SetController(controller);
    test::Child<QLineEdit>(dialog, "m_serialEdit")->setText(QStringLiteral("S-0099"));
    // The form is encoded into the signature first, so the page lines built from image match
    // exactly what the dialog will send.
    dialog.UpdateSignatureFromForm();
    const CEepromSignature image = dialog.GetSignature();
    const QList<QByteArray> before = m_device->State().eepromPages;
    // Page 5 is refused; page 9 comes after a written page 8 and is never
    // answered, so only a fresh reply buffer tells it apart from a success.
    m_device->SetRawAnswer(PageRequest(image, 5), "UL#1\rU!\r");
    m_device->SetRawAnswer(PageRequest(image, 9), QByteArray());
    const int start = m_device->ReceivedLines().Count();

    // The page's 10 s, shortened to 1 s.
    dialog.SetTimeScale(0.1);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!dialog.WriteEEPROM());
    QVERIFY_AT_LEAST_WAIT("WriteEEPROM", clock.elapsed(), 1000);
    QList<QByteArray> requests;
    for (const QByteArray& line : WriteExchanges(start)) {
        if (line.startsWith("UL#"))
            requests.append(line);
    }
    // All 16 pages are still requested, ending with page 15, even though the write as a whole
    // returns false.
    QCOMPARE(requests.size(), 16);
    QCOMPARE(requests.last(), PageRequest(image, 15));
    const QList<QByteArray> after = m_device->State().eepromPages;
    // The refused and unanswered pages keep their previous content; the others take the new image.
    QCOMPARE(after.at(5), before.at(5));
    QCOMPARE(after.at(9), before.at(9));
    QCOMPARE(after.at(3), *image.GetPageQ(3));   // the serial number page
    QCOMPARE(after.at(15), *image.GetPageQ(15));

    // Every page answered: the write succeeds.
    m_device->SetRawAnswer(PageRequest(image, 5), "UL#0\rU!\r");
    m_device->SetRawAnswer(PageRequest(image, 9), "UL#0\rU!\r");
    QVERIFY(dialog.WriteEEPROM());
}

void DidDlgTest::pageWaitLeavesTheProcessorFree()
{
    const Controller controller = ConnectedController();
    QVERIFY(!controller.IsNull());
    CDidDlg dialog;
    dialog.SetController(controller);
    dialog.UpdateSignatureFromForm();
    // A device slow to answer page 0: the dialog waits out the page's time
    // (10 s, shortened to 2 s) asking whether the transaction is done.
    m_device->SetRawAnswer(PageRequest(dialog.GetSignature(), 0), QByteArray());
    // At a time scale of 0.2, the wait for the silent page 0 lasts at least 2 s.
    dialog.SetTimeScale(0.2);
    QElapsedTimer clock;
    clock.start();
    const qint64 cpuBefore = ProcessCpuMs();
    QVERIFY(!dialog.WriteEEPROM());
    const qint64 cpuMs = ProcessCpuMs() - cpuBefore;
    const qint64 wallMs = clock.elapsed();
    QVERIFY_AT_LEAST_WAIT("WriteEEPROM", wallMs, 2000);
    // Waiting with pauses costs a few percent of one core; asking without
    // them takes all of it.
    QVERIFY2(cpuMs * 5 < wallMs, qPrintable(QStringLiteral("WriteEEPROM used %1 ms of processor time in %2 ms")
                                                 .arg(cpuMs).arg(wallMs)));
}

void DidDlgTest::rawViewIsWrittenAsShownWithFreshChecksums()
{
    // Bytes the format does not carry: gone once the form has re-encoded.
    sim::NetworkDeviceState state = m_device->State();
    // Byte 3 of page 15 is given a value, and its checksum is recomputed so the device's image
    // stays valid. The dialog must still show 0 there after re-encoding through the form.
    state.eepromPages[15][3] = 0x5A;
    state.eepromPages[15][31] = char(CEepromSignature::CalcCRC(state.eepromPages[15].left(31)));
    m_device->SetState(state);
    const Controller controller = ConnectedController();
    QVERIFY(!controller.IsNull());
    CDidDlg dialog;
    dialog.SetController(controller);
    QCOMPARE(dialog.GetSignature().GetPageQ(15)->at(3), '\0');

    // The raw table tab is selected so that the write takes the table's bytes instead of the
    // form's.
    test::Child<QTabWidget>(dialog, "m_dataTab")->setCurrentIndex(1);
    test::Child<QTableWidget>(dialog, "m_dataTable")
        ->item(3, 0)
        ->setText(QStringLiteral("41")); // serial number "A-0042"
    // The recorder answers the write question with its default answer.
    test::Child<QPushButton>(dialog, "m_writeButton")->click();
    const QByteArray page = m_device->State().eepromPages.at(3);
    QCOMPARE(page.at(0), 'A');
    // The written page's checksum is recomputed from the new bytes, and the read-back updates the
    // form.
    QCOMPARE(quint8(page.at(31)), CEepromSignature::CalcCRC(page.left(31)));
    QCOMPARE(test::Child<QLineEdit>(dialog, "m_serialEdit")->text(), QStringLiteral("A-0042"));
}

void DidDlgTest::thirteenCircuitsBecomeTwelve()
{
    const Controller controller = ConnectedController();
    QVERIFY(!controller.IsNull());
    CDidDlg dialog;
    dialog.SetController(controller);
    // Add is clicked until there are 13 circuit tabs.
    while (test::Child<QTabWidget>(dialog, "m_circuitsTab")->count() < 13)
        test::Child<QPushButton>(dialog, "m_addButton")->click();
    QCOMPARE(test::Child<QTabWidget>(dialog, "m_circuitsTab")->tabText(12), QStringLiteral("Circuit 13"));
    test::Child<QPushButton>(dialog, "m_writeButton")->click();
    // After the write, header byte 6 holds 12 and the read-back leaves 12 tabs, so the thirteenth
    // circuit is not stored.
    QCOMPARE(m_device->State().eepromPages.at(0).at(6), char(12));
    QCOMPARE(test::Child<QTabWidget>(dialog, "m_circuitsTab")->count(), 12);
}

void DidDlgTest::definitionFilesOpenAndSave()
{
    // The temporary folder and the files saved in it are removed when the test function ends.
    QTemporaryDir directory;
    QVERIFY(directory.isValid());
    const QString fileName = directory.filePath(QStringLiteral("lighthead.lulib_did"));
    const Controller controller = ConnectedController();
    QVERIFY(!controller.IsNull());
    {
        CDidDlg dialog;
        dialog.SetController(controller);
        test::Child<QLineEdit>(dialog, "m_modelEdit")->setText(QStringLiteral("LH-9"));
        m_modal->saveFileName = fileName;
        test::Child<QPushButton>(dialog, "m_saveButton")->click();
        QCOMPARE(m_modal->captions.last(), QStringLiteral("Save digital lighthead signature to file"));
        QCOMPARE(m_modal->filters.last(), QStringLiteral("LuLib lighthead signature files (*.lulib_did)"));
        QVERIFY(QFile::exists(fileName));
    }
    // Opened without a controller: the blank image takes the file's content.
    CDidDlg dialog;
    dialog.SetController(Controller());
    m_modal->openFileName = fileName;
    test::Child<QPushButton>(dialog, "m_openButton")->click();
    QCOMPARE(m_modal->captions.last(), QStringLiteral("Open digital lighthead signature from file"));
    QCOMPARE(test::Child<QLineEdit>(dialog, "m_modelEdit")->text(), QStringLiteral("LH-9"));
    QCOMPARE(test::Child<QLineEdit>(dialog, "m_vendorEdit")->text(), QStringLiteral("Brivona"));
    QCOMPARE(test::Child<QTabWidget>(dialog, "m_circuitsTab")->count(), 2);
    // The raw table is refreshed from the file as well, and the form tab stays the current one.
    QCOMPARE(test::Child<QTableWidget>(dialog, "m_dataTable")->item(2, 0)->text(), QStringLiteral("4C"));   // "LH-9"
    QCOMPARE(test::Child<QTabWidget>(dialog, "m_dataTab")->currentIndex(), 0);

    // A file that cannot be read changes nothing.
    m_modal->openFileName = directory.filePath(QStringLiteral("missing.lulib_did"));
    test::Child<QPushButton>(dialog, "m_openButton")->click();
    QCOMPARE(test::Child<QLineEdit>(dialog, "m_modelEdit")->text(), QStringLiteral("LH-9"));

    // From the raw view, with the header's first cell emptied (read as 0):
    // no "LDID", so nothing is written.
    test::Child<QTabWidget>(dialog, "m_dataTab")->setCurrentIndex(1);
    // An emptied cell is read as 0, so the header no longer matches and the save writes no file.
    // The signature keeps the 0 taken from the table.
    test::Child<QTableWidget>(dialog, "m_dataTable")->item(0, 0)->setText(QString());
    const QString rejected = directory.filePath(QStringLiteral("rejected.lulib_did"));
    m_modal->saveFileName = rejected;
    test::Child<QPushButton>(dialog, "m_saveButton")->click();
    QVERIFY(!QFile::exists(rejected));
    QCOMPARE(dialog.GetSignature().GetPageQ(0)->at(0), '\0');
    // A cancelled dialog does nothing either.
    m_modal->saveFileName.clear();
    test::Child<QPushButton>(dialog, "m_saveButton")->click();
}

void DidDlgTest::removeCircuitDeletesItsPage()
{
    CDidDlg dialog;
    dialog.SetController(Controller());
    dialog.AddCircuit();
    dialog.AddCircuit();
    // The QPointer becomes null once the page widget is deleted, which proves removal deletes the
    // page rather than only taking it out of the tab widget.
    QPointer<QWidget> last = dialog.GetCircuitPage(1);
    test::Child<QPushButton>(dialog, "m_removeButton")->click();
    QVERIFY(last.isNull());
    QCOMPARE(test::Child<QTabWidget>(dialog, "m_circuitsTab")->count(), 1);
    dialog.RemoveCircuit();
    // Removing a circuit with no tabs left changes nothing.
    dialog.RemoveCircuit();   // nothing left: nothing happens
    QCOMPARE(test::Child<QTabWidget>(dialog, "m_circuitsTab")->count(), 0);
}

// Makes the test program's main function for this class.
LULIB_CLIENT_TEST_MAIN(DidDlgTest)
#include "DidDlgTest.moc"
