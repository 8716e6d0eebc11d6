// One event log per listed controller; the selected one's shows in the Log tab.
#include "CLuLibClient.h"

#include "ModalSeam.h"
#include "TTreeWidgetItem.h"
#include "platform/WholeFile.h"

#include <QDateTime>
#include <QTimer>

#include <iterator>

namespace lulib {

namespace {

const int kLogTabIndex = 3;
const qint64 kLogRepaintIntervalMs = 20;

QString TimeText(int64_t secondsSinceEpoch)
{
    // Messages come in bursts of the same second, and every local-time
    // conversion asks the system for its time zone again.
    static int64_t lastSeconds = 0;
    static QString lastText;
    if (lastText.isEmpty() || secondsSinceEpoch != lastSeconds) {
        lastText = QDateTime::fromSecsSinceEpoch(secondsSinceEpoch).toString(QStringLiteral("yyyy.MM.dd_hh:mm:ss"));
        lastSeconds = secondsSinceEpoch;
    }
    return lastText;
}

QTreeWidgetItem* MakeLogRow(const EventMessage& message)
{
    return new TTreeWidgetItem<const EventMessage*>(
        nullptr,
        {TimeText(message.time), CLuLibClient::PriorityText(message.priority), QString::fromStdString(message.source),
         QString::fromStdString(message.text)},
        &message);
}

} // namespace

QString CLuLibClient::PriorityText(uint32_t priority)
{
    return CControllerEventLogs::PriorityText(priority);
}

void CLuLibClient::SetLogPriorityValues()
{
    // The filter reads each entry's value, never its translatable text.
    const uint32_t priorities[] = {LULIB_EVENT_PRIORITY_INFO, LULIB_EVENT_PRIORITY_WARNING,
                                   LULIB_EVENT_PRIORITY_ERROR, LULIB_EVENT_PRIORITY_CRITICAL_ERROR};
    for (int i = 0; i < m_logPriorityBox->count() && i < int(std::size(priorities)); ++i)
        m_logPriorityBox->setItemData(i, priorities[i]);
}

int CLuLibClient::GetLogPriority() const
{
    bool known = false;
    const int priority = m_logPriorityBox->currentData().toInt(&known);
    return known ? priority : int(LULIB_EVENT_PRIORITY_INFO);
}

void CLuLibClient::OnLog(ILuController device, EventMessage eMessage)
{
    // A flood of device messages must not rebuild 500 rows per message:
    // while more of them wait in the queue only the last one draws, and a
    // view that shows the selected log already only follows the change.
    const bool moreQueued = sender() == &m_callbackHandler && m_callbackHandler.TakeLogEvent();
    const ILuController selected = GetSelectedController();
    const int minimumPriority = GetLogPriority();
    const CControllerEventLogs::ViewUpdate update =
        m_eventLogs.Append(device, eMessage, moreQueued, selected, minimumPriority, m_logList->topLevelItemCount());
    switch (update.kind) {
    case CControllerEventLogs::ViewUpdate::Later:
        break;
    case CControllerEventLogs::ViewUpdate::Follow:
        if (update.appended)
            FollowShownLog(*update.appended, update.dropped ? &*update.dropped : nullptr, minimumPriority);
        RepaintLogView();
        break;
    case CControllerEventLogs::ViewUpdate::Redraw:
        ShowControllerLog(selected, minimumPriority);
        break;
    }
}

void CLuLibClient::OnDisconnect(ILuController device)
{
    if (!device.IsNull())
        DisconnectController(device);
    UpdateControllerActions();
}

void CLuLibClient::OnConnect(ILuController device)
{
}

void CLuLibClient::ShowControllerLog(ILuController controller, int minimumPriority)
{
    m_logList->clear();
    QList<QTreeWidgetItem*> rows;
    for (const EventMessage* message : m_eventLogs.Shown(controller, minimumPriority))
        rows.prepend(MakeLogRow(*message));
    m_logList->addTopLevelItems(rows);
    m_eventLogs.ViewDrawn(controller, minimumPriority, m_logList->topLevelItemCount());
    RepaintLogView();
}

void CLuLibClient::FollowShownLog(const EventMessage& appended, const EventMessage* dropped, int minimumPriority)
{
    // The oldest message is the view's bottom row when it was shown at all.
    if (dropped && CControllerEventLogs::Passes(*dropped, minimumPriority) && m_logList->topLevelItemCount() > 0)
        delete m_logList->takeTopLevelItem(m_logList->topLevelItemCount() - 1);
    if (CControllerEventLogs::Passes(appended, minimumPriority))
        m_logList->insertTopLevelItem(0, MakeLogRow(appended));
    m_eventLogs.ViewFollowed(m_logList->topLevelItemCount());
}

void CLuLibClient::RepaintLogView()
{
    // Repaint at once without running the event loop here: queued events
    // and user input must not re-enter this slot. In a flood of messages at
    // most every few milliseconds, so the event loop keeps running; the
    // timer paints what came in between.
    if (m_tabWidget->currentIndex() != kLogTabIndex)
        return;
    const qint64 sinceLast = m_logRepaintClock.isValid() ? m_logRepaintClock.elapsed() : kLogRepaintIntervalMs;
    if (sinceLast >= kLogRepaintIntervalMs) {
        m_logRepaintTimer->stop();
        m_logList->viewport()->repaint();
        m_logRepaintClock.start();
    } else if (!m_logRepaintTimer->isActive()) {
        m_logRepaintTimer->start(int(kLogRepaintIntervalMs - sinceLast));
    }
}

void CLuLibClient::OnLogPriorityChanged(int priority)
{
    ShowControllerLog(GetSelectedController(), GetLogPriority());
}

void CLuLibClient::OnLogResetButton()
{
    const ILuController controller = GetSelectedController();
    m_eventLogs.Clear(controller);
    ShowControllerLog(controller, GetLogPriority());
}

void CLuLibClient::OnLogSaveButton()
{
    const QString fileName = AskFileName(this, ModalSeam::FileMode::Save, tr("Save log file"),
                                         QStringLiteral("."), tr("Log file (*.log)"));
    if (fileName.isEmpty())
        return;
    QString lines;
    const int fieldWidths[] = {19, 14, 0, 0};
    for (int i = 0; i < m_logList->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = m_logList->topLevelItem(i);
        if (!row->text(0).contains(QLatin1Char('_')))
            continue;
        for (int column = 0; column < 4; ++column)
            lines += row->text(column).leftJustified(fieldWidths[column], QLatin1Char(' ')) + QStringLiteral(" | ");
        lines += QLatin1Char('\n');
    }
    // Written whole or not at all: a full disk never leaves an emptied log.
    const bool written = WriteFileWhole(fileName, lines.toUtf8());
    if (!written)
        Modal().messageBox(this, QMessageBox::Critical, tr("Save log..."), tr("Could not create file!\n"),
                           QMessageBox::Ok, QMessageBox::Ok);
}

} // namespace lulib
