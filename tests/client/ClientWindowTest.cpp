// The main window in process against the real library: its start state,
// its close handling and the tool keys.
#include "CLuLibClient.h"
#include "ClientTestMain.h"
#include "DescriptionPages.h"
#include "ModalSeam.h"

#include <QAction>
#include <QTabWidget>
#include <QTemporaryDir>

#include <memory>

using namespace lulib;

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

private:
    std::unique_ptr<CLuLibClient> m_window;
    QStringList m_boxes;   // titles of the message boxes shown
    QTemporaryDir m_programDir;   // no "defs" or "doc" near it: F1 starts no viewer
    QStringList m_dialogs; // titles of the dialogs run
};

void ClientWindowTest::init()
{
    m_boxes.clear();
    SetPageSearchStart(m_programDir.path());
    m_dialogs.clear();
    Modal().exec = [this](QDialog* dialog) {
        m_dialogs << dialog->windowTitle();
        return int(QDialog::Rejected);
    };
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
    m_window.reset();
    ResetModal();
    SetPageSearchStart(QString());
}

void ClientWindowTest::startState()
{
    CLuLibClient& w = *m_window;
    QCOMPARE(w.objectName(), QStringLiteral("ui_CLuLibClient"));
    QVERIFY(w.windowTitle().startsWith(QStringLiteral("LuLibClient - ")));
    QCOMPARE(w.m_lastOpTime->text(), QStringLiteral("0 [ms]"));
    QVERIFY(!w.m_version->text().isEmpty());
    QVERIFY(w.m_version->text() != QStringLiteral("0.0.0.0"));
    QVERIFY(!w.m_progressBar->isVisible());
    QCOMPARE(w.m_progressBar->maximum(), 1000);
    for (int i = 0; i < w.m_tabWidget->count(); ++i)
        QVERIFY2(!w.m_tabWidget->isTabEnabled(i), qPrintable(w.m_tabWidget->tabText(i)));
    QCOMPARE(w.m_tabWidget->currentIndex(), 0);
    QVERIFY(w.m_findButton->isEnabled());
    for (QWidget* control : {static_cast<QWidget*>(w.m_setIpButton), static_cast<QWidget*>(w.m_connectButton),
                             static_cast<QWidget*>(w.m_disconnectButton), static_cast<QWidget*>(w.m_readButton),
                             static_cast<QWidget*>(w.m_sendButton), static_cast<QWidget*>(w.m_firmwareUpdateButton),
                             static_cast<QWidget*>(w.m_checkParamsButton)})
        QVERIFY2(!control->isEnabled(), qPrintable(control->objectName()));
    QCOMPARE(w.m_controllersTree->headerItem()->text(0), QStringLiteral("Connection"));
    QCOMPARE(w.m_controllersTree->headerItem()->text(1), QStringLiteral("Model"));
    QCOMPARE(w.m_controllersTree->headerItem()->text(2), QStringLiteral("Name"));
    QCOMPARE(w.m_logPriorityBox->currentText(), QStringLiteral("Info"));
    QCOMPARE(w.m_statusTable->rowCount(), 3);
    QCOMPARE(w.m_statusTable->item(1, 0)->text(), QStringLiteral("Serial Number"));
    QCOMPARE(w.m_typeLabel->text(), QString());
    QVERIFY(!w.m_findButton->icon().isNull());
}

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
    QVERIFY(m_window->close());
    QVERIFY(!m_window->isVisible());
}

void ClientWindowTest::toolKeysWorkWithoutSelection()
{
    for (const char* name : {"UdpDlg", "DidDlg", "HelpDlg"}) {
        QAction* action = m_window->findChild<QAction*>(QString::fromLatin1(name));
        QVERIFY(action);
        QVERIFY(action->isEnabled());
        QCOMPARE(action->shortcutContext(), Qt::ApplicationShortcut);
    }
    QTest::keyClick(m_window->m_controllersTree, Qt::Key_F4);
    QTest::keyClick(m_window->m_logList, Qt::Key_F1);
    // F1 opens the help without a box (ClientPagesTest).
    QTest::keyClick(m_window->m_logList, Qt::Key_F3);
    QCOMPARE(m_dialogs, QStringList({"Digital Lighthead Signature", "UDP Sending Dialog"}));
    QVERIFY(m_boxes.isEmpty());
}

void ClientWindowTest::secondWindowInOneProcess()
{
    // The first window's registry entry goes with it: the second gets events.
    m_window.reset();
    m_window = std::make_unique<CLuLibClient>();
    QCOMPARE(m_window->m_controllersTree->topLevelItemCount(), 0);
    QVERIFY(m_window->m_findButton->isEnabled());
}

void ClientWindowTest::actionsWithoutSelectionDoNothing()
{
    CLuLibClient& w = *m_window;
    for (auto slot : {&CLuLibClient::OnConnectController, &CLuLibClient::OnDisconnectController,
                      &CLuLibClient::OnSetIpController, &CLuLibClient::OnReadController,
                      &CLuLibClient::OnDetectLighthead, &CLuLibClient::OnSendController,
                      &CLuLibClient::OnCheckParams, &CLuLibClient::OnFirmwareUpdate, &CLuLibClient::OnOpenParams,
                      &CLuLibClient::OnSaveParams, &CLuLibClient::OnLoadLightheadDef,
                      &CLuLibClient::OnLogResetButton})
        (w.*slot)();
    QVERIFY(m_boxes.isEmpty());
    QVERIFY(w.GetTransactionController().IsNull());
    QCOMPARE(w.m_lastOpTime->text(), QStringLiteral("0 [ms]"));
}

LULIB_CLIENT_TEST_MAIN(ClientWindowTest)
#include "ClientWindowTest.moc"
