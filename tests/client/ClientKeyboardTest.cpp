// The main window as a keyboard-only user, a screen reader and a small
// screen meet it: the Tab chain reaches every enabled control in the form's
// order and leads out of every page again; Return sends only when no open
// drop-down takes it, and a Return in its question sends nothing; the focus
// comes back to the control that started a read or send; controls have
// names; device texts never widen it.
#include "AccessibleNames.h"
#include "CPhysOutputWidget.h"
#include "CTriggerWidget.h"
#include "ClientSimFixture.h"
#include "ClientTestMain.h"
#include "FocusChainWalk.h"
#include "MessageBoxPresses.h"
#include "ShowActive.h"
#include "CDidDlg.h"
#include "WindowChild.h"

#include <QAccessible>
#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSpinBox>
#include <QTabBar>

using namespace lulib;
using namespace lulib::test;


// Each slot gets a new window, shown and active. Message boxes answer No and their texts collect
// in m_questions, unless a slot resets the seams so that CNextBoxAnswer can press keys in the real
// box.
class ClientKeyboardTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void focusChainReachesEveryControl_data();
    void focusChainReachesEveryControl();
    void tabLeadsOutOfTheParametersPage();
    void returnInOpenDropDownDoesNotSend();
    void returnOnParametersPageAsks();
    void returnInTheSendQuestionSendsNothing();
    void focusComesBackAfterTheAction_data();
    void focusComesBackAfterTheAction();
    void focusMovedDuringTheActionStays();
    void screenReaderNamesAndDescriptions();
    void everyControlHasAName_data();
    void everyControlHasAName();
    void longDeviceTextsNeverWidenTheWindow();

private:
    bool Connect(int modeCode, const QString& model = QString());
    // The lines the device received from entry `from` on, up to a status
    // read made now through the same library and line: what came before it.
    QList<QByteArray> LinesUpToAStatusRead(int from);

    std::unique_ptr<CLuLibClient> m_window;
    std::unique_ptr<sim::CNetworkProtocolSim> m_device;
    // Texts of the message boxes shown through the seam set in init.
    QStringList m_questions;
};

void ClientKeyboardTest::initTestCase()
{
    QString reason;
    // Every slot connects to a simulator that needs a private network, so the test case stops with
    // the reason if there is none.
    QVERIFY2(sim::InPrivateNetwork(&reason), qPrintable(reason));
}

void ClientKeyboardTest::init()
{
    m_questions.clear();
    // Every box is recorded and answered No, so nothing is sent unless a slot replaces this seam.
    Modal().messageBox = [this](QWidget*, QMessageBox::Icon, const QString&, const QString& text,
                                QMessageBox::StandardButtons, QMessageBox::StandardButton) {
        m_questions << text;
        return QMessageBox::No;
    };
    m_window = std::make_unique<CLuLibClient>();
    // The window must be active so that key clicks and focus changes reach it.
    QVERIFY(ShowActive(*m_window));
}

void ClientKeyboardTest::cleanup()
{
    // The window goes before the device it is connected to, and then the modal seams are reset.
    m_window.reset();
    m_device.reset();
    ResetModal();
}

bool ClientKeyboardTest::Connect(int modeCode, const QString& model)
{
    sim::NetworkDeviceIdentity identity = sim::MakeNetworkDevice(0);
    // A given model replaces both the model and the user-defined name, so the long-text slot shows
    // it in both labels.
    if (!model.isEmpty())
        identity.model = identity.userDefinedName = model;
    sim::NetworkDeviceState state = sim::CNetworkProtocolSim::DefaultState(identity);
    // The mode code is set in the state before Start, so the window reads that mode when it
    // connects.
    state.modeCode = modeCode;
    m_device = std::make_unique<sim::CNetworkProtocolSim>(identity);
    m_device->SetState(state);
    return m_device->Start() && FindAndConnect(*m_window, m_device->Identity().serialNumber);
}

void ClientKeyboardTest::focusChainReachesEveryControl_data()
{
    // The page column is the tab index: 0 is parameters, 1 lightheads, 3 log and 4 status.
    QTest::addColumn<int>("modeCode");   // -1: no controller
    QTest::addColumn<int>("page");
    QTest::newRow("nothing selected") << -1 << 0;
    QTest::newRow("connected, mode Off") << 0 << 0;
    QTest::newRow("connected, external trigger") << 1 << 0;
    QTest::newRow("connected, Lightheads page") << 1 << 1;
    QTest::newRow("connected, Log page") << 1 << 3;
    QTest::newRow("connected, Status page") << 1 << 4;
}

void ClientKeyboardTest::focusChainReachesEveryControl()
{
    QFETCH(int, modeCode);
    QFETCH(int, page);
    CLuLibClient& w = *m_window;
    // order is the Tab order the form should follow. mustReach lists the controls the walk has to
    // visit, and it starts with those present even without a controller.
    QList<QWidget*> order = {test::Child<QPushButton>(w, "m_findButton"),
                             test::Child<QPushButton>(w, "m_setIpButton"),
                             test::Child<QPushButton>(w, "m_connectButton"),
                             test::Child<QPushButton>(w, "m_disconnectButton"),
                             test::Child<QTreeWidget>(w, "m_controllersTree"),
                             test::Child<QTabWidget>(w, "m_tabWidget")->tabBar(),
                             test::Child<QPushButton>(w, "m_readButton"),
                             test::Child<QPushButton>(w, "m_sendButton"),
                             test::Child<QComboBox>(w, "m_modeCB"),
                             test::Child<QPushButton>(w, "m_checkParamsButton"),
                             test::Child<QPushButton>(w, "m_openButton"),
                             test::Child<QPushButton>(w, "m_saveButton")};
    QList<QWidget*> mustReach = {test::Child<QPushButton>(w, "m_findButton"),
                                 test::Child<QTreeWidget>(w, "m_controllersTree"),
                                 test::Child<QPushButton>(w, "m_helpButton")};
    if (modeCode >= 0) {
        QVERIFY(Connect(modeCode));
        const CTriggerWidget& triggers = *w.GetTriggerWidget();
        const CPhysOutputWidget& outputs = *w.GetPhysOutputWidget();
        QVERIFY(!triggers.Rows().isEmpty() && !outputs.CurrentRows().isEmpty());
        // The first trigger row and first current output row stand for the editors, and they
        // always join the order when a controller is connected.
        QList<QWidget*> editorControls;
        editorControls << triggers.Rows()[0].enableCheck << triggers.Rows()[0].delaySpin << triggers.Rows()[0].onSpin
                       << outputs.CurrentRows()[0].currentSpin << outputs.CurrentRows()[0].triggerCombo;
        order += editorControls;
        mustReach << test::Child<QPushButton>(w, "m_disconnectButton")
                  << test::Child<QTabWidget>(w, "m_tabWidget")->tabBar();
        if (page == 0)
            mustReach << test::Child<QPushButton>(w, "m_readButton") << test::Child<QPushButton>(w, "m_sendButton")
                      << test::Child<QComboBox>(w, "m_modeCB") << test::Child<QPushButton>(w, "m_openButton")
                      << test::Child<QPushButton>(w, "m_saveButton");
        // The editors have to be reached only in mode 1 on the parameters page. With mode 0 they
        // are kept in the order but are not required.
        if (modeCode == 1 && page == 0)
            mustReach += editorControls;
        test::Child<QTabWidget>(w, "m_tabWidget")->setCurrentIndex(page);
        // The controls each tab adds, at the same index as setCurrentIndex. Page 0 adds none
        // beyond the editors already listed.
        const QList<QList<QWidget*>> pages = {
            {},
            {test::Child<QPushButton>(w, "m_detectDidButton"), test::Child<QPushButton>(w, "m_loadDidButton"),
             test::Child<QTextBrowser>(w, "m_lightDescBrowser")},
            {test::Child<QTextBrowser>(w, "m_descBrowser")},
            {test::Child<QComboBox>(w, "m_logPriorityBox"), test::Child<QPushButton>(w, "m_logSaveButton"),
             test::Child<QPushButton>(w, "m_logResetButton"), test::Child<QTreeWidget>(w, "m_logList")},
            {test::Child<QPushButton>(w, "m_firmwareUpdateButton"), test::Child<QTableWidget>(w, "m_statusTable")}};
        order += pages.at(page);
        // On the other pages only the enabled controls have to be reached, while the disabled ones
        // stay in the order.
        if (page > 0) {
            for (QWidget* control : pages.at(page)) {
                if (control->isEnabled())
                    mustReach << control;
            }
        }
    }
    // Help ends the order in every row.
    order << test::Child<QPushButton>(w, "m_helpButton");

    // The walk starts at Find. An empty fault string means the chain matched.
    const QString fault = CheckFocusChain(test::Child<QPushButton>(w, "m_findButton"), order, mustReach);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

void ClientKeyboardTest::tabLeadsOutOfTheParametersPage()
{
    QVERIFY(Connect(1));
    test::Child<QPushButton>(*m_window, "m_saveButton")->setFocus(Qt::MouseFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), test::Child<QPushButton>(*m_window, "m_saveButton"));
    // From Save, Tab is pressed up to 200 times until Help has focus, and each widget visited is
    // noted for the failure message.
    QStringList visited;
    for (int press = 0;
         press < 200 && QApplication::focusWidget() != test::Child<QPushButton>(*m_window, "m_helpButton"); ++press) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << WidgetName(QApplication::focusWidget());
    }
    QVERIFY2(QApplication::focusWidget() == test::Child<QPushButton>(*m_window, "m_helpButton"),
             qPrintable(visited.join(", ")));
    // Tab from Help wraps to Find, and Backtab from Find goes back to Help, so focus never gets
    // stuck inside a page.
    QTest::keyClick(test::Child<QPushButton>(*m_window, "m_helpButton"), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), test::Child<QPushButton>(*m_window, "m_findButton"));
    QTest::keyClick(test::Child<QPushButton>(*m_window, "m_findButton"), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), test::Child<QPushButton>(*m_window, "m_helpButton"));
}

void ClientKeyboardTest::returnInOpenDropDownDoesNotSend()
{
    QVERIFY(Connect(0));
    QComboBox* modes = test::Child<QComboBox>(*m_window, "m_modeCB");
    QVERIFY(modes->count() >= 2);
    modes->setCurrentIndex(0);
    modes->setFocus(Qt::TabFocusReason);
    // Four rounds, each moving to the next item and confirming it, alternating Return and Enter.
    // With three modes the index goes 1, 2, 0 (reached with Home) and then 1.
    for (int attempt = 0; attempt < 4; ++attempt) {
        modes->showPopup();
        QTRY_VERIFY(QApplication::activePopupWidget());
        QWidget* list = QApplication::focusWidget();
        // The key must go to the popup list, not to the combo box.
        QVERIFY(list && list->window() == QApplication::activePopupWidget());
        const int next = (modes->currentIndex() + 1) % modes->count();
        QTest::keyClick(list, next == 0 ? Qt::Key_Home : Qt::Key_Down);
        QTest::keyClick(list, attempt % 2 ? Qt::Key_Enter : Qt::Key_Return);
        QTRY_VERIFY(!QApplication::activePopupWidget());
        QCOMPARE(modes->currentIndex(), next);
        // Confirming a choice in the open list asks nothing, so no send is offered.
        QVERIFY2(m_questions.isEmpty(), qPrintable(m_questions.join(" | ")));
    }
}

void ClientKeyboardTest::returnOnParametersPageAsks()
{
    QVERIFY(Connect(0));
    test::Child<QComboBox>(*m_window, "m_modeCB")->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), test::Child<QComboBox>(*m_window, "m_modeCB"));
    QTest::keyClick(test::Child<QComboBox>(*m_window, "m_modeCB"), Qt::Key_Return);
    // Return on the closed mode box asks exactly this one question, which the seam answers No.
    QCOMPARE(m_questions, QStringList{QStringLiteral("Set new params?\n")});
}

QList<QByteArray> ClientKeyboardTest::LinesUpToAStatusRead(int from)
{
    const lulib::ILuController controller = m_window->GetSelectedController();
    // If the status read fails, a single placeholder entry is returned, so the comparison fails
    // and prints it.
    if (!controller.BeginTransaction(LULIB_TRANSACTION_READ_STATUS) || !controller.WaitForTransaction())
        return {"(the status read failed)"};
    return m_device->ReceivedLines().Entries().mid(from);
}

void ClientKeyboardTest::returnInTheSendQuestionSendsNothing()
{
    QVERIFY(Connect(0));
    // The real message box is shown from here on.
    ResetModal();
    CLuLibClient& w = *m_window;
    // A change that a send would carry to the device.
    QVERIFY(SelectRunningMode(w, LULIB_RUNNING_MODE_CONTINUOUS));
    QComboBox* modes = test::Child<QComboBox>(w, "m_modeCB");
    modes->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), modes);
    int before = m_device->ReceivedLines().Count();

    // Return in the window asks; Return and Return again in the question
    // do nothing, and Escape answers No.
    {
        // The two Returns must leave the box open, and the Escape closes it as No.
        CNextBoxAnswer answer({PressKey(Qt::Key_Return), PressKey(Qt::Key_Return), PressKey(Qt::Key_Escape)});
        QTest::keyClick(modes, Qt::Key_Return);
        QVERIFY(answer.Seen().shown);
        QCOMPARE(answer.Seen().text, QStringLiteral("Set new params?\n"));
        // A send the box let through has ended by now.
        QVERIFY(WaitForIdle(w));
        // The device gets only these three lines and keeps mode 0, so nothing was sent.
        const QList<QByteArray> lines = LinesUpToAStatusRead(before);
        QVERIFY2(lines == (QList<QByteArray>{"+", "RT", "-"}), lines.join(' ').constData());
        QCOMPARE(m_device->State().modeCode, 0);
        QVERIFY2(answer.Seen().fault.isEmpty(), qPrintable(answer.Seen().fault));
    }
    before = m_device->ReceivedLines().Count();

    // Its own key sends.
    QVERIFY(ShowActive(*m_window));
    QCOMPARE(QApplication::focusWidget(), modes);
    {
        // Y answers the question Yes.
        CNextBoxAnswer answer({PressKey(Qt::Key_Y)});
        QTest::keyClick(modes, Qt::Key_Return);
        QVERIFY(answer.Seen().shown);
        QVERIFY2(answer.Seen().fault.isEmpty(), qPrintable(answer.Seen().fault));
    }
    QVERIFY(WaitForIdle(w));
    // This time an SP line arrives and the mode code becomes 2.
    QVERIFY(m_device->ReceivedLines().Entries().mid(before).contains("SP"));
    QCOMPARE(m_device->State().modeCode, 2);
}

void ClientKeyboardTest::focusComesBackAfterTheAction_data()
{
    QTest::addColumn<QString>("starter");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("sends");   // the question answered Yes by its key
    // Each row names the control that starts the action and the key that starts it.
    QTest::newRow("Read by Space") << QStringLiteral("m_readButton") << int(Qt::Key_Space) << false;
    QTest::newRow("Read by F5") << QStringLiteral("m_readButton") << int(Qt::Key_F5) << false;
    QTest::newRow("Send by Return in the mode box") << QStringLiteral("m_modeCB") << int(Qt::Key_Return) << true;
}

void ClientKeyboardTest::focusComesBackAfterTheAction()
{
    QFETCH(QString, starter);
    QFETCH(int, key);
    QFETCH(bool, sends);
    QVERIFY(Connect(0));
    // The real message box is used, so in the send row the Y press answers it.
    ResetModal();
    CLuLibClient& w = *m_window;
    QWidget* control = w.findChild<QWidget*>(starter);
    QVERIFY(control);
    control->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), control);
    std::unique_ptr<CNextBoxAnswer> answer;
    if (sends)
        answer = std::make_unique<CNextBoxAnswer>(QList<BoxPress>{PressKey(Qt::Key_Y)});
    QTest::keyClick(control, Qt::Key(key));
    // Right after the key, a transaction is running.
    QVERIFY(!w.GetTransactionController().IsNull());
    // The action's own control is disabled while it runs; the window's focus moved on.
    QVERIFY(!control->isEnabled() && w.focusWidget() != control);
    QVERIFY(WaitForIdle(w));
    if (answer) {
        QVERIFY2(answer->Seen().shown && answer->Seen().fault.isEmpty(), qPrintable(answer->Seen().fault));
        QVERIFY(ShowActive(*m_window));
    }
    // Once idle, the focus is back on the starting control, compared by object name. In the send
    // row the window is activated again first.
    QCOMPARE(WidgetName(QApplication::focusWidget()), starter);
}

void ClientKeyboardTest::focusMovedDuringTheActionStays()
{
    QVERIFY(Connect(0));
    CLuLibClient& w = *m_window;
    QPushButton* read = test::Child<QPushButton>(w, "m_readButton");
    QTreeWidget* tree = test::Child<QTreeWidget>(w, "m_controllersTree");
    read->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), read);
    QTest::keyClick(read, Qt::Key_Space);
    // Before the watch's first tick, so still during the read.
    tree->setFocus(Qt::TabFocusReason);
    QVERIFY(!w.GetTransactionController().IsNull());
    QVERIFY(WaitForIdle(w));
    QVERIFY(read->isEnabled());
    QCOMPARE(QApplication::focusWidget(), tree);
}

void ClientKeyboardTest::screenReaderNamesAndDescriptions()
{
    QVERIFY(Connect(1));
    CLuLibClient& w = *m_window;
    const CTriggerWidget::TriggerRow& trigger = w.GetTriggerWidget()->Rows().at(0);
    const CPhysOutputWidget::CurrentOutputRow& output = w.GetPhysOutputWidget()->CurrentRows().at(0);
    const struct
    {
        QWidget* widget;
        QString name;
    } named[] = {{test::Child<QPushButton>(w, "m_findButton"), "Find"},
                 {test::Child<QPushButton>(w, "m_setIpButton"), "Set Address"},
                 {test::Child<QPushButton>(w, "m_connectButton"), "Connect"},
                 {test::Child<QPushButton>(w, "m_disconnectButton"), "Disconnect"},
                 {trigger.delaySpin, "Trigger 1 Delay Time"},
                 {trigger.onSpin, "Trigger 1 On Time"},
                 {trigger.offSpin, "Trigger 1 Off Time"},
                 {output.currentSpin, "Load Channel 1 Current"},
                 {w.GetPhysOutputWidget()->VoltageRows().at(0).voltageSpin, "Voltage Output 1 Voltage"},
                 {test::Child<QTreeWidget>(w, "m_controllersTree"), "Controllers"},
                 {test::Child<QTreeWidget>(w, "m_logList"), "Log"},
                 {test::Child<QTableWidget>(w, "m_statusTable"), "Status"},
                 {test::Child<QTextBrowser>(w, "m_descBrowser"), "Controller Description"},
                 {test::Child<QTextBrowser>(w, "m_lightDescBrowser"), "Lighthead Description"},
                 // Fire, or Start and Stop for an input's trigger-active state.
                 {trigger.fireButton, trigger.fireButton->text() + " Trigger 1"}};
    // Each widget's accessible Name is compared with the expected text. The fire button's expected
    // name is built from its current text followed by Trigger 1.
    for (const auto& entry : named) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(entry.widget);
        QVERIFY(accessible);
        QCOMPARE(accessible->text(QAccessible::Name), entry.name);
    }
    // Combo boxes are named by the label they are the buddy of.
    const struct
    {
        QWidget* combo;
        QLabel* label;
    } labelled[] = {{test::Child<QComboBox>(*w.GetTriggerWidget(), "m_edgeCB"),
                     test::Child<QLabel>(*w.GetTriggerWidget(), "m_edgeLabel")},
                    {test::Child<QComboBox>(*w.GetTriggerWidget(), "m_swTriggerCB"),
                     test::Child<QLabel>(*w.GetTriggerWidget(), "m_swTriggerLabel")},
                    {output.triggerCombo, output.nameLabel},
                    {test::Child<QComboBox>(w, "m_logPriorityBox"), test::Child<QLabel>(w, "label_priority")}};
    // The first Label relation of each combo box must be its buddy label.
    for (const auto& entry : labelled) {
        const auto relations = QAccessible::queryAccessibleInterface(entry.combo)->relations(QAccessible::Label);
        QVERIFY(!relations.isEmpty());
        QCOMPARE(relations.first().first->object(), entry.label);
    }
    const struct
    {
        QWidget* widget;
        QString startsWith;
    } described[] = {
        {trigger.delaySpin, "Time interval between the receipt of a trigger signal"},
        {output.triggerCombo, "Assigned Trigger Input which triggers this channel."},
        {test::Child<QPushButton>(w, "m_checkParamsButton"), "Checks the limits of the connected lighthead"}};
    // Descriptions start with the expected text and contain no '<', so a screen reader gets plain
    // text.
    for (const auto& entry : described) {
        const QString description = QAccessible::queryAccessibleInterface(entry.widget)->text(QAccessible::Description);
        QVERIFY2(description.startsWith(entry.startsWith) && !description.contains('<'), qPrintable(description));
    }
    // Nothing visible changes: the tool tips keep their rich text.
    QVERIFY(trigger.delaySpin->toolTip().startsWith("<body"));
}

void ClientKeyboardTest::everyControlHasAName_data()
{
    QTest::addColumn<int>("modeCode");   // -1: no controller
    QTest::newRow("nothing selected") << -1;
    QTest::newRow("connected, mode Off") << 0;
    QTest::newRow("connected, external trigger") << 1;
}

void ClientKeyboardTest::everyControlHasAName()
{
    QFETCH(int, modeCode);
    CLuLibClient& w = *m_window;
    if (modeCode >= 0)
        QVERIFY(Connect(modeCode));
    // The window's pages are checked first. Then each tool the window opens through the exec seam
    // is shown, checked and rejected.
    QStringList faults = UnnamedControlsOnEveryPage(&w);
    // The tools as the window opens them, on the selected controller.
    QStringList toolsOpened;
    Modal().exec = [&](QDialog* dialog) {
        toolsOpened << dialog->objectName();
        // The signature editor with a circuit page, as a lighthead shows one.
        if (auto* signatureEditor = dynamic_cast<CDidDlg*>(dialog); signatureEditor && modeCode >= 0)
            signatureEditor->AddCircuit();
        dialog->show();
        faults += UnnamedControlsOnEveryPage(dialog);
        return int(QDialog::Rejected);
    };
    // Disconnect comes before Set Address, which works on a controller that is not connected.
    w.OnShowDid();
    w.OnUdpDlg();
    w.OnFirmwareUpdate();
    // The address is set on a controller that is not connected.
    w.OnDisconnectController();
    w.OnSetIpController();
    w.OnFindAllControllers();
    // Without a controller the firmware and address tools do not open. With one, all five open in
    // this order.
    QStringList expected = {"ui_CDidDlg", "ui_CUdpDlg", "ui_CFindDlg"};
    if (modeCode >= 0)
        expected = QStringList{"ui_CDidDlg", "ui_CUdpDlg", "ui_CFirmwareUpdateDlg", "ui_CSetDeviceIpDlg", "ui_CFindDlg"};
    QCOMPARE(toolsOpened, expected);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("\n"))));
}

void ClientKeyboardTest::longDeviceTextsNeverWidenTheWindow()
{
    // A 155-character model text.
    const QString model = QString(155, QLatin1Char('M'));
    // The sizes before connecting are the allowance when the window without a controller is
    // already wider than the screen.
    const int unselectedLeast = m_window->minimumSizeHint().width();
    const int unselectedWidth = m_window->width();
    QVERIFY(Connect(1, model));
    CLuLibClient& w = *m_window;
    QCOMPARE(test::Child<QLabel>(w, "m_typeLabel")->text(), model);
    QCOMPARE(test::Child<QLabel>(w, "m_typeLabel")->toolTip(), model);
    QCOMPARE(test::Child<QLabel>(w, "m_userNameLabel")->toolTip(), model);
    // Never wider than the screen, unless the window without a controller
    // was already (the form's start size, its own controls).
    const int screenWidth = w.screen()->availableGeometry().width();
    // Every tab is shown in turn, because each one may change the least width.
    for (int tab = 0; tab < test::Child<QTabWidget>(w, "m_tabWidget")->count(); ++tab) {
        test::Child<QTabWidget>(w, "m_tabWidget")->setCurrentIndex(tab);
        QCoreApplication::processEvents();
        QVERIFY2(w.minimumSizeHint().width() <= std::max(screenWidth, unselectedLeast)
                     && w.width() <= std::max(screenWidth, unselectedWidth),
                 qPrintable(QStringLiteral("tab %1: window %2, least %3, screen %4, without controller %5 and %6")
                                .arg(tab).arg(w.width()).arg(w.minimumSizeHint().width()).arg(screenWidth)
                                .arg(unselectedWidth).arg(unselectedLeast)));
    }
    // Where the screen has room, the editors do not scroll.
    QTRY_VERIFY(w.minimumSizeHint().width() > screenWidth
                || !test::Child<QScrollArea>(w, "m_editorsArea")->horizontalScrollBar()->isVisible());
    // At the least size the window offers, every button shows its whole text.
    w.resize(w.minimumSizeHint());
    test::Child<QTabWidget>(w, "m_tabWidget")->setCurrentIndex(0);
    QCoreApplication::processEvents();
    // Each visible button with text must fit its widest line, plus its icon and 4 pixels of
    // spacing. For example, 60 pixels of text and a 16-pixel icon need 60 + 20 + 4 = 84.
    for (QPushButton* button : w.findChildren<QPushButton*>()) {
        if (!button->isVisibleTo(&w) || button->text().isEmpty())
            continue;
        int textWidth = 0;
        for (const QString& line : button->text().split(QLatin1Char('\n')))
            textWidth = std::max(textWidth, button->fontMetrics().horizontalAdvance(line));
        const int iconWidth = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
        QVERIFY2(button->width() >= textWidth + iconWidth + 4,
                 qPrintable(QStringLiteral("%1 \"%2\": %3 wide for %4 of text and icon")
                                .arg(WidgetName(button), button->text()).arg(button->width()).arg(textWidth + iconWidth)));
    }
}

LULIB_CLIENT_TEST_MAIN(ClientKeyboardTest)
#include "ClientKeyboardTest.moc"
