/*
 * Keeps one capped message list per listed controller and decides, for each appended message,
 * whether the selected log's view waits, follows with one row or is drawn again. Reset rebuilds
 * the logs and marks the view as behind. Append routes a message to one log or to every log and
 * compares the view's last recorded state with the caller's. ViewDrawn and ViewFollowed record
 * that state, and ViewShows checks it. Shown and ViewUpdate::appended point into the lists, so
 * they are read before the lists change.
 */
#include "CControllerEventLogs.h"

namespace lulib {

QString CControllerEventLogs::PriorityText(uint32_t priority)
{
    static const char* const kTexts[] = {"INFO", "WARNING", "ERROR", "CRITICAL ERROR"};
    // Priorities 0 to 3 index the table; any larger one, such as 7, shows as "7".
    if (priority < sizeof(kTexts) / sizeof(kTexts[0]))
        return QString::fromLatin1(kTexts[priority]);
    return QString::number(priority);
}

bool CControllerEventLogs::Passes(const EventMessage& message, int minimumPriority)
{
    // A minimum of 1 passes WARNING and above, and also a priority unknown to the table such as 5.
    return message.priority >= static_cast<uint32_t>(minimumPriority);
}

void CControllerEventLogs::Reset(const std::vector<ILuController>& controllers)
{
    m_logs.clear();
    for (const ILuController& controller : controllers)
        m_logs.push_back(ControllerLog{controller, {}});
    m_viewPriority = -1;   // every log is new: the view is drawn again
}

CControllerEventLogs::ViewUpdate CControllerEventLogs::Append(const ILuController& device,
                                                              const EventMessage& message, bool moreQueued,
                                                              const ILuController& selected, int minimumPriority,
                                                              int viewRows)
{
    ViewUpdate update;
    // Follow needs no waiting message and a view drawn from exactly this log, priority and row
    // count; any other view is drawn anew.
    const bool viewCurrent = !moreQueued && ViewShows(selected, minimumPriority, viewRows);
    update.kind = moreQueued ? ViewUpdate::Later : viewCurrent ? ViewUpdate::Follow : ViewUpdate::Redraw;
    for (ControllerLog& log : m_logs) {
        // A null device puts the message into every log, and any other device only into its own.
        if (!device.IsNull() && log.controller != device)
            continue;
        log.messages.append(message);
        std::optional<EventMessage> dropped;
        // The 501st message pushes out the oldest, so the log keeps 500.
        if (log.messages.size() > kLimit)
            dropped = log.messages.takeFirst();
        if (log.controller == selected) {
            // This is set only when the selected log took the message; otherwise appended stays
            // null and dropped stays empty.
            update.appended = &log.messages.last();
            update.dropped = std::move(dropped);
        }
        // A named device stops the search at its first matching log.
        if (!device.IsNull())
            break;
    }
    if (moreQueued)
        m_viewPriority = -1;   // the view is behind its log now
    return update;
}

void CControllerEventLogs::Clear(const ILuController& controller)
{
    for (ControllerLog& log : m_logs) {
        if (!controller.IsNull() && log.controller == controller)
            log.messages.clear();
    }
}

std::vector<const EventMessage*> CControllerEventLogs::Shown(const ILuController& controller,
                                                             int minimumPriority) const
{
    std::vector<const EventMessage*> shown;
    if (controller.IsNull())
        return shown;
    for (const ControllerLog& log : m_logs) {
        if (log.controller != controller)
            continue;
        for (const EventMessage& message : log.messages) {
            if (Passes(message, minimumPriority))
                shown.push_back(&message);
        }
        // Only the first log listed for the controller is read.
        break;
    }
    return shown;
}

void CControllerEventLogs::ViewDrawn(const ILuController& controller, int minimumPriority, int rows)
{
    m_viewController = controller;
    m_viewPriority = minimumPriority;
    m_viewRows = rows;
}

bool CControllerEventLogs::ViewShows(const ILuController& controller, int minimumPriority, int rows) const
{
    // A differing row count also fails the check, for example 3 rows now against 4 recorded, so
    // Append answers Redraw.
    return m_viewController == controller && m_viewPriority == minimumPriority && m_viewRows == rows;
}

} // namespace lulib
