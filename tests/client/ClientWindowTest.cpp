// The main window in process against the real library: its start state,
// its close handling and the tool keys.
#include "CLuLibClient.h"
#include "ClientTestMain.h"
#include "DescriptionPages.h"
#include "ModalSeam.h"
#include "ScreenImage.h"
#include "WindowChild.h"

#include "sim/CNetworkProtocolSim.h"
#include "sim/NetworkDeviceIdentity.h"

#include <QAction>
#include <QDialog>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>

#include <memory>
#include <mutex>

using namespace lulib;

// Each test gets a fresh, shown and active window in init, with the modal seam replaced so that
// dialogs and message boxes never wait for a user; the tests then check what the window shows or
// which titles were recorded.
class ClientWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startState();
    void escapeAndEnterLeaveWindowOpen();
    void closeButtonClosesWindow();
    void toolKeysWorkWithoutSelection();
    void secondWindowInOneProcess();
    void actionsWithoutSelectionDoNothing();
    void searchLeavesNoClosedDialogOnTheScreen();

private:
    std::unique_ptr<CLuLibClient> m_window;
    QStringList m_boxes;   // titles of the message boxes shown
    QTemporaryDir m_programDir;   // no "defs" or "doc" near it: F1 starts no viewer
    QStringList m_dialogs; // titles of the dialogs run
};

void ClientWindowTest::init()
{
    // The boxes from the previous test are dropped here, so every emptiness check covers only this
    // test's own window.
    m_boxes.clear();
    SetPageSearchStart(m_programDir.path());
    m_dialogs.clear();
    // Every dialog the window runs through the seam is recorded by title and answered Rejected, as
    // a user cancelling it would.
    Modal().exec = [this](QDialog* dialog) {
        m_dialogs << dialog->windowTitle();
        return int(QDialog::Rejected);
    };
    // Boxes are answered Ok and recorded, so a test can prove that no box appeared by finding
    // m_boxes empty.
    Modal().messageBox = [this](QWidget*, QMessageBox::Icon, const QString& title, const QString&,
                                QMessageBox::StandardButtons, QMessageBox::StandardButton) {
        m_boxes << title;
        return QMessageBox::Ok;
    };
    m_window = std::make_unique<CLuLibClient>();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // The window's shortcuts match only once it is active, which a loaded
    // X server may report well after the window shows.
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

void ClientWindowTest::cleanup()
{
    // The window goes before the seam is reset, so a box or dialog raised while it is torn down
    // still lands on this test's lambdas.
    m_window.reset();
    ResetModal();
    // An empty start clears the page search start that init pointed at the temporary directory.
    SetPageSearchStart(QString());
}

void ClientWindowTest::startState()
{
    CLuLibClient& w = *m_window;
    QCOMPARE(w.objectName(), QStringLiteral("ui_CLuLibClient"));
    QVERIFY(w.windowTitle().startsWith(QStringLiteral("LuLibClient - ")));
    QCOMPARE(test::Child<QLabel>(w, "m_lastOpTime")->text(), QStringLiteral("0 [ms]"));
    QVERIFY(!test::Child<QLabel>(w, "m_version")->text().isEmpty());
    QVERIFY(test::Child<QLabel>(w, "m_version")->text() != QStringLiteral("0.0.0.0"));
    QVERIFY(!test::Child<QProgressBar>(w, "m_progressBar")->isVisible());
    // The bar's range of 0 to 1000 holds the watch's heartbeat, which runs from 0 to 999 (the time
    // modulo one second).
    QCOMPARE(test::Child<QProgressBar>(w, "m_progressBar")->maximum(), 1000);
    // With no controller connected, every tab starts disabled; on failure the text of the
    // offending tab is reported.
    for (int i = 0; i < test::Child<QTabWidget>(w, "m_tabWidget")->count(); ++i)
        QVERIFY2(!test::Child<QTabWidget>(w, "m_tabWidget")->isTabEnabled(i),
                 qPrintable(test::Child<QTabWidget>(w, "m_tabWidget")->tabText(i)));
    QCOMPARE(test::Child<QTabWidget>(w, "m_tabWidget")->currentIndex(), 0);
    QVERIFY(test::Child<QPushButton>(w, "m_findButton")->isEnabled());
    // None of the controller buttons is enabled while nothing is selected; a failure names the
    // button by its object name.
    for (QWidget* control : {static_cast<QWidget*>(test::Child<QPushButton>(w, "m_setIpButton")),
                             static_cast<QWidget*>(test::Child<QPushButton>(w, "m_connectButton")),
                             static_cast<QWidget*>(test::Child<QPushButton>(w, "m_disconnectButton")),
                             static_cast<QWidget*>(test::Child<QPushButton>(w, "m_readButton")),
                             static_cast<QWidget*>(test::Child<QPushButton>(w, "m_sendButton")),
                             static_cast<QWidget*>(test::Child<QPushButton>(w, "m_firmwareUpdateButton")),
                             static_cast<QWidget*>(test::Child<QPushButton>(w, "m_checkParamsButton"))})
        QVERIFY2(!control->isEnabled(), qPrintable(control->objectName()));
    QCOMPARE(test::Child<QTreeWidget>(w, "m_controllersTree")->headerItem()->text(0), QStringLiteral("Connection"));
    QCOMPARE(test::Child<QTreeWidget>(w, "m_controllersTree")->headerItem()->text(1), QStringLiteral("Model"));
    QCOMPARE(test::Child<QTreeWidget>(w, "m_controllersTree")->headerItem()->text(2), QStringLiteral("Name"));
    QCOMPARE(test::Child<QComboBox>(w, "m_logPriorityBox")->currentText(), QStringLiteral("Info"));
    // The status table starts with three rows, and its second row names the serial number.
    QCOMPARE(test::Child<QTableWidget>(w, "m_statusTable")->rowCount(), 3);
    QCOMPARE(test::Child<QTableWidget>(w, "m_statusTable")->item(1, 0)->text(), QStringLiteral("Serial Number"));
    QCOMPARE(test::Child<QLabel>(w, "m_typeLabel")->text(), QString());
    QVERIFY(!test::Child<QPushButton>(w, "m_findButton")->icon().isNull());
}

// None of Escape, Return and Enter may close the window or press a default button such as Send.
void ClientWindowTest::escapeAndEnterLeaveWindowOpen()
{
    QTest::keyClick(m_window.get(), Qt::Key_Escape);
    QTest::keyClick(m_window.get(), Qt::Key_Return);
    QTest::keyClick(m_window.get(), Qt::Key_Enter);
    QVERIFY(m_window->isVisible());
    QVERIFY(m_boxes.isEmpty());   // Send is disabled, so no question either
}

void ClientWindowTest::closeButtonClosesWindow()
{
    // close() returns true only when the close event is accepted.
    QVERIFY(m_window->close());
    QVERIFY(!m_window->isVisible());
}

void ClientWindowTest::toolKeysWorkWithoutSelection()
{
    // All three actions must be application shortcuts, so their keys match whichever child widget
    // has focus, as the presses below on the tree and the log list show.
    for (const char* name : {"UdpDlg", "DidDlg", "HelpDlg"}) {
        QAction* action = m_window->findChild<QAction*>(QString::fromLatin1(name));
        QVERIFY(action);
        QVERIFY(action->isEnabled());
        QCOMPARE(action->shortcutContext(), Qt::ApplicationShortcut);
    }
    QTest::keyClick(test::Child<QTreeWidget>(*m_window, "m_controllersTree"), Qt::Key_F4);
    QTest::keyClick(test::Child<QTreeWidget>(*m_window, "m_logList"), Qt::Key_F1);
    // F1 opens the help without a box (ClientPagesTest).
    QTest::keyClick(test::Child<QTreeWidget>(*m_window, "m_logList"), Qt::Key_F3);
    // The list holds one entry per dialog run, in press order: F4 ran the signature dialog and F3
    // the UDP one, while F1 added none.
    QCOMPARE(m_dialogs, QStringList({"Digital Lighthead Signature", "UDP Sending Dialog"}));
    QVERIFY(m_boxes.isEmpty());
}

void ClientWindowTest::secondWindowInOneProcess()
{
    // The first window's registry entry goes with it: the second gets events.
    m_window.reset();
    // The new window is created but not shown, so only its initial contents are checked.
    m_window = std::make_unique<CLuLibClient>();
    QCOMPARE(test::Child<QTreeWidget>(*m_window, "m_controllersTree")->topLevelItemCount(), 0);
    QVERIFY(test::Child<QPushButton>(*m_window, "m_findButton")->isEnabled());
}

void ClientWindowTest::actionsWithoutSelectionDoNothing()
{
    CLuLibClient& w = *m_window;
    // Each slot is called directly through its member pointer with no controller selected; none
    // may show a box, start a transaction or change the last operation's time.
    for (auto slot : {&CLuLibClient::OnConnectController, &CLuLibClient::OnDisconnectController,
                      &CLuLibClient::OnSetIpController, &CLuLibClient::OnReadController,
                      &CLuLibClient::OnDetectLighthead, &CLuLibClient::OnSendController,
                      &CLuLibClient::OnCheckParams, &CLuLibClient::OnFirmwareUpdate, &CLuLibClient::OnOpenParams,
                      &CLuLibClient::OnSaveParams, &CLuLibClient::OnLoadLightheadDef,
                      &CLuLibClient::OnLogResetButton})
        (w.*slot)();
    QVERIFY(m_boxes.isEmpty());
    QVERIFY(w.GetTransactionController().IsNull());
    QCOMPARE(test::Child<QLabel>(w, "m_lastOpTime")->text(), QStringLiteral("0 [ms]"));
}

// The macro defines main; the slot defined after it is still the member declared in the class,
// which moc registers from there.
LULIB_CLIENT_TEST_MAIN(ClientWindowTest)
void ClientWindowTest::searchLeavesNoClosedDialogOnTheScreen()
{
    // The search holds the event loop for its waits. The Find dialog that
    // started it is closed by then: while the controller hears the search,
    // the screen shows there the window beneath as it was drawn, not the
    // dialog.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("only a window system keeps what a closed window showed");
    CLuLibClient& w = *m_window;
    // The lock guards dialogRect and duringTheSearch, which are shared between the device's
    // receive tap and the exec lambda.
    std::mutex lock;
    QRect dialogRect;   // on the screen
    QImage duringTheSearch;
    sim::CNetworkProtocolSim device(sim::MakeNetworkDevice(0));
    device.SetReceiveTap([&](const QByteArray&) {
        const std::lock_guard<std::mutex> guard(lock);
        // The screen is shot only once, at the first request the device receives after the
        // dialog's rectangle is known.
        if (duringTheSearch.isNull() && !dialogRect.isEmpty())
            duringTheSearch = test::ScreenImage(dialogRect);
    });
    QVERIFY(device.Start());
    QImage drawn;
    bool dialogOnScreen = false;
    // The dialog is centred over the window and really shown; the window's own rendering of the
    // area beneath it is grabbed, and Accepted is returned so the search goes on.
    Modal().exec = [&](QDialog* dialog) {
        dialog->move(w.frameGeometry().center() - dialog->rect().center());
        dialog->show();
        dialogOnScreen = QTest::qWaitForWindowExposed(dialog) && test::OnScreen(*dialog);
        // The compared area is clipped to the window and the screen, so both images cover the same
        // pixels.
        const QRect shown = dialog->frameGeometry() & w.geometry() & w.screen()->geometry();
        // The grab is taken in window coordinates and converted to RGB32, so it can be compared
        // pixel by pixel with the screen image.
        drawn = w.grab(QRect(w.mapFromGlobal(shown.topLeft()), shown.size()))
                    .toImage()
                    .convertToFormat(QImage::Format_RGB32);
        {
            const std::lock_guard<std::mutex> guard(lock);
            dialogRect = shown;
        }
        // The dialog is hidden before exec returns, so during the search the screen should show
        // the window beneath, not the dialog.
        dialog->hide();
        return int(QDialog::Accepted);
    };
    // The checks below rely on the dialog having run and the discovery requests having reached the
    // device by the time this call returns.
    w.OnFindAllControllers();
    QVERIFY(dialogOnScreen);
    QVERIFY(device.DiscoveryRequestCount() > 0);
    // The lock is held while reading the image, because the tap may still fire on a later request.
    const std::lock_guard<std::mutex> guard(lock);
    QVERIFY(!duringTheSearch.isNull());
    // A grab of part of the window draws a frame's corner a pixel off.
    QVERIFY(test::ImageShows(duringTheSearch, drawn, QStringLiteral("CLuLibClient-where-the-dialog-lay"), 1));
}

#include "ClientWindowTest.moc"
