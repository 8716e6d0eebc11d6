// One event log per listed controller; the selected one's shows in the Log tab.
#include "CLuLibClient.h"

#include "ModalSeam.h"
#include "TTreeWidgetItem.h"

#include <QDateTime>
#include <QFile>
#include <QTextStream>

namespace lulib {

namespace {

const int kLogTabIndex = 3;

QString TimeText(int64_t secondsSinceEpoch)
{
    return QDateTime::fromSecsSinceEpoch(secondsSinceEpoch).toString(QStringLiteral("yyyy.MM.dd_hh:mm:ss"));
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
    for (ControllerLog& log : m_controllerLogs) {
        if (!device.IsNull() && log.controller != device)
            continue;
        log.messages.append(eMessage);
        if (log.messages.size() > m_logLimit)
            log.messages.removeFirst();
        if (!device.IsNull())
            break;
    }
    ShowControllerLog(GetSelectedController(), GetLogPriority());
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
                rows.prepend(new TTreeWidgetItem<const EventMessage*>(
                    nullptr,
                    {TimeText(message.time), PriorityText(message.priority), QString::fromStdString(message.source),
                     QString::fromStdString(message.text)},
                    &message));
            }
            m_logList->addTopLevelItems(rows);
            break;
        }
    }
    // Repaint at once without running the event loop here: queued events
    // and user input must not re-enter this slot.
    if (m_tabWidget->currentIndex() == kLogTabIndex)
        m_logList->viewport()->repaint();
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
