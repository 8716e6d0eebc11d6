#pragma once

#include "ILuObserver.h"

#include <QWidget>

namespace lulib {

// What the main window needs of an embedded editor: the observer calls and
// the running mode. Until an editor's own widgets exist it is this empty
// panel, so the window drives it as it will drive the full editor.
class CEditorPanel : public QWidget, public ILuObserver
{
    Q_OBJECT

public:
    explicit CEditorPanel(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    void Attach(ILuController controller) override;
    void Detach(ILuController controller) override;
    void Refresh(ILuController controller) override;
    void Apply(ILuController controller) override;

    // The running mode selected in the main window (0: none selected).
    void UpdateForRunningMode(unsigned int mode);

    ILuController GetAttachedController() const { return m_controller; }
    unsigned int GetRunningMode() const { return m_runningMode; }

private:
    ILuController m_controller;
    unsigned int m_runningMode = 0;
};

} // namespace lulib
