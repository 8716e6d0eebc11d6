#pragma once

#include <QPointer>

class QWidget;

namespace lulib {

// The focus around an action that disables its own control while it runs
// (a read, a send): the disable moves the focus on to the next control Tab
// reaches (Help in the main window), or out of a window disabled whole.
// Once the action is over and its
// control is enabled again, the focus goes back to that control, so that
// a keyboard user goes on from where they were. A focus the user has moved
// meanwhile stays where they put it.
class CActionFocus
{
public:
    explicit CActionFocus(QWidget* window)
        : m_window(window)
    {
    }

    // The action starts: the control with the focus now started it.
    void Started();
    // The window's controls have been enabled or disabled for the action's
    // state; the first time after Started the focus is where the disable put it.
    void ControlsUpdated();
    // The action is over and the window's controls show it.
    void Ended();

private:
    QWidget* m_window;
    bool m_running = false;
    bool m_placed = false;
    QPointer<QWidget> m_starter;
    QPointer<QWidget> m_placedOn;
};

} // namespace lulib
