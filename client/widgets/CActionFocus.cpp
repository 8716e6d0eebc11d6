#include "CActionFocus.h"

#include <QWidget>

namespace lulib {

void CActionFocus::Started()
{
    m_running = true;
    m_placed = false;
    m_starter = m_window->focusWidget();
    m_placedOn = nullptr;
}

void CActionFocus::ControlsUpdated()
{
    if (!m_running || m_placed)
        return;
    m_placed = true;
    m_placedOn = m_window->focusWidget();
}

void CActionFocus::Ended()
{
    if (!m_running)
        return;
    m_running = false;
    // Anywhere else the user has moved it since.
    const bool whereTheDisablePutIt = m_placed && m_window->focusWidget() == m_placedOn;
    if (!m_starter || m_starter == m_placedOn || !whereTheDisablePutIt)
        return;
    // In a window that is not active this only chooses where the focus
    // goes when the window is active again: nothing is taken from another
    // window.
    if (m_starter->isEnabled() && m_starter->isVisible())
        m_starter->setFocus(Qt::OtherFocusReason);
}

} // namespace lulib
