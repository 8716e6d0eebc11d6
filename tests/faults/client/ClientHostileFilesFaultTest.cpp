// Hostile files picked in the main window, the signature editor and the
// firmware updater, against a serial controller on a pseudo-terminal:
// lighthead texts of 100,000 characters from a definition file keep every
// refresh short, and texts of a megabyte never hold the window long; a
// document nested 100,000 levels deep, larger than any real file or with
// 80,000 attributes on one element is refused as a load that failed, the
// old values kept; a named pipe picked as a file never blocks the window and
// fails to open.
#include "CEventLoopGapMeter.h"
#include "CTriggerWidget.h"
#include "ClientSimFixture.h"
#include "ClientTestMain.h"
#include "ClippedText.h"
#include "DescriptionPages.h"
#include "SerialSearch.h"
#include "TimeBound.h"
#include "WindowChild.h"
#include "sim/CSerialLuxDeviceSim.h"
#include "CDidDlg.h"
#include "CFirmwareUpdateDlg.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTextBrowser>

#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace lulib;
using namespace lulib::test;

namespace {

// What the window may spend on one refresh, and the longest it may stand
// still at a time.
const qint64 kRefreshBudgetMs = 300;
// What refusing a file may take, and loading a pipe, which is refused unread.
const qint64 kLoadBudgetMs = 5000;
const qint64 kPipeBudgetMs = 1000;
// A pipe nobody writes to is opened for writing after this long, which ends
// any read that blocked on it; a load must have ended long before.
const int kPipeWriterAfterMs = int(TimeBoundMs(kPipeBudgetMs)) + 1000;
// Far above any real file, not much above the bounds of the readers.
const int kDeepLevels = 100000;
const int kLargeBytes = 17 * 1024 * 1024;
const int kFloodAttributes = 80000;
// Lighthead texts far longer than any device or file gives.
const int kHugeTextCharacters = 1000000;

enum class FileKind
{
    Parameters,
    Definition,
    Signature,
    Firmware,
};
enum class Shape
{
    Deep,
    Large,
    AttributeFlood,
};

QByteArray DefinitionFile(const QByteArray& vendor, const QByteArray& model, const QByteArray& inside = {},
                          const QByteArray& description = "LED 1")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE lulib_did>\n<lulib_did version=\"1.0\">"
           "<vendor>" + vendor + "</vendor><model>" + model + "</model><serial_number>7</serial_number>"
           "<circuit><circuit_index>0</circuit_index><description>" + description + "</description>"
           "<joined_channel_count>1</joined_channel_count><serial_count>1</serial_count>"
           "<parallel_count>1</parallel_count><led_uf>3.2</led_uf><led_rf>0.5</led_rf>"
           "<led_max_dc_current>0.35</led_max_dc_current><led_max_pulse_current>1.5</led_max_pulse_current>"
           "<led_max_dc_power>1.2</led_max_dc_power><led_rc_thermal>0.0012</led_rc_thermal>"
           "<led_max_on_time>0.01</led_max_on_time></circuit>" + inside + "</lulib_did>\n";
}

// What makes a document hostile, placed inside its root, where a reader skips what it does not know.
QByteArray HostilePart(Shape shape)
{
    if (shape == Shape::Deep)
        return QByteArray("<x>").repeated(kDeepLevels) + QByteArray("</x>").repeated(kDeepLevels);
    if (shape == Shape::AttributeFlood) {
        QByteArray element = "<x";
        for (int i = 0; i < kFloodAttributes; ++i)
            element += " a" + QByteArray::number(i) + "=\"\"";
        return element + "/>";
    }
    return "<!--" + QByteArray(kLargeBytes, ' ') + "-->";
}

// Inserts the part before the document's closing root tag.
QByteArray WithInside(const QByteArray& document, const QByteArray& closingTag, const QByteArray& part)
{
    QByteArray result = document;
    const qsizetype end = result.lastIndexOf(closingTag);
    return end < 0 ? QByteArray() : result.insert(end, part);
}

// Opens the pipe for writing once kPipeWriterAfterMs have passed and a
// reader waits on it, then closes it: a read that blocked ends with nothing.
class CLatePipeWriter
{
public:
    explicit CLatePipeWriter(const QByteArray& path)
        : m_thread([this, path] {
              QElapsedTimer clock;
              clock.start();
              while (!m_stop && clock.elapsed() < kPipeWriterAfterMs)
                  usleep(10000);
              while (!m_stop && clock.elapsed() < kPipeWriterAfterMs + 2000) {
                  const int fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK);
                  if (fd >= 0) {
                      ::close(fd);
                      return;
                  }
                  usleep(10000);
              }
          })
    {
    }
    ~CLatePipeWriter()
    {
        m_stop = true;
        m_thread.join();
    }

private:
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// Runs the event loop until what is posted to it now has run: the layouts,
// the queued calls and the paints, which are posted at the lowest priority,
// as the marker is after them. False when that has not happened within a
// load's bound (the gap meter tells how long the window stood still).
bool RunPostedWork()
{
    class CMarker : public QObject
    {
    public:
        bool arrived = false;

    protected:
        bool event(QEvent* event) override
        {
            if (event->type() != QEvent::User)
                return QObject::event(event);
            arrived = true;
            return true;
        }
    };
    CMarker marker;
    QCoreApplication::postEvent(&marker, new QEvent(QEvent::User), Qt::LowEventPriority);
    return QTest::qWaitFor([&] { return marker.arrived; }, int(TimeBoundMs(kLoadBudgetMs)));
}

} // namespace

Q_DECLARE_METATYPE(FileKind)
Q_DECLARE_METATYPE(Shape)

class ClientHostileFilesFaultTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void longLightheadTextsKeepRefreshesShort();
    void hugeLightheadTextsNeverHoldTheWindowLong();
    void deepLargeOrFloodedFilesAreRefused_data();
    void deepLargeOrFloodedFilesAreRefused();
    void pipesAreNotOpened_data();
    void pipesAreNotOpened();

private:
    bool ConnectSerialDevice();
    QString Write(const QString& name, const QByteArray& content);
    // Loads the file as the kind's user would; the dialogs run in process.
    void Load(FileKind kind, const QString& fileName);
    // What the kind's load leaves visible: a delay, a vendor, a status.
    QString Shown(FileKind kind) const;
    bool LogShows(const QString& text) const;

    QTemporaryDir m_dir;
    QStringList m_answers;   // the names the next file dialogs give
    std::unique_ptr<sim::CSerialLuxDeviceSim> m_serial;
    std::unique_ptr<sim::CScopedSerialPortList> m_ports;
    std::unique_ptr<CLuLibClient> m_window;
    std::unique_ptr<CDidDlg> m_didDialog;
    std::unique_ptr<CFirmwareUpdateDlg> m_firmwareDialog;
};

void ClientHostileFilesFaultTest::initTestCase()
{
    QString reason;
    QVERIFY2(sim::InPrivateNetwork(&reason), qPrintable(reason));
    QVERIFY(m_dir.isValid());
    SetPageSearchStart(m_dir.filePath(QStringLiteral("bin")));
}

void ClientHostileFilesFaultTest::init()
{
    m_answers.clear();
    AnswerBoxesWithYes(nullptr);
    Modal().fileName = [this](QWidget*, ModalSeam::FileMode, const QString&, const QString&, const QString&) {
        return m_answers.isEmpty() ? QString() : m_answers.takeFirst();
    };
    QVERIFY(ConnectSerialDevice());
}

void ClientHostileFilesFaultTest::cleanup()
{
    m_firmwareDialog.reset();
    m_didDialog.reset();
    m_window.reset();
    m_serial.reset();
    m_ports.reset();
    ResetModal();
}

bool ClientHostileFilesFaultTest::ConnectSerialDevice()
{
    m_serial = std::make_unique<sim::CSerialLuxDeviceSim>("LU1");
    if (!m_serial->Start())
        return false;
    m_ports = std::make_unique<sim::CScopedSerialPortList>(QStringList{m_serial->PortName()});
    m_window = std::make_unique<CLuLibClient>();
    m_window->show();
    if (!SearchSerialPortsOnly(*m_window))
        return false;
    m_window->FindAllControllers(true);
    const QList<QTreeWidgetItem*> rows =
        test::Child<QTreeWidget>(*m_window, "m_controllersTree")->findItems(QStringLiteral("LU1"), Qt::MatchExactly, 1);
    return !rows.isEmpty() && SelectAndConnect(*m_window, rows.front());
}

QString ClientHostileFilesFaultTest::Write(const QString& name, const QByteArray& content)
{
    const QString path = m_dir.filePath(name);
    return WriteFile(path, content) ? path : QString();
}

bool ClientHostileFilesFaultTest::LogShows(const QString& text) const
{
    for (int i = 0; i < test::Child<QTreeWidget>(*m_window, "m_logList")->topLevelItemCount(); ++i) {
        if (test::Child<QTreeWidget>(*m_window, "m_logList")->topLevelItem(i)->text(3).contains(text))
            return true;
    }
    return false;
}

void ClientHostileFilesFaultTest::Load(FileKind kind, const QString& fileName)
{
    switch (kind) {
    case FileKind::Parameters:
        m_answers << fileName;
        m_window->OnOpenParams();
        break;
    case FileKind::Definition:
        m_answers << fileName;
        QVERIFY(test::Child<QPushButton>(*m_window, "m_loadDidButton")->isEnabled());
        test::Child<QPushButton>(*m_window, "m_loadDidButton")->click();
        break;
    case FileKind::Signature:
        if (!m_didDialog) {
            m_didDialog = std::make_unique<CDidDlg>(m_window.get());
            m_didDialog->SetController(lulib::ILuController());
        }
        m_answers << fileName;
        test::Child<QPushButton>(*m_didDialog, "m_openButton")->click();
        break;
    case FileKind::Firmware:
        if (!m_firmwareDialog) {
            m_firmwareDialog = std::make_unique<CFirmwareUpdateDlg>(m_window.get());
            m_firmwareDialog->SetController(m_window->GetSelectedController());
        }
        test::Child<QLineEdit>(*m_firmwareDialog, "m_fileNameEdit")->setText(fileName);
        test::Child<QPushButton>(*m_firmwareDialog, "m_checkFirmwareButton")->click();
        break;
    }
}

QString ClientHostileFilesFaultTest::Shown(FileKind kind) const
{
    switch (kind) {
    case FileKind::Parameters: return QString::number(m_window->GetTriggerWidget()->Rows()[0].delaySpin->value());
    case FileKind::Definition: return test::Child<QLabel>(*m_window, "m_lightVendorLabel")->text();
    case FileKind::Signature:
        return m_didDialog ? test::Child<QLineEdit>(*m_didDialog, "m_vendorEdit")->text() : QString();
    case FileKind::Firmware:
        return m_firmwareDialog ? test::Child<QTextEdit>(*m_firmwareDialog, "m_statusBox")->toPlainText() : QString();
    }
    return QString();
}

void ClientHostileFilesFaultTest::longLightheadTextsKeepRefreshesShort()
{
    CLuLibClient& w = *m_window;
    const QByteArray vendor = "V" + QByteArray(100000, 'v');
    const QByteArray model = "M" + QByteArray(100000, 'm');
    m_answers << Write(QStringLiteral("long.lulib_did"), DefinitionFile(vendor, model));
    test::Child<QTabWidget>(w, "m_tabWidget")->setCurrentIndex(1);   // the lighthead page is drawn
    test::Child<QPushButton>(w, "m_loadDidButton")->click();
    QCOMPARE(w.GetSelectedController().GetLightheadCount(), 1);
    // The label shows the vendor up to the shown bound; the lighthead holds it whole.
    QCOMPARE(test::Child<QLabel>(w, "m_lightVendorLabel")->text(), ShownText(QString::fromLatin1(vendor)));
    QCOMPARE(QString::fromStdString(w.GetSelectedController().GetLighthead(0).GetVendor()), QString::fromLatin1(vendor));
    QVERIFY(!w.grab().isNull());

    // Every transaction, selection change and file action ends in a refresh.
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer clock;
        clock.start();
        w.UpdateControllerActions();
        QVERIFY(!w.grab().isNull());
        QVERIFY_WITHIN_BUDGET("UpdateControllerActions with 100,000-character lighthead texts", clock.elapsed(),
                              kRefreshBudgetMs);
    }
    // The missing page is still told, in a text of bounded length.
    const QString notFound = test::Child<QTextBrowser>(w, "m_lightDescBrowser")->toPlainText();
    QVERIFY2(notFound.startsWith(QLatin1String("File:")) && notFound.endsWith(QLatin1String(" not found!")),
             qPrintable(notFound.left(100)));
    QVERIFY2(notFound.size() < 20000, qPrintable(QString::number(notFound.size())));
    // Still usable: a read refreshes and the controls come back.
    test::Child<QPushButton>(w, "m_readButton")->click();
    QVERIFY(WaitForIdle(w));
    QVERIFY(test::Child<QPushButton>(w, "m_readButton")->isEnabled());
}

void ClientHostileFilesFaultTest::hugeLightheadTextsNeverHoldTheWindowLong()
{
    CLuLibClient& w = *m_window;
    const QByteArray vendor = "V" + QByteArray(kHugeTextCharacters, 'v');
    const QByteArray model = "M" + QByteArray(kHugeTextCharacters, 'm');
    const QByteArray description = "D" + QByteArray(kHugeTextCharacters, 'd');
    m_answers << Write(QStringLiteral("huge.lulib_did"), DefinitionFile(vendor, model, {}, description));
    test::Child<QTabWidget>(w, "m_tabWidget")->setCurrentIndex(1);   // the lighthead page is drawn
    QVERIFY(test::Child<QPushButton>(w, "m_loadDidButton")->isEnabled());

    CEventLoopGapMeter meter;
    // Clicked as the user does, from the event loop; then the window paints
    // and refreshes as after any transaction.
    QMetaObject::invokeMethod(test::Child<QPushButton>(w, "m_loadDidButton"), &QPushButton::click,
                              Qt::QueuedConnection);
    QTRY_VERIFY(w.GetSelectedController().GetLightheadCount() == 1);
    w.repaint();
    QVERIFY(RunPostedWork());
    for (int tab = 0; tab < test::Child<QTabWidget>(w, "m_tabWidget")->count(); ++tab) {
        test::Child<QTabWidget>(w, "m_tabWidget")->setCurrentIndex(tab);
        w.repaint();
        QVERIFY(RunPostedWork());
    }
    test::Child<QTabWidget>(w, "m_tabWidget")->setCurrentIndex(1);
    QMetaObject::invokeMethod(&w, &CLuLibClient::UpdateControllerActions, Qt::QueuedConnection);
    QVERIFY(RunPostedWork());
    meter.Stop();
#ifndef LULIB_SANITIZED_BUILD
    // The sanitizers slow the text layouts far more than any window's own
    // work: their build checks what the texts leave, the normal one the time.
    QVERIFY_WITHIN_BUDGET("the longest the window stood still loading and showing 1 MB lighthead texts",
                          meter.LongestGapMs(), kRefreshBudgetMs);
#endif

    // The texts are the lighthead's whole; what is shown starts as they do.
    QCOMPARE(QString::fromStdString(w.GetSelectedController().GetLighthead(0).GetVendor()), QString::fromLatin1(vendor));
    QCOMPARE(test::Child<QLabel>(w, "m_lightVendorLabel")->text(), ShownText(QString::fromLatin1(vendor)));
    QCOMPARE(test::Child<QLabel>(w, "m_lightModelLabel")->text(), ShownText(QString::fromLatin1(model)));
    QVERIFY(test::Child<QLabel>(w, "m_lightVendorLabel")->text().size() < vendor.size());
    test::Child<QPushButton>(w, "m_readButton")->click();
    QVERIFY(WaitForIdle(w));
    QVERIFY(test::Child<QPushButton>(w, "m_readButton")->isEnabled());
}

void ClientHostileFilesFaultTest::deepLargeOrFloodedFilesAreRefused_data()
{
    QTest::addColumn<FileKind>("kind");
    QTest::addColumn<Shape>("shape");
    const QList<QPair<const char*, FileKind>> kinds = {
        {"parameters", FileKind::Parameters}, {"definition", FileKind::Definition}, {"signature", FileKind::Signature}};
    for (const auto& [name, kind] : kinds) {
        QTest::newRow(qPrintable(QStringLiteral("%1, nested deep").arg(QLatin1String(name)))) << kind << Shape::Deep;
        QTest::newRow(qPrintable(QStringLiteral("%1, too large").arg(QLatin1String(name)))) << kind << Shape::Large;
        QTest::newRow(qPrintable(QStringLiteral("%1, 80,000 attributes on one element").arg(QLatin1String(name))))
            << kind << Shape::AttributeFlood;
    }
}

void ClientHostileFilesFaultTest::deepLargeOrFloodedFilesAreRefused()
{
    QFETCH(FileKind, kind);
    QFETCH(Shape, shape);
    CLuLibClient& w = *m_window;
    // A good file first: its values are the old ones that must stay.
    QByteArray good;
    QByteArray hostile;
    QString kept;
    if (kind == FileKind::Parameters) {
        QSpinBox* delay = w.GetTriggerWidget()->Rows()[0].delaySpin;
        delay->setValue(delay->value() + 5);
        kept = QString::number(delay->value());
        const QString saved = m_dir.filePath(QStringLiteral("good.lulib_par"));
        w.Apply(w.GetSelectedController());
        QVERIFY(w.GetSelectedController().SaveParamsToFile(QFile::encodeName(saved).toStdString()));
        QFile file(saved);
        QVERIFY(file.open(QIODevice::ReadOnly));
        good = file.readAll();
        // The hostile file holds a different delay: loaded, it would show.
        delay->setValue(delay->value() + 5);
        w.Apply(w.GetSelectedController());
        QVERIFY(w.GetSelectedController().SaveParamsToFile(QFile::encodeName(saved).toStdString()));
        QVERIFY(file.seek(0));
        hostile = WithInside(file.readAll(), "</lulib_params>", HostilePart(shape));
    } else {
        good = DefinitionFile("Good", "Head");
        hostile = DefinitionFile("Hostile", "Head", HostilePart(shape));
        kept = QStringLiteral("Good");
    }
    QVERIFY(!hostile.isEmpty());
    Load(kind, Write(QStringLiteral("good.file"), good));
    QCOMPARE(Shown(kind), kept);

    QElapsedTimer clock;
    clock.start();
    Load(kind, Write(QStringLiteral("hostile.file"), hostile));
    const qint64 elapsed = clock.elapsed();
    // Refused as a failed load: the old values stay.
    QCOMPARE(Shown(kind), kept);
    if (kind == FileKind::Parameters)
        QVERIFY(LogShows(QStringLiteral("Could not load the parameter file")));
    QVERIFY_WITHIN_BUDGET("loading the refused file", elapsed, kLoadBudgetMs);
    // Still usable: the good file loads again.
    Load(kind, m_dir.filePath(QStringLiteral("good.file")));
    QCOMPARE(Shown(kind), kept);
}

void ClientHostileFilesFaultTest::pipesAreNotOpened_data()
{
    QTest::addColumn<FileKind>("kind");
    QTest::newRow("parameters") << FileKind::Parameters;
    QTest::newRow("definition") << FileKind::Definition;
    QTest::newRow("signature") << FileKind::Signature;
    QTest::newRow("firmware") << FileKind::Firmware;
}

void ClientHostileFilesFaultTest::pipesAreNotOpened()
{
    QFETCH(FileKind, kind);
    const QString pipe = m_dir.filePath(QStringLiteral("pipe-%1").arg(int(kind)));
    QFile::remove(pipe);
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString before = Shown(kind);

    QElapsedTimer clock;
    clock.start();
    {
        CLatePipeWriter writer(QFile::encodeName(pipe));
        Load(kind, pipe);
    }
    const qint64 elapsed = clock.elapsed();
    QVERIFY_WITHIN_BUDGET("loading a pipe", elapsed, kPipeBudgetMs);
    // The load's "could not open" path.
    switch (kind) {
    case FileKind::Parameters: QVERIFY(LogShows(QStringLiteral("Could not load the parameter file"))); break;
    case FileKind::Firmware: QVERIFY(Shown(kind).endsWith(QLatin1String("Could not open file!"))); break;
    default: QCOMPARE(Shown(kind), before); break;
    }
}

LULIB_CLIENT_TEST_MAIN(ClientHostileFilesFaultTest)
#include "ClientHostileFilesFaultTest.moc"
