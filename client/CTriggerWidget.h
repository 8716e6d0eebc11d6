#pragma once

#include "CEditorPanel.h"

namespace lulib {

// The editor of the attached controller's trigger inputs, embedded in the main
// window (an empty panel for now).
class CTriggerWidget : public CEditorPanel
{
    Q_OBJECT

public:
    explicit CTriggerWidget(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags())
        : CEditorPanel(parent, flags)
    {
    }
};

} // namespace lulib
