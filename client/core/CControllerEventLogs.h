#pragma once

#include "EventMessage.h"
#include "ILuControllerInterface.h"

#include <QList>
#include <QString>

#include <optional>
#include <vector>

namespace lulib {

// The event logs of the listed controllers, without their view: one log per
// controller, each capped at a number of messages, read through a minimum
// priority. It also keeps what the view was last drawn from, so that in a
// flood of messages the view follows one message with a row or two, or is
// drawn once for the last of a queued run, instead of being rebuilt for each.
class CControllerEventLogs
{
public:
    // One log per listed controller, oldest message first.
    struct ControllerLog
    {
        ILuController controller;
        QList<EventMessage> messages;
    };

    // What the view of the selected log has to do after one more message.
    struct ViewUpdate
    {
        enum Kind
        {
            Later,     // more messages wait: the last of them draws
            Follow,    // the view shows this log: add the new row, take the dropped one
            Redraw,    // the view shows something else: draw it anew
        };
        Kind kind = Redraw;
        // For Follow: the message the selected log took (null when it took none)
        // and the one that fell off its start to keep the limit.
        const EventMessage* appended = nullptr;
        std::optional<EventMessage> dropped;
    };

    // Each log keeps its newest this many messages.
    static constexpr int kLimit = 500;

    // The priority column's text; a value the table does not know shows as its number.
    static QString PriorityText(uint32_t priority);
    // Compared as numbers: a priority the table does not know still filters.
    static bool Passes(const EventMessage& message, int minimumPriority);

    // One empty log per controller, in their order; every earlier log is gone.
    void Reset(const std::vector<ILuController>& controllers);
    // A message for one controller goes into its log (none when it is not
    // listed); one without a controller into every log. The update says
    // what the view of 'selected' at 'minimumPriority' must do, whose
    // current row count is 'viewRows'; 'moreQueued' when further messages
    // are already waiting.
    ViewUpdate Append(const ILuController& device, const EventMessage& message, bool moreQueued,
                      const ILuController& selected, int minimumPriority, int viewRows);
    // Empties the controller's log; a null controller empties none.
    void Clear(const ILuController& controller);
    // The controller's messages at or above the priority, oldest first.
    std::vector<const EventMessage*> Shown(const ILuController& controller, int minimumPriority) const;

    const std::vector<ControllerLog>& Logs() const { return m_logs; }
    static int Limit() { return kLimit; }

    // The view was drawn from this log at this priority and has this many rows.
    void ViewDrawn(const ILuController& controller, int minimumPriority, int rows);
    // The view followed one message and has this many rows now.
    void ViewFollowed(int rows) { m_viewRows = rows; }
    // Whether the view shows exactly this log at this priority.
    bool ViewShows(const ILuController& controller, int minimumPriority, int rows) const;

private:
    std::vector<ControllerLog> m_logs;
    // What the view was last drawn from (priority -1: nothing, or behind its log).
    ILuController m_viewController;
    int m_viewPriority = -1;
    int m_viewRows = 0;
};

} // namespace lulib
