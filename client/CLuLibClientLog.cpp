// One event log per listed controller; the selected one's shows in the Log tab.
#include "CLuLibClient.h"

#include "ModalSeam.h"
#include "TTreeWidgetItem.h"

#include <QDateTime>
#include <QFile>
#include <QTextStream>
#include <QTimer>

#include <optional>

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
    static const char* const kTexts[] = {"INFO", "WARNING", "ERROR", "CRITICAL ERROR"};
    if (priority < sizeof(kTexts) / sizeof(kTexts[0]))
        return QString::fromLatin1(kTexts[priority]);
    return QString::number(priority);
}

int CLuLibClient::GetLogPriority() const
{
    const QString text = m_logPriorityBox->currentText().toLower();
    if (text == QLatin1String("warning"))
        return 1;
    if (text == QLatin1String("error"))
        return 2;
    if (text == QLatin1String("critical error"))
        return 3;
    return 0;
}

void CLuLibClient::OnLog(ILuController device, EventMessage eMessage)
{
    // A flood of device messages must not rebuild 500 rows per message:
    // while more of them wait in the queue only the last one draws, and a
    // view that shows the selected log already only follows the change.
    const bool moreQueued = sender() == &m_callbackHandler && m_callbackHandler.TakeLogEvent();
    const ILuController selected = GetSelectedController();
    const int minimumPriority = GetLogPriority();
    const bool viewCurrent = !moreQueued && LogViewShows(selected, minimumPriority);
    for (ControllerLog& log : m_controllerLogs) {
        if (!device.IsNull() && log.controller != device)
            continue;
        log.messages.append(eMessage);
        std::optional<EventMessage> dropped;
        if (log.messages.size() > m_logLimit)
            dropped = log.messages.takeFirst();
        if (viewCurrent && log.controller == selected)
            FollowShownLog(log.messages.last(), dropped ? &*dropped : nullptr, minimumPriority);
        if (!device.IsNull())
            break;
    }
    if (moreQueued)
        m_logViewPriority = -1;   // the view is behind its log now
    else if (viewCurrent)
        RepaintLogView();
    else
        ShowControllerLog(selected, minimumPriority);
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
    if (!controller.IsNull()) {
        for (const ControllerLog& log : m_controllerLogs) {
            if (log.controller != controller)
                continue;
            QList<QTreeWidgetItem*> rows;
            for (const EventMessage& message : log.messages) {
                // Compared as numbers: a priority the table does not know still filters.
                if (message.priority < static_cast<uint32_t>(minimumPriority))
                    continue;
                rows.prepend(MakeLogRow(message));
            }
            m_logList->addTopLevelItems(rows);
            break;
        }
    }
    m_logViewController = controller;
    m_logViewPriority = minimumPriority;
    m_logViewRows = m_logList->topLevelItemCount();
    RepaintLogView();
}

bool CLuLibClient::LogViewShows(ILuController controller, int minimumPriority) const
{
    return m_logViewController == controller && m_logViewPriority == minimumPriority
           && m_logViewRows == m_logList->topLevelItemCount();
}

void CLuLibClient::FollowShownLog(const EventMessage& appended, const EventMessage* dropped, int minimumPriority)
{
    const uint32_t minimum = static_cast<uint32_t>(minimumPriority);
    // The oldest message is the view's bottom row when it was shown at all.
    if (dropped && dropped->priority >= minimum && m_logList->topLevelItemCount() > 0)
        delete m_logList->takeTopLevelItem(m_logList->topLevelItemCount() - 1);
    if (appended.priority >= minimum)
        m_logList->insertTopLevelItem(0, MakeLogRow(appended));
    m_logViewRows = m_logList->topLevelItemCount();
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
    for (ControllerLog& log : m_controllerLogs) {
        if (!controller.IsNull() && log.controller == controller)
            log.messages.clear();
    }
    ShowControllerLog(controller, GetLogPriority());
}

void CLuLibClient::OnLogSaveButton()
{
    const QString fileName = Modal().fileName(this, ModalSeam::FileMode::Save, tr("Save log file"),
                                              QStringLiteral("."), tr("Log file (*.log)"));
    if (fileName.isEmpty())
        return;
    QFile file(fileName);
    bool written = file.open(QIODevice::ReadWrite | QIODevice::Text | QIODevice::Truncate);
    if (written) {
        QTextStream out(&file);
        const int fieldWidths[] = {19, 14, 0, 0};
        for (int i = 0; i < m_logList->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* row = m_logList->topLevelItem(i);
            if (!row->text(0).contains(QLatin1Char('_')))
                continue;
            for (int column = 0; column < 4; ++column)
                out << row->text(column).leftJustified(fieldWidths[column], QLatin1Char(' ')) << " | ";
            out << "\n";
        }
        out.flush();
        written = out.status() == QTextStream::Ok && file.flush() && file.error() == QFileDevice::NoError;
        file.close();
        written = written && file.error() == QFileDevice::NoError;
    }
    if (!written)
        Modal().messageBox(this, QMessageBox::Critical, tr("Save log..."), tr("Could not create file!\n"),
                           QMessageBox::Ok, QMessageBox::Ok);
}

} // namespace lulib
