/*
 * Keeps the attached controller and the selected running mode for the main window to read back;
 * refreshing and applying do nothing yet.
 */
#include "CEditorPanel.h"

namespace lulib {

CEditorPanel::CEditorPanel(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
{
}

void CEditorPanel::Attach(ILuController controller)
{
    m_controller = controller;
}

void CEditorPanel::Detach(ILuController controller)
{
    m_controller = ILuController();
}

void CEditorPanel::Refresh(ILuController controller)
{
}

void CEditorPanel::Apply(ILuController controller)
{
}

void CEditorPanel::UpdateForRunningMode(unsigned int mode)
{
    m_runningMode = mode;
}

} // namespace lulib
