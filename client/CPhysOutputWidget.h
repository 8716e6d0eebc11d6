#pragma once

#include "CEditorPanel.h"

namespace lulib {

// The editor of the attached controller's physical outputs, embedded in the main
// window (an empty panel for now).
class CPhysOutputWidget : public CEditorPanel
{
    Q_OBJECT

public:
    explicit CPhysOutputWidget(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags())
        : CEditorPanel(parent, flags)
    {
    }
};

} // namespace lulib
