#pragma once

#include <QString>

namespace lulib::firmware {

// Where the update's exchanges report their progress: the updater's status
// box, or a test's list. The texts may hold bytes a device sent, so they are
// shown as plain text, never as markup.
class IFirmwareStatus
{
public:
    virtual ~IFirmwareStatus() = default;
    // One paragraph of the status box.
    virtual void AppendStatus(const QString& text) = 0;
    // Let the window repaint between steps; it must not take user input then.
    virtual void ProcessEvents() = 0;
};

} // namespace lulib::firmware
