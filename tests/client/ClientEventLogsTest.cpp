// The per-controller event logs without a window: who takes a message, the
// limit, the priority filter, and what the view is told to do in a flood.
#include "CControllerEventLogs.h"
#include "ClientTestMain.h"

#include <LuLibSDK.h>

using namespace lulib;
// The client's controller value (the C header has a type of the same name).
using Controller = lulib::ILuController;
using ViewUpdate = CControllerEventLogs::ViewUpdate;

namespace {

// Controllers that are only compared, never called: the logs never ask the
// library about them, so their handles need no library behind them.
char g_handles[3];
Controller FakeController(int index)
{
    return Controller(&g_handles[index]);
}

EventMessage Message(uint32_t priority, const QString& text)
{
    EventMessage message;
    message.time = 1700000000;
    message.priority = priority;
    message.text = text.toStdString();
    message.source = "Controller";
    return message;
}

QStringList Texts(const std::vector<const EventMessage*>& messages)
{
    QStringList texts;
    for (const EventMessage* message : messages)
        texts << QString::fromStdString(message->text);
    return texts;
}

QStringList Texts(const CControllerEventLogs& logs, int index)
{
    QStringList texts;
    for (const EventMessage& message : logs.Logs().at(size_t(index)).messages)
        texts << QString::fromStdString(message.text);
    return texts;
}

} // namespace

class ClientEventLogsTest : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void messagesGoToTheirControllerOrToEvery();
    void limitDropsTheOldest();
    void filterKeepsHiddenMessages_data();
    void filterKeepsHiddenMessages();
    void clearAndResetTouchOnlyWhatTheyName();
    void viewFollowsOnlyWhatItShows();
    void floodDrawsOnlyTheLastQueued();
    void priorityTexts();

private:
    CControllerEventLogs m_logs;
    Controller m_first = FakeController(0);
    Controller m_second = FakeController(1);
};

void ClientEventLogsTest::init()
{
    m_logs = CControllerEventLogs();
    m_logs.Reset({m_first, m_second});
}

void ClientEventLogsTest::messagesGoToTheirControllerOrToEvery()
{
    m_logs.Append(m_first, Message(0, QStringLiteral("first")), false, m_first, 0, 0);
    m_logs.Append(Controller(), Message(0, QStringLiteral("every")), false, m_first, 0, 0);
    m_logs.Append(m_second, Message(0, QStringLiteral("second")), false, m_first, 0, 0);
    // A controller that is not listed keeps nothing.
    m_logs.Append(FakeController(2), Message(0, QStringLiteral("unlisted")), false, m_first, 0, 0);
    QCOMPARE(Texts(m_logs, 0), QStringList({"first", "every"}));
    QCOMPARE(Texts(m_logs, 1), QStringList({"every", "second"}));
}

void ClientEventLogsTest::limitDropsTheOldest()
{
    QCOMPARE(m_logs.Limit(), 500);
    std::optional<EventMessage> lastDropped;
    for (int i = 1; i <= 501; ++i) {
        ViewUpdate update = m_logs.Append(m_first, Message(0, QStringLiteral("message %1").arg(i)), false, m_first, 0, 0);
        QVERIFY(update.appended);
        QCOMPARE(QString::fromStdString(update.appended->text), QStringLiteral("message %1").arg(i));
        QCOMPARE(update.dropped.has_value(), i == 501);
        lastDropped = update.dropped;
    }
    QCOMPARE(QString::fromStdString(lastDropped->text), QStringLiteral("message 1"));
    const QStringList kept = Texts(m_logs, 0);
    QCOMPARE(kept.size(), 500);
    QCOMPARE(kept.front(), QStringLiteral("message 2"));
    QCOMPARE(kept.back(), QStringLiteral("message 501"));
    QVERIFY(m_logs.Logs()[1].messages.isEmpty());
}

void ClientEventLogsTest::filterKeepsHiddenMessages_data()
{
    QTest::addColumn<int>("minimum");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("info") << int(LULIB_EVENT_PRIORITY_INFO) << QStringList({"info", "warning", "error", "critical", "five"});
    QTest::newRow("warning") << int(LULIB_EVENT_PRIORITY_WARNING) << QStringList({"warning", "error", "critical", "five"});
    QTest::newRow("error") << int(LULIB_EVENT_PRIORITY_ERROR) << QStringList({"error", "critical", "five"});
    // Compared as numbers: a priority beyond the table passes every filter.
    QTest::newRow("critical error") << int(LULIB_EVENT_PRIORITY_CRITICAL_ERROR) << QStringList({"critical", "five"});
}

void ClientEventLogsTest::filterKeepsHiddenMessages()
{
    QFETCH(int, minimum);
    QFETCH(QStringList, shown);
    const char* const texts[] = {"info", "warning", "error", "critical", "", "five"};
    for (uint32_t priority : {0u, 1u, 2u, 3u, 5u})
        m_logs.Append(m_first, Message(priority, QString::fromLatin1(texts[priority])), false, m_first, 0, 0);
    QCOMPARE(Texts(m_logs.Shown(m_first, minimum)), shown);
    QCOMPARE(m_logs.Shown(m_first, 0).size(), size_t(5));
    QVERIFY(m_logs.Shown(Controller(), 0).empty());
}

void ClientEventLogsTest::clearAndResetTouchOnlyWhatTheyName()
{
    m_logs.Append(Controller(), Message(0, QStringLiteral("every")), false, m_first, 0, 0);
    m_logs.Clear(Controller());
    QCOMPARE(Texts(m_logs, 0), QStringList({"every"}));
    m_logs.Clear(m_first);
    QVERIFY(Texts(m_logs, 0).isEmpty());
    QCOMPARE(Texts(m_logs, 1), QStringList({"every"}));
    // A new search: one empty log per controller found.
    m_logs.Reset({m_second});
    QCOMPARE(m_logs.Logs().size(), size_t(1));
    QVERIFY(m_logs.Logs()[0].controller == m_second);
    QVERIFY(m_logs.Logs()[0].messages.isEmpty());
}

void ClientEventLogsTest::viewFollowsOnlyWhatItShows()
{
    // Nothing drawn yet: the view is drawn anew.
    QCOMPARE(m_logs.Append(m_first, Message(0, QStringLiteral("a")), false, m_first, 0, 0).kind, ViewUpdate::Redraw);
    m_logs.ViewDrawn(m_first, 1, 0);
    // The same log at the same priority: one row follows.
    ViewUpdate update = m_logs.Append(m_first, Message(2, QStringLiteral("b")), false, m_first, 1, 0);
    QCOMPARE(update.kind, ViewUpdate::Follow);
    QCOMPARE(QString::fromStdString(update.appended->text), QStringLiteral("b"));
    m_logs.ViewFollowed(1);
    // A message for another controller leaves the shown log as it is.
    update = m_logs.Append(m_second, Message(2, QStringLiteral("c")), false, m_first, 1, 1);
    QCOMPARE(update.kind, ViewUpdate::Follow);
    QVERIFY(!update.appended);
    // Another priority, another selection, or rows the view lost: drawn anew.
    QCOMPARE(m_logs.Append(m_first, Message(0, QStringLiteral("d")), false, m_first, 0, 1).kind, ViewUpdate::Redraw);
    QCOMPARE(m_logs.Append(m_first, Message(0, QStringLiteral("e")), false, m_second, 1, 1).kind, ViewUpdate::Redraw);
    QCOMPARE(m_logs.Append(m_first, Message(0, QStringLiteral("f")), false, m_first, 1, 0).kind, ViewUpdate::Redraw);
    // A new search makes every log new.
    m_logs.Reset({m_first, m_second});
    QCOMPARE(m_logs.Append(m_first, Message(0, QStringLiteral("g")), false, m_first, 1, 1).kind, ViewUpdate::Redraw);
}

void ClientEventLogsTest::floodDrawsOnlyTheLastQueued()
{
    m_logs.ViewDrawn(m_first, 0, 0);
    // While more wait, nothing draws and the view counts as behind its log.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(m_logs.Append(m_first, Message(0, QStringLiteral("queued %1").arg(i)), true, m_first, 0, 0).kind,
                 ViewUpdate::Later);
    QVERIFY(!m_logs.ViewShows(m_first, 0, 0));
    // The last of the run draws the whole log once, with every message in it.
    QCOMPARE(m_logs.Append(m_first, Message(0, QStringLiteral("last")), false, m_first, 0, 0).kind, ViewUpdate::Redraw);
    QCOMPARE(Texts(m_logs.Shown(m_first, 0)), QStringList({"queued 0", "queued 1", "queued 2", "last"}));
}

void ClientEventLogsTest::priorityTexts()
{
    QCOMPARE(CControllerEventLogs::PriorityText(LULIB_EVENT_PRIORITY_INFO), QStringLiteral("INFO"));
    QCOMPARE(CControllerEventLogs::PriorityText(LULIB_EVENT_PRIORITY_WARNING), QStringLiteral("WARNING"));
    QCOMPARE(CControllerEventLogs::PriorityText(LULIB_EVENT_PRIORITY_ERROR), QStringLiteral("ERROR"));
    QCOMPARE(CControllerEventLogs::PriorityText(LULIB_EVENT_PRIORITY_CRITICAL_ERROR), QStringLiteral("CRITICAL ERROR"));
    QCOMPARE(CControllerEventLogs::PriorityText(7), QStringLiteral("7"));
}

LULIB_CLIENT_TEST_MAIN(ClientEventLogsTest)
#include "ClientEventLogsTest.moc"
